#pragma once
// The measurement entry window: one measurement series with all its
// sub-records, edited page by page. Created once at start-up, hidden, and
// shown by the start window's "Measurement" button; every showing starts on
// a new series. The navigation tree on the left chooses the page; the
// activity tree shows which items are linked to which activity.
//
// The window is a frame: construction, menus, keys, the close rule and the
// dispatch of the commands to the page shown. The pages (entry/pages/) own
// their controls and steps; the open series lives in `series`, which the
// pages and other windows share. The pages reach the window through the
// EntryServices it implements.
#include "core/SeriesTables.h"
#include "core/TreeModel.h"
#include "entry/FieldValues.h"
#include "entry/TSeriesState.h"
#include "entry/pages/EntryPage.h"
#include "entry/pages/EntryServices.h"
#include "entry/pages/LoadedLists.h"

#include <QDate>
#include <QHash>
#include <QMainWindow>
#include <QComboBox>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QFrame;
class QKeyEvent;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QSplitter;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
namespace kelpo {
class SeriesClaim;
class TAlignStringGrid;
class DockPanels;
class PlausiCheck;
class DockSite;
class TreeNode;
class TreeView;
class FileAttachments;
}

namespace kelpo {
// The text of a tree node as a panel caption: "&" marks no accelerator there.
QString panelCaption(const QString& text);
}

class TF_start : public QMainWindow, public kelpo::EntryServices {
    Q_OBJECT
public:
    // Builds the page of a spec; nullptr takes the window's own page.
    using PageFactory = std::function<kelpo::EntryPage*(const kelpo::EntryPageSpec&, TSeriesState&,
                                                        kelpo::EntryServices&)>;
    explicit TF_start(QWidget* parent = nullptr, PageFactory pages = {});
    ~TF_start() override;

    using TabSave = kelpo::TabSave;

    // The open series, shared with the pages and the other windows.
    TSeriesState series;

    // ---- Window services ----

    // The show sequence; run by every showing and by the language items.
    void FormShow();
    // Saves the active page. Every save commits the page's shown row first,
    // exactly as its OK does (a refused row aborts the save and the command
    // that asked for it, the row still shown). A failed save keeps the
    // page's edits (the page rereads itself only for its own Save where it
    // has that rule) and, unless the sender is the Save button, raises
    // kelpo::SaveError to abort the calling action.
    void SB_SpeichernClick(QObject* sender) override;
    void Extra2Click(QObject* sender);
    void mdateiClick();
    // Before another program gets the database: the edits typed since the
    // last save are saved as Ctrl+S saves them. False when that save was
    // refused or failed (its message has been shown): the program must not
    // start. True at once when the window is closed or holds no edits.
    bool saveBeforeHandOver();
    void Hilfe1Click();
    void VersionClick();
    void SBB_1Click();
    void SB_HilfeClick() override;
    void SB_neueClick(QObject* sender) override;
    void SB_loeschenClick(QObject* sender);
    void SB_suchenClick(QObject* sender) override;
    void SB_abbruchClick(QObject* sender);
    void SB_plausiClick(QObject* sender);
    void imeline1Click();
    void spracheClick(QAction* item);
    // Tab switch by the Tag of a navigation node, after a save of the page shown.
    // A failed save of the page left keeps the page and puts the selection back.
    void Tree1SelectShape(kelpo::TreeNode* node);
    // The page of a navigation node, the page shown saved already.
    void openNavigationNode(kelpo::TreeNode* chosen);
    void Tree1ClickBackground();
    void Tree1MouseEnter();
    void Tree1MouseMove();
    void Tree1MouseLeave();
    void Tree1ExpandedCollapsed() {}
    void initialisiere_0000() override;
    // The header of series messserieNr (the series page); false when not opened.
    bool load_0000();
    // Everything below the header of the open series: every page's list read
    // anew (a failed read leaves it empty), the navigation nodes and the
    // links of the activity tree.
    void load_measurement() override;
    // Field help: the help document at the label's destination "Field<Tag>".
    void onLabelDblClick(QLabel* label);

    // ---- Services for the pages ----
    kelpo::TreeView& navigationTree() override;
    kelpo::TreeView& activityTree() override;
    kelpo::TreeNode* selectedNode() const override { return selectedNode_; }
    QStringList& codeList(int field) override { return codeLists_[field]; }
    kelpo::LoadedLists* loadedLists() override { return &loadedLists_; }
    void Change() override;
    void setCancelEnabled(bool on) override;
    int screenWidth() const override;
    void reset_trees() override;
    void showPremise(const QString& name) override;
    QString shownPremise() const override;
    QString cancelCaption() const override;
    void showActivityPanel() override;
    void fill_activity_combos() override;

