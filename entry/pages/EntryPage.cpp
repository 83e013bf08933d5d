/*
 * Gives the entry pages their common ground: message texts and the message box, the search for the
 * page around a control, and lists that are kept for reuse. Text groups and named lists go through
 * the window's LoadedLists when it has one, otherwise they are read on each call. The message box
 * relies on a command depth and a list of shown texts that all pages share, so a repeat is dropped
 * across pages too.
 */
#include "entry/pages/EntryPage.h"

#include "controls/FieldCaption.h"
#include "controls/Meldung.h"
#include "core/NDM.h"
#include "controls/TranslateControls.h"
#include "core/Uebersetzer.h"
#include "entry/pages/EntryServices.h"
#include "entry/pages/LoadedLists.h"

#include <memory>

namespace kelpo {

EntryPage::EntryPage(const EntryPageSpec& spec, TSeriesState& series, EntryServices& services, QWidget* parent)
    : QWidget(parent), tag_(spec.tag), series_(series), services_(services)
{
    setObjectName(spec.name);
    if (spec.tag)
        setProperty("tag", spec.tag);
}

bool EntryPage::showsStoredAfterFailedSave(const QObject* sender)
{
    // Only the sender's object name counts; a save started by another control, or with no sender,
    // keeps the edits.
    if (!sender || sender->objectName() != QLatin1String("SB_Speichern"))
        return false;
    // A server that cannot be reached: the message said that the edits are
    // kept, and a read now would leave the page empty.
    return NDM && NDM->connected() && !NDM->IBDb1.lost();
}

QString EntryPage::message(int n)
{
    return liste_uebersetzungen_90000.value(n).text;
}

QString EntryPage::fieldCaption(const QWidget* field)
{
    return kelpo::fieldCaption(field);
}

QString EntryPage::textTooLongMessage(const QString& field, int length, int typed)
{
    QString text = message(103);
    if (text.isEmpty())
        text = QStringLiteral("\"%1\" holds %3 characters; at most %2 are stored. Please shorten it; what you "
                              "typed is kept.");
    // One arg call fills all three places, so a caption that itself contains %2 is not filled in
    // again. With length 20 and typed 25 the built-in text says 25 characters, at most 20.
    return text.arg(field, QString::number(length), QString::number(typed));
}

QString EntryPage::caption80000(int n)
{
    return liste_uebersetzungen_80000.value(n).text;
}

namespace {
int commandDepth = 0;
QStringList saidInCommand;
} // namespace

EntryPage::OneMessagePerFault::OneMessagePerFault()
{
    ++commandDepth;
}

EntryPage::OneMessagePerFault::~OneMessagePerFault()
{
    if (--commandDepth == 0)
        saidInCommand.clear();
}

int EntryPage::meldung(const QString& text, int buttons, int button1, int button2, int caption)
{
    // A message with two buttons is shown even when repeated, since the caller needs a real
    // answer; a repeated notice returns 1, as if its button had been pressed.
    if (commandDepth > 0 && buttons < 2) {
        if (saidInCommand.contains(text))
            return 1;
        saidInCommand << text;
    }
    std::unique_ptr<TF_meldung> local;
    TF_meldung* box = F_meldung;
    if (!box) {
        local = std::make_unique<TF_meldung>();
        box = local.get();
    }
    return box->meldung(text, buttons, button1, button2, caption);
}

EntryPage* EntryPage::pageOf(const QWidget* w)
{
    for (; w; w = w->parentWidget())
        if (auto* p = qobject_cast<const EntryPage*>(w))
            return const_cast<EntryPage*>(p);
    return nullptr;
}

bool EntryPage::displayHeldBack(const QWidget* w)
{
    const EntryPage* p = pageOf(w);
    return p && p->displayHeldBack();
}

bool EntryPage::displayPending(const QWidget* w)
{
    const EntryPage* p = pageOf(w);
    return p && p->displayPending();
}

void EntryPage::translateGroup(QWidget* target, int group)
{
    // Returning here also leaves liste_uebersetzungen_formular alone, so a page loaded in the
    // background does not replace the texts of the page shown.
    if (displayHeldBack_)
        return;
    auto read = [group] {
        if (!uebersetzer)
            uebersetzer = std::make_shared<TUebersetzer>();
        return uebersetzer->ermittel_Liste(&NDM->IBTable_label, sprache_geladen, group);
    };
    LoadedLists* held = services_.loadedLists();
    liste_uebersetzungen_formular = held ? held->textGroup(group, read) : read();
    translateControls(target, group);
}

QStringList EntryPage::heldList(const QString& key, const std::function<QStringList()>& read)
{
    LoadedLists* held = services_.loadedLists();
    return held ? held->namedList(key, read) : read();
}

const CodeList& EntryPage::keptCodeList(int field) const
{
    // A kept copy shares the window's list until that list is changed or
    // replaced (a change detaches it from its copies).
    const QStringList& lines = services_.codeList(field);
    // The first call for a field inserts an empty CodeList. The returned reference points into the
    // hash, so a later call for another field can invalidate it.
    CodeList& kept = codeLists_[field];
    if (!kept.lines().isSharedWith(lines))
        kept = CodeList(lines);
    return kept;
}

} // namespace kelpo
