// The entry window's account of what the user typed: which events are input
// into a field, the close question it leads to, and the save before another
// program takes the database.
#include "entry/F_start.h"

#include "controls/Meldung.h"
#include "controls/TDateEdit.h"
#include "controls/TTimeEdit.h"
#include "controls/TXEdit.h"
#include "core/NDM.h"
#include "core/Uebersetzer.h"
#include "entry/F_Startseite.h"
#include "entry/TreeMaker.h"
#include "entry/pages/FileAttachments.h"
#include "entry/pages/RecordInput.h"
#include "entry/pages/SeriesPage.h"
#include "platform/Abort.h"
#include "platform/FbError.h"
#include "controls/GuardedApplication.h"
#include "platform/Messenger.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSet>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <algorithm>
#include <optional>
#include <utility>

namespace {

bool isPopup(const QWidget* w)
{
    return w->windowType() == Qt::Popup;
}

// The field an event on `w` can change: w itself or the field it is a part
// of (a combo's line edit or list, a date edit's calendar, a memo's
// viewport); nullptr when w is no part of a field (buttons, grids, trees,
// labels) or the field is read-only.
QWidget* fieldOf(QWidget* w)
{
    for (QWidget* p = w; p; p = p->parentWidget()) {
        if (auto* e = qobject_cast<QLineEdit*>(p)) {
            if (auto* c = qobject_cast<QComboBox*>(e->parentWidget()))
                return c;
            return e->isReadOnly() ? nullptr : e;
        }
        if (auto* m = qobject_cast<QPlainTextEdit*>(p))
            return m->isReadOnly() ? nullptr : m;
        if (auto* t = qobject_cast<QTextEdit*>(p))
            return t->isReadOnly() ? nullptr : t;
        if (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p) || qobject_cast<kelpo::TTimeEdit*>(p))
            return p;
        if (auto* b = qobject_cast<QAbstractButton*>(p))
            return b->isCheckable() ? b : nullptr;
        // A grid or a tree; the list of a popup belongs to its field.
        if (qobject_cast<QAbstractItemView*>(p) && !isPopup(p->window()))
            return nullptr;
        if (p->isWindow() && !isPopup(p))
            return nullptr;
    }
    return nullptr;
}

bool isTextField(const QWidget* f)
{
    return qobject_cast<const QLineEdit*>(f) || qobject_cast<const QPlainTextEdit*>(f) ||
           qobject_cast<const QTextEdit*>(f) || (qobject_cast<const QComboBox*>(f) &&
                                                 static_cast<const QComboBox*>(f)->isEditable());
}

// Whether a key changes the value of field f. The window's own commands
// (Ctrl+N, S, D, F, Z, P and Alt+S) and moving about change nothing.
bool keyChanges(const QKeyEvent* key, const QWidget* f)
{
    const int k = key->key();
    if (k == Qt::Key_Backspace || k == Qt::Key_Delete)
        return true;
    if (key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Cut))
        return isTextField(f);
    const bool stepper = qobject_cast<const QComboBox*>(f) || qobject_cast<const QAbstractSpinBox*>(f) ||
                         qobject_cast<const kelpo::TTimeEdit*>(f);
    if (stepper && (k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_PageUp || k == Qt::Key_PageDown))
        return true;
    if (qobject_cast<const QAbstractButton*>(f))
        return k == Qt::Key_Space || k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_Left || k == Qt::Key_Right;
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if ((k == Qt::Key_Return || k == Qt::Key_Enter))
        return qobject_cast<const QPlainTextEdit*>(f) || qobject_cast<const QTextEdit*>(f);
    const QString text = key->text();
    return !text.isEmpty() && text.at(0).isPrint();
}

} // namespace

