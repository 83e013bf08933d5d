#include "controls/FieldCaption.h"

#include <QLabel>
#include <QRegularExpression>
#include <QVariant>
#include <QWidget>

namespace kelpo {

int fieldNumberOf(const QWidget* field)
{
    if (!field)
        return 0;
    if (const int tag = field->property("tag").toInt(); tag != 0)
        return tag;
    static const QRegularExpression named(QStringLiteral("^[A-Za-z]+_(\\d+)$"));
    const QRegularExpressionMatch m = named.match(field->objectName());
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QString fieldCaption(const QWidget* field)
{
    // A label naming the field as its buddy says best what the user sees.
    for (const QLabel* label : field->window()->findChildren<QLabel*>())
        if (label->buddy() == field && !label->text().trimmed().isEmpty())
            return label->text().trimmed();
    const int number = fieldNumberOf(field);
    if (number != 0) {
        // The nearest label first: another page may label the same number.
        for (const QWidget* w = field->parentWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget())
            for (const QLabel* label : w->findChildren<QLabel*>())
                if (label->property("tag").toInt() == number && !label->text().trimmed().isEmpty())
                    return label->text().trimmed();
    }
    return field->objectName();
}

} // namespace kelpo