    // ---- Activity tree panel ----
    // A node of the activity tree chosen: the open page saved, the
    // activities read again, the page of the node opened at its record.
    void Tree2ClickShape(kelpo::TreeNode* node);
    void Tree2ClickBackground();
    void Tree2MouseMove();
    void TreeMouseEnter(QWidget* tree);
    void TreeMouseLeave();
    // The "New" buttons beside the activity choosers: the activities page.
    void NewActivityClick();
    QDate seriesBegin() const override;
    QDate seriesEnd() const override;
    void openNavigationNode(int tag) override;
    kelpo::TreeNode* linkingActivityNode() const override { return selectedActivityNode; }
    void importOfSampleDeleted(const QString& sid) override;
    bool unsavedInput() const override { return inputSinceSave_; }
    bool askBeforeOpening(const QString& number) override;
    bool storePart(QWidget* part, const std::function<bool()>& store) override;
    void offeringReopening(const std::function<void()>& command) override;

    // The stored raw-data import of sample `sid` of the open series, after a
    // question: 1 when there was none or it was deleted, 2 when declined.
    int delete_import_of_sample(const QString& sid);

    // Movable panels.
    void P_Activity_RelationClick();
    // The activity panel docked into a dock site of the window.
    void dockActivityPanel(kelpo::DockSite* site);
    // The activity panel dropped outside every dock site: it floats.
    void floatActivityPanel(const QPoint& globalPos);
    // Where the plausibility panel goes when the check runs.
    void placePlausiPanel();

    // ---- Dispatch to the page shown ----
    void ok_active_tab(QObject* sender);
    TabSave save_active_tab(QObject* sender);
    // The save of SB_SpeichernClick; `commitShown` false saves what is
    // committed only (the delete, which takes the shown row away).
    void saveWindow(QObject* sender, bool commitShown);
    void load_tab(QWidget* page);
    void clear_0000();
    void clear_1000();
    void plausiCheck();

    // ---- Plausibility panel (entry/F_startPlausi.cpp) ----
    void SB_pl_okClick();
    void SB_pl_abbruchClick();
    void SB_ExpandClick();
    void SB_ColapsClick();
    void SB_plausi_suchClick();
    void SB_SuchObenClick();
    void SB_SuchUntenClick();
    void tv_plausiChange(QTreeWidgetItem* item);
    void tv_plausiDblClick() { SB_pl_okClick(); }
    // Entering the tree, moving over it or over a command button: the
    // default cursor again.
    void resetScreenCursor();
    // Opens the page, record and field of finding `row` (> 0) and returns
    // the control to focus: the field's, else the page, else the window.
    // A failed save of the page shown ends it where it is.
    QWidget* plausiShowFinding(int row);
    // Depth first in `control` and its children: the field control with
    // this Tag (memo, edit, date or time panel, combo, group box, radio group).
    static void focusControlByTag(QWidget* control, int tag, bool& found, QWidget*& result);
    // The findings of the last check, for the panel and the tests.
    const kelpo::PlausiCheck& plausi() const { return *plausi_; }
    // Whether the findings held are those of the open series.
    bool plausiOfOpenSeries() const;
    // The findings of a series no longer open forgotten: the panel emptied
    // and hidden.
    void forgetPlausiFindings();
    // The absolute index of the node selected last, and the last search text.
    int plausiNodeIndex = 0;
    QString plausiSearchText;

    // ---- Layout values ----
    // The screen width the layout rules use; 0 takes the primary screen's.
    void setScreenWidth(int width) { screenWidthOverride_ = width; }
    static constexpr int kDockingWidth = 1300;
    // The date of the program file, as creation found it.
    QDate programFileDate() const { return programFileDate_; }

    kelpo::EntryPage* activePage() const;
    kelpo::EntryPage* page(const QString& name) const;
    // Every page, in page order.
    QList<kelpo::EntryPage*> pages() const;
    static bool isSaveButton(const QObject* sender);

    // The nodes chosen in the activity tree and of a relation.
    kelpo::TreeNodePointer selectedActivityNode;
    kelpo::TreeNodePointer selectedRelationNode;

    // ---- Controls, named as in the design ----
    QLabel* P_aktuell;
    QFrame* P_aktuell_cmd;
    QToolButton* SB_neue;
    QToolButton* SB_Speichern;
    QToolButton* SB_loeschen;
    QToolButton* SB_suchen;
    QToolButton* SB_abbruch;
    QToolButton* SB_plausi;
    QToolButton* SB_Hilfe;
    QFrame* P_aktuell_Premise;
    QLabel* L_Premise;
    QLabel* L_aktuell_Premise;
    QFrame* P_Abstand;