void TF_start::noteInput(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::Drop)
        return;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w)
        return;
    // The user acts: the action's first database call checks the link first,
    // as Open and Save do, so that a server restarted meanwhile costs nothing.
    if (NDM)
        NDM->IBDb1.checkLinkAtNextUse();
    if (qobject_cast<QMenuBar*>(w) || w == cmdende)
        return;
    QWidget* field = fieldOf(w);
    // A field of this window, of a popup of one, or of a picker or look-up
    // opened from here (which fills this window's fields).
    const QWidget* owner = field ? field : w;
    while (owner && isPopup(owner->window()) && owner->window()->parentWidget())
        owner = owner->window()->parentWidget();
    const bool dialog = owner && qobject_cast<QDialog*>(owner->window());
    if (!belongsHere(owner) && !(dialog && field))
        return;

    bool input = false;
    if (type == QEvent::KeyPress) {
        // A key travelling on to the parents of its receiver counts once.
        if (event == lastKeyEvent_ && lastKeyTarget_ && w != lastKeyTarget_ && w->isAncestorOf(lastKeyTarget_))
            return;
        const auto* key = static_cast<QKeyEvent*>(event);
        input = field && keyChanges(key, field);
        // A command key (other than Cancel) may leave the shown record.
        if (!input && (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && key->key() != Qt::Key_Z &&
            key->key() != Qt::Key_Control && key->key() != Qt::Key_Alt && key->key() != Qt::Key_Shift)
            inputInShownRecordOnly_ = false;
    } else if (type == QEvent::Drop) {
        input = field && isTextField(field);
    } else {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (field) {
            // A tick, a radio item or a step arrow changes the value when
            // pressed; a list or calendar of a popup when the choice is let
            // go; a middle click pastes the selection into a text.
            const bool inPopup = isPopup(w->window());
            if (type == QEvent::MouseButtonPress)
                input = !inPopup && (qobject_cast<QAbstractButton*>(field) || qobject_cast<QAbstractSpinBox*>(field) ||
                                     (qobject_cast<kelpo::TTimeEdit*>(field) && !qobject_cast<QLineEdit*>(w)));
            else
                input = inPopup || (mouse->button() == Qt::MiddleButton && isTextField(field));
        } else if (type == QEvent::MouseButtonPress && w != SB_abbruch && !SB_abbruch->isAncestorOf(w)) {
            // A button, a grid line or a node: it may commit or leave the
            // shown record.
            inputInShownRecordOnly_ = false;
        }
    }
    // The number typed to open a series is no input of the series.
    auto* seriesPage = qobject_cast<kelpo::SeriesPage*>(TS_0000);
    if (!input || (seriesPage && field == seriesPage->XE_messserie))
        return;
    if (!inputSinceSave_) {
        inputInShownRecordOnly_ = true;
        // The event has not reached its field yet: the pages as they were.
        beforeInput_ = shownFields();
        forgetRecordInput();
    }
    inputSinceSave_ = true;
    // Typed input is something to cancel, also after a delete or a save
    // turned Cancel off.
    SB_abbruch->setEnabled(true);
}

void TF_start::forgetRecordInput()
{
    for (kelpo::EntryPage* p : pages())
        for (kelpo::RecordInput* in : p->recordInputs())
            in->forgetInput();
}

QString TF_start::pageCaption(kelpo::EntryPage* page) const
{
    // The caption of its navigation node, which the user chose it by; the
    // tabs show none.
    for (int tag = TTreeMaker::kMeasurement; tag <= TTreeMaker::kAnalysis; ++tag) {
        if (TTreeMaker::pageForTag(tag) != page->objectName())
            continue;
        try {
            if (const QString text = kelpo::panelCaption(TTreeMaker::caption(tag)).trimmed(); !text.isEmpty())
                return text;
        } catch (const std::out_of_range&) {
        }
        break;
    }
    const QString tab = PC_Eingabe->tabText(PC_Eingabe->indexOf(page));
    return tab.isEmpty() ? page->objectName() : tab;
}

void TF_start::markRecordsStored(kelpo::EntryPage* page)
{
    for (kelpo::RecordInput* in : page->recordInputs())
        in->markStored();
}

QHash<QString, kelpo::FieldValues> TF_start::shownFields() const
{
    QHash<QString, kelpo::FieldValues> out;
    for (kelpo::EntryPage* p : pages())
        out.insert(p->objectName(), kelpo::FieldValues::of(p));
    return out;
}

namespace {

// The number fields of the series page name a series; what is typed there
// is no input of the series.
bool isSeriesNumber(const QString& field)
{
    return field == QLatin1String("XE_messserie") || field == QLatin1String("XE_0001");
}

} // namespace

QStringList TF_start::typedSinceSave(bool* numbersOnly) const
{
    QStringList out;
    bool numbers = false;
    for (kelpo::EntryPage* p : pages()) {
        const auto before = beforeInput_.constFind(p->objectName());
        if (before == beforeInput_.constEnd())
            continue;
        const kelpo::FieldValues now = kelpo::FieldValues::of(p);
        const QStringList typed = now.changedFrom(*before);
        // A page of records names what was typed into them below.
        const bool keyed = !p->recordInputs().empty();
        if (typed.isEmpty() && (keyed || now.sameRecord(*before)))
            continue;
        if (!now.sameRecord(*before) && !keyed) {
            out << QStringLiteral("the input on page \"%1\"").arg(pageCaption(p));
            continue;
        }
        for (const QString& name : typed) {
            if (isSeriesNumber(name))
                numbers = true;
            else
                out << QLatin1Char('"') + kelpo::EntryPage::fieldCaption(p->findChild<QWidget*>(name)) +
                           QLatin1Char('"');
        }
    }
    for (kelpo::EntryPage* p : pages())
        for (kelpo::RecordInput* in : p->recordInputs())
            for (const kelpo::TypedRecord& r : in->typedRecords(p == activePage()))
            {
                QStringList captions;
                for (const kelpo::TypedField& f : r.fields)
                    if (!in->computedField(f.field))
                        captions << in->fieldCaption(f.field);
                for (const kelpo::TypedControl& c : r.controls)
                    captions << in->controlCaption(c.name);
                for (const QString& caption : captions)
                    if (const QString field = QLatin1Char('"') + caption + QLatin1Char('"'); !out.contains(field))
                        out << field;
            }
    // The file previews the page's account leaves out.
    for (const kelpo::FileAttachments* files : findChildren<kelpo::FileAttachments*>())
        for (const QWidget* f : files->typedFields())
            if (const QString field = QLatin1Char('"') + kelpo::EntryPage::fieldCaption(f) + QLatin1Char('"');
                !out.contains(field))
                out << field;
    if (numbersOnly)
        *numbersOnly = numbers && out.isEmpty();
    return out;
}

