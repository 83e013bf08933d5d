/*
 * Loads a group of texts in one language from N_FELDNAMEN and puts the texts of group 80000 on a
 * window's controls by their tags. In a loaded list the index is the field number minus the
 * group's base, and entry80 finds a tag's text by the same subtraction. liste_uebersetzungen_80000
 * must therefore be filled before caption_setzen_rek walks a window. A tag beyond the list is
 * thrown as TagMissing, caught at the control concerned and reported, and the walk goes on.
 */
#include "exchange/ClientUebersetzer.h"

#include "core/DbErrors.h"
#include "controls/TranslateControls.h"
#include "exchange/CaptionPanel.h"
#include "exchange/ClientDataModule.h"
#include "platform/Messenger.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>

namespace exchange {

std::unique_ptr<IClientUebersetzer> uebersetzer;

namespace {

struct TagMissing {
    int tag;
};

const TListeUebersetzungen& entry80(int tag)
{
    // Tag 80012 is entry 12. The bounds check keeps a tag beyond the highest number loaded from
    // reading past the list.
    const qsizetype k = qsizetype(tag) - 80000;
    if (k < 0 || k >= liste_uebersetzungen_80000.size())
        throw TagMissing{tag};
    return liste_uebersetzungen_80000[k];
}

void reportMissing(const TagMissing& m)
{
    kelpo::Messenger::instance().error(QStringLiteral("Tag=") + QString::number(m.tag) +
                                       QStringLiteral(" non-existent"));
}

// Panels and the window hold controls; every other control is one piece.
QList<QWidget*> controlsOf(QWidget* w)
{
    QList<QWidget*> out;
    // The empty list also tells caption_setzen_rek that the control is a single piece and takes a
    // text itself.
    if (!w->isWindow() && !dynamic_cast<TCaptionPanel*>(w))
        return out;
    for (QWidget* c : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!c->isWindow())
            out << c;
    return out;
}

bool isMemo(QWidget* w) { return qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w); }

} // namespace

TResultarray TUebersetzer::ermittel_Liste(int sprache, int formular)
{
    // A base from 1000 up spans 1000 numbers, a smaller one 100: 80000 reads 80000 to 80999, and
    // 300 reads 300 to 399.
    const int upper = formular + (formular >= 1000 ? 1000 : 100);
    fb::Statement& q = dm_.IBSQL1_Original;
    TResultarray result;
    try {
        TClientDataModule::begin(q, QStringLiteral("SELECT FN_FELD, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE "
                                                   "FROM N_FELDNAMEN WHERE FN_FELD > ? AND FN_FELD < ? "
                                                   "AND FN_LANGUAGE = ? ORDER BY FN_FELD DESC"));
        q.setParam(0, formular - 1);
        q.setParam(1, upper);
        q.setParam(2, sprache);
        q.execute();
        bool first = true;
        while (q.fetch()) {
            const int k = q.value(0).toInt() - formular;
            // The highest number comes first and fixes the length.
            if (first) {
                // With base 80000 and a highest number of 80912 the list gets 913 entries. Numbers
                // without a row leave default entries, so the index still matches the number.
                result.resize(k + 1);
                first = false;
            }
            TListeUebersetzungen& e = result[k];
            e.index = k;
            e.text = q.text(1);
            e.helptext = q.text(2);
            const int grade = q.isNull(3) ? 0 : q.value(3).toInt();
            e.bold = (grade == 1 || grade == 2) ? grade : 0;
        }
        q.close();
        q.transaction().commit();
    } catch (const fb::Error& e) {
        q.close();
        TClientDataModule::rollbackQuietly(q.transaction());
        kelpo::showLoaderDatabaseError(e.message());
        return TResultarray();
    }
    return result;
}

bool TUebersetzer::caption_setzen_rek(QWidget* ctrl, int formular)
{
    const QList<QWidget*> inside = controlsOf(ctrl);
    const int tag = kelpo::tagOf(ctrl);
    // A panel that holds controls gets no caption of its own here, only its children do.
    if (inside.isEmpty() && tag > 80000) {
        try {
            if (isMemo(ctrl)) {
                const QString& text = entry80(tag).text;
                if (auto* p = qobject_cast<QPlainTextEdit*>(ctrl))
                    p->setPlainText(text);
                else
                    qobject_cast<QTextEdit*>(ctrl)->setPlainText(text);
            } else if (auto* b = qobject_cast<QPushButton*>(ctrl)) {
                const auto& e = entry80(tag);
                b->setText(e.text);
                b->setToolTip(e.helptext);
            } else if (auto* p = dynamic_cast<TCaptionPanel*>(ctrl)) {
                const auto& e = entry80(tag);
                p->setCaption(e.text);
                p->setToolTip(e.helptext);
            }
        } catch (const TagMissing& m) {
            reportMissing(m);
        }
    }
    // Tool buttons and labels are handled here in their parent's loop; everything else recurses.
    // The try stands inside the loop so that one missing tag does not end the walk for the
    // siblings.
    for (QWidget* c : inside) {
        const int t = kelpo::tagOf(c);
        try {
            if (auto* sb = qobject_cast<QToolButton*>(c)) {
                if (t > 80000) {
                    const auto& e = entry80(t);
                    sb->setToolTip(e.helptext);
                    // Tags from 80900 up get only the hint, and the button keeps the text it has.
                    if (t < 80900)
                        sb->setText(e.text);
                }
            } else if (auto* l = qobject_cast<QLabel*>(c)) {
                // With no texts loaded, labels keep their text and no missing tag is reported for
                // them.
                if (t > 80000 && !liste_uebersetzungen_80000.isEmpty())
                    l->setText(entry80(t).text);
            } else {
                caption_setzen_rek(c, formular);
            }
        } catch (const TagMissing& m) {
            reportMissing(m);
        }
    }
    return true;
}

} // namespace exchange
