#pragma once
// One tab page of the entry window: it owns its controls and the steps the
// window runs on the page shown. The window (entry/F_start) keeps the
// dispatch and calls these steps as plain calls; a page knows the window
// only as the series state (TSeriesState) and the services (EntryServices)
// it was built with.
//
// Which step answers which command of the window:
//   load()                     the navigation opened the page (load_tab)
//   commitShownRow(sender)     the Save button runs it before the save
//                              (ok_active_tab); raise kelpo::SilentAbort to
//                              refuse the row and end the save
//   save(sender)               the save of the page's area (save_active_tab):
//                              Nothing / Saved / Failed / Unchanged (the
//                              page holds what is stored: it writes and
//                              claims nothing); a failed save
//                              keeps the page's edits on screen and in the
//                              lists, unless the sender is the page's own
//                              Save and the page rereads after a failure
//   reload()                   show the stored state again (reload_active_tab)
//   clear()                    empty the controls (clear_0000, clear_1000, ...)
//   newRecord(sender)          the New button / Ctrl+N (SB_neueClick)
//   cancel(sender)             the Cancel button / Ctrl+Z (SB_abbruchClick)
//   deleteRecord(sender)       the Delete button / Ctrl+D (SB_loeschenClick)
//   paste(sender)              the page's paste of a copied row
//   showFinding(keys)          the plausibility jump: show the record of a
//                              finding (its keys) through the page's own
//                              show-record step
//   resetTrees()               a new series: empty the page's own trees
//   windowShown()              every showing of the window
//   recordInputs()             the record cycles whose typed input the
//                              window keeps by record key (RecordInput)
// Every step does nothing by default, so a page overrides only what it has.
//
// How to add a page
//   1. Derive a class from kelpo::EntryPage in entry/pages/<Name>Page.h/.cpp.
//      Build the controls in the constructor with the names and Tags of the
//      design (objectName, dynamic property "tag"); the page's own
//      objectName and tag come from the spec it is given.
//   2. Keep the series' data in series() (add a member to TSeriesState under
//      the window field's name when a list or index is missing). Reach the
//      trees, code lists, Change() and the screen width through services();
//      when the page needs something more of the window, add a method to
//      EntryServices, implement it in TF_start and in the fake of
//      tests/support/PageFixture.h.
//   3. Override the steps the page answers. Data go through the data
//      classes only; a save that writes several tables joins one
//      kelpo::WriteScope. A write the page starts itself (outside the
//      window's Save and Delete) runs inside services().writeSeries(...),
//      which claims the series for it. A save of a list writes only a
//      changed list: keep the list's image (series().stored) right after
//      reading it and after writing it, and return TabSave::Unchanged while
//      the image is the same.
//   4. Put the page in the factory table at the top of entry/F_start.cpp
//      (makePage<YourPage>) in place of the empty page of that name.
//   5. Test the page alone with testsupport::PageFixture
//      (tests/entry/pages/<Name>Page_test.cpp): a database with one stored
//      series, the scripted messenger, a series state and fake services.
// Never include entry/F_start.h from a page.
#include "entry/pages/CodeListBinding.h"

#include <QHash>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class QObject;
class TSeriesState;

namespace kelpo {

class EntryServices;
class RecordInput;

// The keys of a plausibility finding's record (the findings table's
// columns 5 to 8).
using FindingKeys = std::array<QString, 4>;

// What the save of a page did.
// Unchanged: the page holds what is stored; nothing was written and the
// series was not claimed.
enum class TabSave { Nothing, Saved, Failed, Unchanged };

// The name, Tag and design caption of a tab page.
struct EntryPageSpec {
    QString name;
    int tag = 0;
    QString caption;
};

class EntryPage : public QWidget {
    Q_OBJECT
public:
    EntryPage(const EntryPageSpec& spec, TSeriesState& series, EntryServices& services, QWidget* parent = nullptr);

    int tag() const { return tag_; }
    TSeriesState& series() const { return series_; }
    EntryServices& services() const { return services_; }