bool TF_start::askBeforeOpening(const QString& number)
{
    if (!inputSinceSave_)
        return true;
    bool numbersOnly = false;
    const QStringList typed = typedSinceSave(&numbersOnly);
    // Only the number of a new series: no series to lose.
    if (numbersOnly)
        return true;
    const QString what = typed.isEmpty() ? QStringLiteral("What you typed since the last save")
                                         : QStringLiteral("What you typed since the last save (%1)")
                                               .arg(typed.join(QStringLiteral(", ")));
    const bool same = number.trimmed() == series.messserieNr.trimmed() && series.openSeries.readFromDatabase();
    if (same) {
        const int answer = kelpo::Messenger::instance().ask(
            kelpo::MsgIcon::Question, windowTitle(),
            QStringLiteral("%1 is not saved. Open measurement series %2 again as it is stored, with your input "
                           "put back where the same field was not changed elsewhere, or without it?")
                .arg(what, number),
            {QStringLiteral("Open with my input"), QStringLiteral("Open without my input"), QStringLiteral("Cancel")});
        if (answer == 0)
            reopenCarryingInput();
        return answer == 1;
    }
    const int answer = kelpo::Messenger::instance().ask(
        kelpo::MsgIcon::Question, windowTitle(),
        QStringLiteral("%1 is not saved and is lost when measurement series %2 is opened. Open it anyway?")
            .arg(what, number),
        {QStringLiteral("Cancel"), QStringLiteral("Open and lose the input")});
    // Cancel comes first, so that Enter keeps the input.
    return answer == 1;
}