    QFrame* Panel3;
    QSplitter* Splitter_plausi;
    kelpo::DockSite* P_plausi_right;
    QFrame* Panel2;
    QSplitter* Splitter_menu;
    QFrame* P_auswahl_befehl;
    kelpo::TreeView* Tree1;
    kelpo::DockSite* P_Activity_left;
    QFrame* P_Activity_beweglich;
    QLabel* P_Activity_Relation;
    kelpo::TreeView* Tree2;
    QFrame* P_plausi_beweglich;
    QFrame* P_plausi_befehl;
    QToolButton* SB_Expand;
    QToolButton* SB_Colaps;
    QToolButton* SB_pl_ok;
    QToolButton* SB_pl_abbruch;
    QToolButton* SB_SuchOben;
    QToolButton* SB_SuchUnten;
    QToolButton* SB_plausi_such;
    QTreeWidget* tv_plausi;
    kelpo::TAlignStringGrid* ASG_plausi;
    kelpo::TAlignStringGrid* ASG_feld;
    QPushButton* cmdende;

    QFrame* P_version;
    QLabel* Label48;
    QLabel* lbversion;
    QLabel* Label43;
    QLabel* lbsvzdatum;
    QLabel* Label50;
    QLabel* lbprogdatum;
    QToolButton* SBB_1;

    QTabWidget* PC_Eingabe;
    kelpo::EntryPage* TS_0000;
    kelpo::EntryPage* TS_1000;
    kelpo::EntryPage* TS_3000;
    kelpo::EntryPage* TS_5000;
    kelpo::EntryPage* TS_5300;
    kelpo::EntryPage* TS_7000;
    kelpo::EntryPage* TS_8000;
    kelpo::EntryPage* TS_2000;
    kelpo::EntryPage* TS_4500;
    kelpo::EntryPage* TS_5800;
    kelpo::EntryPage* TS_4000;
    kelpo::EntryPage* TS_3100;
    kelpo::EntryPage* TS_5100;
    kelpo::EntryPage* TS_11000;
    kelpo::EntryPage* TS_Uebersicht;
    kelpo::EntryPage* TS_9000;

    QMenuBar* M_kelpo;
    QMenu* mdatei;
    QAction* mNeue;
    QAction* ml;
    QAction* mbeenden;
    QMenu* Extra2;
    QAction* Hilfe1;
    QAction* Version;
    QAction* Einstellungen1;
    QMenu* Sprache1;
    QAction* imeline1;

protected:
    void showEvent(QShowEvent* event) override;
    // Maximized on the window's screen, and within its available area
    // where a window manager does not maximize; `askAgain` repeats the
    // request to a window manager that has mapped the window unmaximized.
    void fitToScreen(bool askAgain = false);
    bool coversAvailableArea() const;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The activity choosers of the pages, found on first use.
    std::vector<QPointer<QComboBox>> activityChoosers_;

    void buildWindow(const PageFactory& pages);
    void buildTopBar(QWidget* parent);
    void buildLeftColumn(QWidget* parent);
    void buildPages(QWidget* parent, const PageFactory& pages);
    void buildVersionPanel();
    void buildMenu();
    void FormCreate();
    void init();
    void fillLanguageMenu();
    void readInstitute();
    void FormKeyDown(QKeyEvent* key);
    // Closed without saving: no date or time box keeps an unfinished value.
    void forgetUnfinishedBoxes();
    // The page of a navigation node's Tag shown and loaded.
    void openNodePage(int tag);
    void connectPlausiPanel();
    // The nodes of tv_plausi in tree order.
    QList<QTreeWidgetItem*> plausiNodes() const;
    void selectPlausiNode(int index);
    void searchPlausi(int how, bool alwaysAsk, int title);
    bool belongsHere(const QWidget* w) const;

