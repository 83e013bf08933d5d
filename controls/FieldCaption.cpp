#include "controls/FieldCaption.h"

#include <QLabel>
#include <QVariant>

namespace kelpo {

QString fieldCaption(const QWidget* field)
{
    const QWidget* window = field->window();
    const QList<QLabel*> labels = window->findChildren<QLabel*>();
    for (const QLabel* label : labels)
        if (label->buddy() == field && !label->text().trimmed().isEmpty())
            return label->text().trimmed();
    const QVariant tag = field->property("tag");
    if (tag.isValid() && tag.toInt() != 0)
        for (const QLabel* label : labels)
            if (label->property("tag") == tag && !label->text().trimmed().isEmpty())
                return label->text().trimmed();
    return field->objectName();
}

} // namespace kelpo