namespace {

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

bool TF_start::reopenCarryingInput()
{
    auto* seriesPage = qobject_cast<kelpo::SeriesPage*>(TS_0000);
    if (!seriesPage)
        return false;
    const QHash<QString, kelpo::FieldValues> before = beforeInput_;
    const QHash<QString, kelpo::FieldValues> typed = shownFields();
    // What was typed into records, by record key, read before the lists go.
    struct Typed {
        kelpo::EntryPage* page;
        kelpo::RecordInput* input;
        std::vector<kelpo::TypedRecord> records;
    };
    std::vector<Typed> records;
    for (kelpo::EntryPage* p : pages())
        for (kelpo::RecordInput* in : p->recordInputs())
            if (auto r = in->typedRecords(p == activePage()); !r.empty())
                records.push_back({p, in, std::move(r)});
    const std::vector<PreviewInput> previews = typedPreviewInput();
    // Only the page shown keeps what is put back: another page reads its
    // records anew when it is opened.
    kelpo::EntryPage* shown = activePage();
    const QHash<QString, QString> partsRead = shown->partIdentities();
    // The parts as the user saw them, for the box.
    QHash<QString, QString> partNames;
    for (auto it = partsRead.constBegin(); it != partsRead.constEnd(); ++it)
        partNames.insert(it.key(), shown->partCaption(it.key()));
    int shownTag = 0;
    for (int tag = TTreeMaker::kMeasurement; tag <= TTreeMaker::kAnalysis && shown != TS_0000; ++tag)
        if (TTreeMaker::pageForTag(tag) == shown->objectName()) {
            shownTag = tag;
            break;
        }
    // The parent records the shown page hangs on, by position as the
    // navigation keeps them.
    const int sample = series.indexsample, location = series.indexlocation, worker = series.indexworker,
              activity = series.indexactivity, parent = series.lfdnrRelationTreeFirstOrder;
    const kelpo::SeriesRowMarks marksRead = rowMarks_;
    const int mid = series.messserieNr.toInt();
    if (!seriesPage->openNumber(series.messserieNr))
        return false;   // gone or unreadable: said, and the screen keeps what was typed
    ++reopenings_;
    // No row read is stored still: the series was deleted elsewhere and
    // stored anew under its number, and none of its records is provably one
    // typed into (all of them rewritten elsewhere looks the same, and is
    // said so).
    bool anew = false;
    if (!marksRead.isEmpty() && NDM) {
        try {
            anew = !kelpo::seriesRowsSurvive(NDM->IBDb1, mid, marksRead);
        } catch (const fb::Error&) {
        }
    }
    load_measurement();
    seriesPage->fill_ASG_0000();
    // The shown page opened afresh as its navigation node opens it, so
    // that nothing of its old copy stays (the pages the series' opening
    // leaves to their node included: values, periods, sources).
    if (shownTag != 0) {
        auto within = [](int n, std::size_t count) { return n >= 1 && n <= int(count) ? n : (count > 0 ? 1 : 0); };
        series.indexsample = within(sample, series.liste_Samples.size());
        series.indexlocation = within(location, series.liste_locations.size());
        // The worker whose periods the page showed.
        series.indexworker = within(worker, series.liste_workers.size());
        series.lfdnrRelationTreeFirstOrder =
            shown == TS_5800 ? within(worker, series.liste_workers.size()) : parent;
        series.indexactivity = within(activity, series.liste_activity.size());
        PC_Eingabe->setCurrentWidget(shown);
        openNodePage(shownTag);
    }
    // A part that showed a row (an attachment's preview) shows it again
    // where it is still stored.
    shown->showParts(partsRead);
    // The stored series is what later input is compared with.
    beforeInput_ = shownFields();
    QStringList changedElsewhere;
    QStringList notCarried;
    bool carried = false;
    // The page shows the first record its input went back into, else the
    // first one typed into that is stored still.
    std::function<void()> shownBack;
    std::function<void()> typedIntoShown;
    auto tab = [this](kelpo::EntryPage* p) { return quoted(pageCaption(p)); };
    for (kelpo::EntryPage* p : pages()) {
        const QString page = p->objectName();
        if (!before.contains(page) || !typed.contains(page))
            continue;
        const kelpo::FieldValues& b = before[page];
        const kelpo::FieldValues& t = typed[page];
        const kelpo::FieldValues& now = beforeInput_[page];
        const QStringList names = t.changedFrom(b);
        if (names.isEmpty() && t.sameRecord(b))
            continue;
        // The part a field belongs to as the user saw it before the
        // reopening (a value by its number and title); empty for none.
        auto seenPart = [p, &partNames](const QString& name) {
            for (const QWidget* w = p->findChild<QWidget*>(name); w && w != p; w = w->parentWidget())
                if (const QString seen = partNames.value(w->objectName()); !seen.isEmpty())
                    return seen;
            return QString();
        };
        // Another record than the one the input went into: no field of it
        // can be matched.
        if (anew || !t.sameRecord(b) || !now.sameRecord(b) || (p != shown && !names.isEmpty())) {
            QStringList texts;
            for (const QString& name : names)
                if (!isSeriesNumber(name) && !t.value(name).isEmpty()) {
                    const QString seen = seenPart(name);
                    texts << (seen.isEmpty() ? QString() : seen + QStringLiteral(": ")) +
                                 quoted(kelpo::EntryPage::fieldCaption(p->findChild<QWidget*>(name))) +
                                 QLatin1Char(' ') + quoted(t.value(name));
                }
            // The page's records say what was typed into them.
            if (!texts.isEmpty())
                notCarried << QStringLiteral("page %1: %2").arg(tab(p), texts.join(QStringLiteral(", ")));
            continue;
        }
        // A part of the page that shows one stored row goes back only when
        // it shows the same row: the same identity, and what was read in
        // every field not typed.
        const QHash<QString, QString> partsNow = p == shown ? p->partIdentities() : QHash<QString, QString>();
        // A part shown before and not now is a row no longer stored.
        const bool shownPage = p == shown;
        auto partOf = [p, &partsNow, &partsRead, shownPage](const QString& name) {
            for (const QWidget* w = p->findChild<QWidget*>(name); w && w != p; w = w->parentWidget())
                if (partsNow.contains(w->objectName()) || (shownPage && partsRead.contains(w->objectName())))
                    return w->objectName();
            return QString();
        };
        QSet<QString> otherRow;
        for (const QString& name : names)
            if (const QString part = partOf(name); !part.isEmpty() && !otherRow.contains(part)) {
                bool same = partsRead.value(part) == partsNow.value(part);
                const bool byKey = p->partProof(part) != kelpo::EntryPage::PartProof::Fields;
                for (const QString& field : byKey ? QStringList() : b.names())
                    if (same && !names.contains(field) && partOf(field) == part && now.value(field) != b.value(field))
                        same = false;
                if (!same)
                    otherRow.insert(part);
            }
        // Named by part (a value), as the user saw it.
        QStringList partOrder;
        QHash<QString, QStringList> partTexts;
        for (const QString& name : names) {
            const QString part = partOf(name);
            if (part.isEmpty() || !otherRow.contains(part))
                continue;
            if (t.value(name).isEmpty())
                continue;
            if (!partOrder.contains(part))
                partOrder << part;
            partTexts[part] << quoted(kelpo::EntryPage::fieldCaption(p->findChild<QWidget*>(name))) +
                                   QLatin1Char(' ') +
                                   quoted(kelpo::FieldValues::shownText(p->findChild<QWidget*>(name), t.value(name)));
        }
        for (const QString& part : partOrder) {
            const QString seen = partNames.value(part);
            // A row shown by its key (a file) that is shown no more: its key
            // is stored no more.
            const bool gone = p->partProof(part) == kelpo::EntryPage::PartProof::Row &&
                              partsNow.value(part).section(QChar(0x1f), 0, 0) !=
                                  partsRead.value(part).section(QChar(0x1f), 0, 0);
            if (gone) {
                notCarried << QStringLiteral("page %1%2, deleted elsewhere since it was read here; typed: %3")
                                  .arg(tab(p), seen.isEmpty() ? QString() : QStringLiteral(", ") + seen,
                                       partTexts[part].join(QStringLiteral(", ")));
                continue;
            }
            // The fields that differ from what was read, typed or not: the
            // typed one is named only when it is one of them.
            QStringList differ;
            for (const QString& field : b.names())
                if (partOf(field) == part && now.value(field) != b.value(field))
                    if (const QWidget* w = p->findChild<QWidget*>(field); w && w->isEnabled())
                        differ << quoted(kelpo::EntryPage::fieldCaption(w));
            notCarried << QStringLiteral("page %1%2, changed elsewhere since it was read here%3; typed: %4")
                              .arg(tab(p), seen.isEmpty() ? QString() : QStringLiteral(", ") + seen,
                                   differ.isEmpty() ? QString()
                                                    : QStringLiteral(" (%1)").arg(differ.join(QStringLiteral(", "))),
                                   partTexts[part].join(QStringLiteral(", ")));
        }
        for (const QString& name : names) {
            // Stored as typed (by the other save too): nothing to put back.
            if (isSeriesNumber(name) || now.value(name) == t.value(name) || otherRow.contains(partOf(name)))
                continue;
            const QString caption = quoted(kelpo::EntryPage::fieldCaption(p->findChild<QWidget*>(name)));
            // A part shown again as it was read takes every typed field.
            const QString part = partOf(name);
            const bool asRead = !part.isEmpty() && p->partProof(part) == kelpo::EntryPage::PartProof::Row;
            if (now.value(name) == b.value(name) || asRead)
                carried = kelpo::FieldValues::put(p, name, t.value(name)) || carried;
            else if (const QString seen = seenPart(name); !seen.isEmpty())
                changedElsewhere << QStringLiteral("%1 of %2 on page %3 (typed: %4)")
                                        .arg(caption, seen, tab(p), quoted(t.value(name)));
            else
                changedElsewhere << QStringLiteral("%1 on page %2 (typed: %3)").arg(caption, tab(p), quoted(t.value(name)));
        }
    }
    const int writesBefore = seriesWrites_;
    // Each record's input goes back into that record only, where it is
    // stored still and the field was not changed elsewhere; a new record, a
    // record not found as stored now (deleted elsewhere, or of a parent
    // record not shown now) and a record of another page are named with
    // their texts and stored nowhere.
    for (const Typed& t : records) {
        // New records after the stored ones, in the order of their numbers,
        // so that each goes back under the number it was typed under.
        std::vector<kelpo::TypedRecord> ordered = t.records;
        std::stable_sort(ordered.begin(), ordered.end(), [](const kelpo::TypedRecord& a, const kelpo::TypedRecord& b) {
            return std::make_pair(a.isNew, a.isNew ? a.number : 0) < std::make_pair(b.isNew, b.isNew ? b.number : 0);
        });
        for (const kelpo::TypedRecord& r : ordered) {
            if (r.isNew && !anew) {
                // Stored as typed already (a part the page writes at once):
                // nothing to put back.
                const bool storedAsTyped =
                    !r.fields.empty() && t.input->holds(r.key) &&
                    std::all_of(r.fields.begin(), r.fields.end(), [&](const kelpo::TypedField& f) {
                        return t.input->storedValue(r.key, f.field) == std::optional<QString>(f.typed);
                    });
                if (storedAsTyped)
                    continue;
                // Like any other input, into the page shown only.
                if (const QString key = t.page == shown ? t.input->putBackNew(r) : QString(); !key.isEmpty()) {
                    carried = true;
                    if (!shownBack)
                        shownBack = [in = t.input, key] { in->showKey(key); };
                    continue;
                }
            }
            const bool found = !anew && !r.isNew && t.input->holds(r.key);
            // Stored under its key in another row than the one read: deleted
            // elsewhere and stored anew, never the record typed into.
            const bool madeAnew = found && marksRead.madeAnew(rowMarks_, t.input->storedTable(), r.key);
            // Nothing going back: the page still shows the record typed into.
            if (found && t.page == shown && !typedIntoShown)
                typedIntoShown = [in = t.input, key = r.key] { in->showKey(key); };
            // A record whose stored row no longer holds what was read, in
            // every field typed or not, is not provably the one typed into:
            // a key taken by a new record, a renumbered list, a change
            // elsewhere.
            const bool stored = found && !madeAnew && (t.page != shown || t.input->sameAsRead(r));
            // The fields that make it another record, as the user knows them.
            QStringList differ;
            if (found && !stored && !madeAnew)
                for (int field : t.input->changedSinceRead(r))
                    if (!t.input->computedField(field))
                        differ << quoted(t.input->fieldCaption(field));
            // Not found by its key, it may be found by what it holds.
            const int movedTo = !anew && !r.isNew && !found ? t.input->storedAs(r) : 0;
            // The record as the user sees it: its kind, number and name.
            QString seen = (r.noun.isEmpty() ? QStringLiteral("record") : r.noun) + QLatin1Char(' ') +
                           QString::number(r.number);
            if (!r.name.isEmpty())
                seen += QStringLiteral(" (") + r.name + QLatin1Char(')');
            const QString record =
                r.isNew  ? QStringLiteral("new ") + (r.noun.isEmpty() ? seen : seen.left(1).toLower() + seen.mid(1))
                : anew   ? seen + QStringLiteral(", of the series as it was read here")
                : !found ? seen + (movedTo > 0 ? QStringLiteral(", stored now as number %1").arg(movedTo)
                                               : QStringLiteral(", not found as stored now"))
                : madeAnew ? seen + QStringLiteral(", deleted elsewhere and stored anew under its number since it "
                                                   "was read here")
                : !stored ? seen + QStringLiteral(", changed elsewhere since it was read here") +
                                (differ.isEmpty() ? QString()
                                                  : QStringLiteral(" (%1)").arg(differ.join(QStringLiteral(", "))))
                          : seen;
            QStringList texts;
            for (const kelpo::TypedField& f : r.fields) {
                const QString caption = quoted(t.input->fieldCaption(f.field));
                const QString text = quoted(t.input->shownText(f.field, f.typed));
                // What the page computed from the input is no input of its own.
                const bool computed = t.input->computedField(f.field);
                if (!stored || t.page != shown) {
                    if (!computed && !t.input->shownText(f.field, f.typed).isEmpty())
                        texts << caption + QLatin1Char(' ') + text;
                    continue;
                }
                const QString now = t.input->storedValue(r.key, f.field).value_or(QString());
                if (now == f.typed)
                    continue;
                if (now == f.before && !t.input->sharedChanged(r, f.field) && t.input->putBack(r.key, f)) {
                    carried = true;
                    if (!shownBack)
                        shownBack = [in = t.input, key = r.key] { in->showKey(key); };
                }
                else if (!computed)
                    changedElsewhere << QStringLiteral("%1 of %2 on page %3 (typed: %4)")
                                            .arg(caption, record, tab(t.page), text);
            }
            // The controls outside the field table go back through the
            // record's own commit.
            std::vector<kelpo::TypedControl> controls = r.controls;
            if (stored && t.page == shown && !controls.empty()) {
                bool refused = false;
                bool put = false;
                const std::vector<kelpo::TypedControl> elsewhere =
                    t.input->putBackControls(r.key, controls, &put, &refused);
                carried = carried || put;
                if (put && !shownBack)
                    shownBack = [in = t.input, key = r.key] { in->showKey(key); };
                for (const kelpo::TypedControl& c : elsewhere)
                    changedElsewhere << QStringLiteral("%1 of %2 on page %3 (typed: %4)")
                                            .arg(quoted(t.input->controlCaption(c.name)), record, tab(t.page),
                                                 quoted(t.input->controlText(c.name, c.typed)));
                if (!refused)
                    controls.clear();
            }
            for (const kelpo::TypedControl& c : controls)
                if (const QString text = t.input->controlText(c.name, c.typed); !text.isEmpty())
                    texts << quoted(t.input->controlCaption(c.name)) + QLatin1Char(' ') + quoted(text);
            if (!texts.isEmpty())
                notCarried << QStringLiteral("page %1, %2: %3").arg(tab(t.page), record, texts.join(QStringLiteral(", ")));
        }
    }
    carried = putBackPreviewInput(previews, notCarried) || carried;
    if (shownBack)
        shownBack();
    else if (typedIntoShown)
        typedIntoShown();
    if (carried) {
        inputSinceSave_ = true;
        inputInShownRecordOnly_ = false;
    }
    if (changedElsewhere.isEmpty() && notCarried.isEmpty())
        return carried;
    QString text = seriesWrites_ == writesBefore
                       ? QStringLiteral("The measurement series was opened again as it is stored; nothing is saved "
                                        "yet.")
                       : QStringLiteral("The measurement series was opened again as it is stored; of what went back "
                                        "only what the page stores at once (a local control) is saved yet.");
    if (anew)
        text = QStringLiteral("Measurement series %1 as stored now holds none of the rows read here: it was "
                              "deleted elsewhere and stored anew under its number (or every part of it was saved "
                              "again there). It is shown as it is stored now, and nothing of what you typed went "
                              "into it.")
                   .arg(series.messserieNr);
    if (!changedElsewhere.isEmpty())
        text += QStringLiteral(" What you typed was put back, except in these fields, which were changed elsewhere "
                               "and show the stored value: %1.")
                    .arg(changedElsewhere.join(QStringLiteral(", ")));
    if (!notCarried.isEmpty())
        text += QStringLiteral(" What you typed here was not put back and is stored nowhere; copy it from this "
                               "box if you need it:\r%1")
                    .arg(notCarried.join(QLatin1Char('\r')));
    kelpo::EntryPage::meldung(text, 1, 0, 0, 3);
    return carried;
}

void TF_start::closeEvent(QCloseEvent* event)
{
    // Closing always works: the question to save comes only when the
    // database can take a save; else the user may close without one.
    QString why;
    if (inputSinceSave_ && (!NDM || !NDM->available(&why))) {
        const int leave = kelpo::Messenger::instance().ask(
            kelpo::MsgIcon::Warning, windowTitle(),
            QStringLiteral("The database cannot take a save now, so your edits cannot be saved. Close the window "
                           "without saving them?\r\r%1")
                .arg(why),
            {QStringLiteral("Close without saving"), QStringLiteral("Cancel")});
        if (leave != 0) {
            event->ignore();
            return;
        }
        forgetUnfinishedBoxes();
        if (F_Startseite && !F_Startseite->isClosing())
            F_Startseite->setVisible(true);
        event->accept();
        return;
    }
    // Only what was typed and not saved is asked about: Yes saves and
    // closes, No closes without saving, Cancel (or the box closed) keeps
    // the window open with the edits.
    if (inputSinceSave_) {
        QString title = liste_uebersetzungen_90000.value(4).text;
        if (title.isEmpty())
            title = QStringLiteral("Question");
        QString text = liste_uebersetzungen_90000.value(10).text;
        if (text.isEmpty())
            text = QStringLiteral("Save the changes before closing?");
        auto caption = [](int n, const char* builtIn) {
            const QString t = liste_uebersetzungen_80000.value(n).text;
            return t.isEmpty() ? QString::fromLatin1(builtIn) : t;
        };
        const int answer = kelpo::Messenger::instance().ask(
            kelpo::MsgIcon::Question, title, text, {caption(17, "Yes"), caption(15, "No"), caption(18, "Cancel")});
        if (answer != 0 && answer != 1) {
            event->ignore();
            return;
        }
        if (answer == 1) {
            // The edits are dropped with the window.
            inputSinceSave_ = false;
            forgetUnfinishedBoxes();
            if (F_Startseite && !F_Startseite->isClosing())
                F_Startseite->setVisible(true);
            event->accept();
            return;
        }
        // A save that fails keeps the window open with the user's edits; the
        // failure has been shown already.
        bool saved = false;
        try {
            SB_SpeichernClick(this);
            saved = !pageHoldsUnsavedInput() || storeWaitingRecords();
        } catch (const kelpo::SilentAbort&) {
        } catch (const std::exception& e) {
            kelpo::reportUnexpected(e.what());
        }
        if (!saved) {
            event->ignore();
            return;
        }
    }
    // Back to the start window, unless it is the one ending the program.
    if (F_Startseite && !F_Startseite->isClosing())
        F_Startseite->setVisible(true);
    event->accept();
}

bool TF_start::storePart(QWidget* part, const std::function<bool()>& store)
{
    return storePartOnce(part, store) == PartStore::Stored;
}

TF_start::PartStore TF_start::storePartOnce(QWidget* part, const std::function<bool()>& store)
{
    const int refusals = claimRefusals_;
    bool stored = false;
    {
        const QScopedValueRollback<bool> offer(offerReopen_, true);
        reopenChosen_ = false;
        stored = store();
    }
    if (claimRefusals_ != refusals)
        return std::exchange(reopenChosen_, false) && reopenCarryingInput() ? PartStore::RefusedAndReopened
                                                                             : PartStore::Refused;
    if (!stored)
        return PartStore::Failed;
    // What the part shows now is stored: no longer input to ask about.
    for (kelpo::EntryPage* p : pages()) {
        if (!p->isAncestorOf(part))
            continue;
        if (auto before = beforeInput_.find(p->objectName()); before != beforeInput_.end()) {
            QStringList names{part->objectName()};
            for (const QWidget* w : part->findChildren<QWidget*>())
                names << w->objectName();
            before->take(kelpo::FieldValues::of(p), names);
        }
    }
    if (inputSinceSave_ && !pageHoldsUnsavedInput() && typedSinceSave().isEmpty())
        inputSinceSave_ = false;
    return PartStore::Stored;
}

bool TF_start::storeTypedAttachments()
{
    for (kelpo::FileAttachments* files : findChildren<kelpo::FileAttachments*>()) {
        if (!files->holdsInput())
            continue;
        const PartStore outcome = storePartOnce(files->controls().preview, [files] { return files->store(); });
        if (outcome == PartStore::Stored)
            continue;
        if (outcome != PartStore::Failed) {
            saveRefused_ = true;
            reopenedWithInput_ = outcome == PartStore::RefusedAndReopened;
        }
        return false;
    }
    return true;
}

std::vector<TF_start::PreviewInput> TF_start::typedPreviewInput() const
{
    std::vector<PreviewInput> out;
    for (kelpo::FileAttachments* files : findChildren<kelpo::FileAttachments*>()) {
        const QList<QWidget*> fields = files->typedFields();
        if (fields.isEmpty())
            continue;
        kelpo::EntryPage* page = nullptr;
        for (kelpo::EntryPage* p : pages())
            if (p->isAncestorOf(files->controls().preview))
                page = p;
        // The page's own account keeps them (a part of the page).
        if (!page || kelpo::FieldValues::of(page).contains(fields.front()->objectName()))
            continue;
        const QHash<QString, QString> values = kelpo::FieldValues::valuesIn(files->controls().preview, {});
        const QString identity = files->shownIdentity();
        const QString name = identity == QLatin1String("new") && files->controls().shortName
                                 ? files->controls().shortName->text()
                                 : identity.section(QChar(0x1f), 2, 2);
        PreviewInput in{files, page, identity, name, {}};
        for (const QWidget* f : fields)
            in.typed.insert(f->objectName(), values.value(f->objectName()));
        out.push_back(std::move(in));
    }
    return out;
}

bool TF_start::putBackPreviewInput(const std::vector<PreviewInput>& input, QStringList& notCarried)
{
    bool carried = false;
    for (const PreviewInput& in : input) {
        if (!in.files)
            continue;
        // The same stored file, every field as read: the input goes back.
        if (in.page == activePage() && in.files->showStored(in.identity) && in.files->shownIdentity() == in.identity) {
            for (auto it = in.typed.constBegin(); it != in.typed.constEnd(); ++it)
                kelpo::FieldValues::put(in.page, it.key(), it.value());
            carried = true;
            continue;
        }
        QStringList texts;
        for (auto it = in.typed.constBegin(); it != in.typed.constEnd(); ++it) {
            const QWidget* field = in.page->findChild<QWidget*>(it.key());
            if (!field)
                continue;
            if (const QString text = kelpo::FieldValues::shownText(field, it.value()); !text.isEmpty())
                texts << quoted(kelpo::EntryPage::fieldCaption(field)) + QLatin1Char(' ') + quoted(text);
        }
        // Why it did not go back: a new file or one of a page not shown
        // (said by the entry), one whose id is stored no more, or one stored
        // otherwise than it was read.
        const QString shown = in.files ? in.files->shownIdentity() : QString();
        const QString why = in.identity == QLatin1String("new") || in.page != activePage() ? QString()
                            : shown.section(QChar(0x1f), 0, 0) != in.identity.section(QChar(0x1f), 0, 0)
                                ? QStringLiteral(", deleted elsewhere since it was read here")
                                : QStringLiteral(", changed elsewhere since it was read here");
        if (!texts.isEmpty())
            notCarried << QStringLiteral("page %1, %2file %3%4: %5")
                              .arg(quoted(pageCaption(in.page)),
                                   in.identity == QLatin1String("new") ? QStringLiteral("new ") : QString(),
                                   quoted(in.name), why, texts.join(QStringLiteral(", ")));
    }
    return carried;
}

bool TF_start::storeWaitingRecords()
{
    for (kelpo::EntryPage* p : pages()) {
        if (!p->holdsUnsavedInput())
            continue;
        int tag = 0;
        for (int t = TTreeMaker::kMeasurement; t <= TTreeMaker::kAnalysis && tag == 0; ++t)
            if (TTreeMaker::pageForTag(t) == p->objectName())
                tag = t;
        if (tag == 0)
            return false;
        // Opened as its node opens it: the record shows as it was left.
        openNavigationNode(tag);
        if (activePage() != p)
            return false;
        if (!p->takeOnlyActivity()) {
            kelpo::EntryPage::meldung(
                QStringLiteral("What you typed on page \"%1\" waits for its activity and is not saved. Choose its "
                               "activity here and save, or use \"%2\" to drop it.")
                    .arg(pageCaption(p), cancelCaption()),
                1, 0, 0, 3);
            return false;
        }
        SB_SpeichernClick(this);
    }
    return !pageHoldsUnsavedInput();
}

void TF_start::forgetUnfinishedBoxes()
{
    // A window closed without saving forgets what it dropped: the reopened
    // window says nothing about a date or time left unfinished.
    for (kelpo::TDateEdit* d : findChildren<kelpo::TDateEdit*>())
        d->forgetInput();
    for (kelpo::TTimeEdit* t : findChildren<kelpo::TTimeEdit*>())
        t->forgetInput();
}

bool TF_start::saveBeforeHandOver()
{
    if (!isVisible() || !inputSinceSave_)
        return true;
    try {
        SB_SpeichernClick(this);
        return true;
    } catch (const kelpo::SilentAbort&) {
    } catch (const std::exception& e) {
        kelpo::reportUnexpected(e.what());
    }
    return false;
}