    int screenWidthOverride_ = 0;
    QDate programFileDate_;
    // The key event last handled and where, so that a key bubbling up to
    // the parents of its first receiver is handled once.
    const QEvent* lastKeyEvent_ = nullptr;
    int lastKey_ = 0;
    Qt::KeyboardModifiers lastKeyModifiers_;
    QPointer<QWidget> lastKeyTarget_;
    kelpo::DockPanels* docks_ = nullptr;
    kelpo::TreeNodePointer selectedNode_;   // chosen in the navigation tree
    QHash<int, QStringList> codeLists_;
    kelpo::LoadedLists loadedLists_;
    std::unique_ptr<kelpo::PlausiCheck> plausi_;
    // Set when the navigation's save of the page shown failed.
    bool navigationFailed_ = false;
    // Something was typed, chosen or dropped into a field of the window after
    // its last successful save: only then does closing ask whether to save,
    // and a launched program first gets the edits saved
    // (entry/F_startInput.cpp).
    bool inputSinceSave_ = false;
    bool premiseShown_ = false;   // shown since an open began
    // All of that input went into the record shown now (no command has left
    // or committed it since): Cancel drops it, and with it the question.
    bool inputInShownRecordOnly_ = false;
    void noteInput(QObject* watched, QEvent* event);
    // What every page showed before the first input since the last save
    // (or open), by page name: what that input changed, and what of it a
    // reopened series can take back.
    QHash<QString, kelpo::FieldValues> beforeInput_;
    QHash<QString, kelpo::FieldValues> shownFields() const;
    // The captions of the fields typed since the last save ("the input on
    // page X" where the page shows another record than before), the series
    // number fields left out; `numbersOnly` says whether only those differ.
    QStringList typedSinceSave(bool* numbersOnly = nullptr) const;
    // The open series read again as stored, and the fields typed since the
    // last save put back, each into the record it was typed into, where the
    // stored series did not change them; the fields it did change and the
    // input that cannot go back (a new record, a record no longer stored,
    // a page not shown) are named with their texts. True when input was put
    // back onto the page shown.
    bool reopenCarryingInput();
    // The record cycles' typed input dropped: none since the last save or open.
    void forgetRecordInput();
    // A page keeps input that a save of the window leaves unsaved.
    bool pageHoldsUnsavedInput() const;
    // A record a page keeps waiting for its activity, after a save: shown
    // again on its page and stored with the series' only activity; false,
    // the record shown and the reason said, when it cannot be stored.
    bool storeWaitingRecords();
    // How the store of a part of a page ended.
    enum class PartStore { Stored, Failed, Refused, RefusedAndReopened };
    PartStore storePartOnce(QWidget* part, const std::function<bool()>& store);
    // What was typed into the attachments' previews, stored as their own
    // Save stores it; false when one was not stored (the reason said).
    bool storeTypedAttachments();
    // What was typed into a file preview whose fields the page's account
    // leaves out (the previews on a page of records), kept over a reopening.
    struct PreviewInput {
        QPointer<kelpo::FileAttachments> files;
        kelpo::EntryPage* page = nullptr;
        QString identity;
        QString name;                   // the file's short name
        QHash<QString, QString> typed;  // field name -> value
    };
    std::vector<PreviewInput> typedPreviewInput() const;
    // Back into the same stored file shown again on the shown page; the
    // rest named in `notCarried`. True when something went back.
    bool putBackPreviewInput(const std::vector<PreviewInput>& input, QStringList& notCarried);
    // A page opened by a click in the activity tree: its node names the record.
    bool openedFromActivityTree_ = false;
    // A page as the user names it: its navigation node's caption.
    QString pageCaption(kelpo::EntryPage* page) const;
    // The page's records as held now are the stored ones (just read or saved).
    void markRecordsStored(kelpo::EntryPage* page);
    // Set when a refused save opened the series again with input put back:
    // the command that saved (a navigation) stays on the page.
    bool reopenedWithInput_ = false;
    // Reopenings so far: a command that saved knows whether one ran.
    int reopenings_ = 0;
    // The open series' rows as read or last written here, by their record
    // versions: a reopening tells the series read from one stored anew.
    kelpo::SeriesRowMarks rowMarks_;
    void markSeriesRows();
    // Set while a save runs whose refusal may offer to open the series again.
    bool offerReopen_ = false;
    bool reopenChosen_ = false;
    // Set when the last save was refused because another connection changed
    // the series after this window opened it.
    bool saveRefused_ = false;
    // Set while a save commits the shown record: a page whose OK saves the
    // window leaves that save to the one running.
    bool committingForSave_ = false;
    // The navigation loads the page it opens itself.
    bool loadingNodePage_ = false;
    // Loads a page the open read without showing it (nothing when it has
    // shown since); what it showed before is nobody's input.
    void showPendingPage(kelpo::EntryPage* page);
    void loadPage(kelpo::EntryPage* page);
    // Refusals of the series claim so far: a write refused inside the
    // commit of a save (a page that stores a part of its record at its
    // commit) is a refused save as well.
    int claimRefusals_ = 0;
    // Writes of the series' rows so far: a reopening knows whether putting
    // the input back stored a part the page stores at once.
    int seriesWrites_ = 0;
    // Runs one user action's writes of the open series under its claim;
    // false after the message that the series was changed or deleted
    // elsewhere (nothing of the action was written).
    bool writeSeries(const std::function<void()>& writes) override;
    // writeSeries; `wrote` (when given) tells whether the writes took the
    // claim, i.e. wrote anything.
    bool claimedWrite(const std::function<void()>& writes, bool* wrote);
    // The claim's series follows the window's: a new series once stored,
    // none after the series was closed.
    void followOpenSeries();
    void seriesClaimRefused(kelpo::SeriesClaim::Outcome outcome);
};

// Created third at start-up; lives until the program ends.
extern TF_start* F_start;

// The user's temporary folder, ending in "/".
QString getTempPath();