    virtual void load() {}
    virtual void commitShownRow(QObject* /*sender*/) {}
    virtual TabSave save(QObject* /*sender*/) { return TabSave::Nothing; }
    virtual void reload() {}
    virtual void clear() {}
    virtual void newRecord(QObject* /*sender*/) {}
    virtual void cancel(QObject* /*sender*/) {}
    virtual void deleteRecord(QObject* /*sender*/) {}
    virtual void paste(QObject* /*sender*/) {}
    // Shows the finding's record the way the page's own commands show a
    // record (number label, index, controls, grid selection and the lists
    // the save uses together). A key that is no number raises ValueError;
    // a record that is gone leaves the page as it is.
    virtual void showFinding(const FindingKeys& /*keys*/) {}
    virtual void resetTrees() {}
    virtual void windowShown() {}
    virtual std::vector<RecordInput*> recordInputs() { return {}; }
    // The parts of a page that each show one stored row outside a record
    // cycle (an analysis value's panel), by the part's object name, with
    // what makes the row that one: a part whose identity or untyped fields
    // changed is no longer the row its input was typed into.
    virtual QHash<QString, QString> partIdentities() const { return {}; }
    // What a part's identity proves: Fields, nothing more (its fields not
    // typed must still show what was read); Key, the row (a key never
    // reused: each field changed elsewhere is weighed on its own); Row, the
    // row as read, stored values included (unchanged: every typed field
    // goes back).
    enum class PartProof { Fields, Key, Row };
    virtual PartProof partProof(const QString& /*part*/) const { return PartProof::Fields; }
    // After the series is opened again: the parts that showed these
    // identities show their rows again where they are still stored.
    virtual void showParts(const QHash<QString, QString>& /*read*/) {}
    // A part as a message names it: what the user sees of its row (its
    // number and title); empty: the page alone names it.
    virtual QString partCaption(const QString& /*part*/) const { return {}; }
    // Input the page keeps unsaved past a save of the window (a record
    // waiting for what another page enters): the window still asks for it.
    virtual bool holdsUnsavedInput() const { return false; }
    // That record shown again: it takes the series' only activity, as the
    // user would choose it; false when there is none or a choice to make.
    virtual bool takeOnlyActivity() { return false; }

    // An open reads every page, but shows records only on the page shown:
    // another page's load reads its lists with its display held back (its
    // records, the snapshot its input is weighed against, its texts), and
    // the page loads again before it is shown or used. While held back the
    // page holds no input.
    void holdDisplayBack(bool on) { displayHeldBack_ = on; displayPending_ = displayPending_ || on; }
    bool displayHeldBack() const { return displayHeldBack_; }
    bool displayPending() const { return displayPending_; }
    void settleDisplay() { displayPending_ = false; }
    // The page shows what it showed before the series was opened: it loads
    // before it is shown or used.
    void markDisplayPending() { displayPending_ = true; }
    // The page of a control, and whether it holds its display back now or
    // has not shown since.
    static EntryPage* pageOf(const QWidget* w);
    static bool displayHeldBack(const QWidget* w);
    static bool displayPending(const QWidget* w);

    // Whether a page with that rule shows the stored state again after its
    // failed save: only for the window's Save button, and only when the
    // database answered. Otherwise the edits stay for a later save.
    static bool showsStoredAfterFailedSave(const QObject* sender);

    // Message n of the 90000 texts (empty when not loaded) and caption n of
    // the 80000 texts.
    static QString message(int n);
    static QString caption80000(int n);
    // The message box of the program: text, buttons (1 or 2), button captions
    // (80000 entries, 0 keeps), caption kind (1 information, 2 error,
    // 3 warning, 4 question); 1 for the first button.
    static int meldung(const QString& text, int buttons, int button1, int button2, int caption);
    // One command shows a fault once: while one lives (the outermost
    // counts), a one-button message whose text was shown under it already
    // is not shown again.
    class OneMessagePerFault {
    public:
        OneMessagePerFault();
        ~OneMessagePerFault();
        OneMessagePerFault(const OneMessagePerFault&) = delete;
        OneMessagePerFault& operator=(const OneMessagePerFault&) = delete;
    };
    // The caption of the label that names a field (its buddy, or the one
    // carrying its Tag); the field's object name when there is none.
    static QString fieldCaption(const QWidget* field);
    // The refusal of a text longer than its field stores.
    static QString textTooLongMessage(const QString& field, int length, int typed);
    // Loads text group `group` in the loaded language as the form's texts and
    // puts them on `target` and its children.
    void translateGroup(QWidget* target, int group);
    // A code table's list, read once per loaded language while the window
    // keeps its lists (see LoadedLists); `key` names it, with its language
    // where that is not the loaded one.
    QStringList heldList(const QString& key, const std::function<QStringList()>& read);
    // The window's code list of a field, read into texts and codes once for
    // as long as the window holds that list.
    const CodeList& keptCodeList(int field) const;

private:
    int tag_;
    bool displayHeldBack_ = false;
    bool displayPending_ = false;
    TSeriesState& series_;
    EntryServices& services_;
    mutable QHash<int, CodeList> codeLists_;
};

} // namespace kelpo
