#pragma once
// The measurement entry window: one measurement series with all its
// sub-records, edited page by page. Created once at start-up, hidden, and
// shown by the start window's "Measurement" button; every showing starts on
// a new series. The navigation tree on the left chooses the page; the
// activity tree shows which items are linked to which activity.
//
// The window keeps the data objects and the in-memory lists of the open
// series. The pages' own controls, loaders, commits and saves hook in
// through the virtual per-page steps (ok_active_tab, save_active_tab,
// reload_active_tab, load_tab, clear_0000, clear_1000, plausiCheck).
#include "core/ActivityData.h"
#include "core/ActivityRelations.h"
#include "core/BasicDataTable.h"
#include "core/FileListData.h"
#include "core/LocationData.h"
#include "core/MaterialsData.h"
#include "core/Measurement.h"
#include "core/RMMClassesData.h"
#include "core/RMMData.h"
#include "core/SampleData.h"
#include "core/Tem.h"
#include "core/UsedMaterialData.h"
#include "core/WorkerData.h"
#include "core/worker_timeData.h"
#include "entry/TreeMaker.h"

#include <QByteArray>
#include <QChar>
#include <QDate>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <memory>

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
namespace kelpo {
class TAlignStringGrid;
class DockSite;
class TreeNode;
class TreeView;
}

class TF_start : public QMainWindow {
    Q_OBJECT
public:
    explicit TF_start(QWidget* parent = nullptr);
    ~TF_start() override;

    // What the save of a page did.
    enum class TabSave { Nothing, Saved, Failed };

    // ---- Window services ----

    // The show sequence; run by every showing and by the language items.
    void FormShow();
    // Saves the active page. Only the Save button commits the shown row
    // first (a refused row aborts the save). A failed save reloads the page
    // (not while closing, so the user's edits stay) and, unless the sender is
    // the Save button, raises kelpo::SaveError to abort the calling action.
    void SB_SpeichernClick(QObject* sender);
    void Extra2Click(QObject* sender);
    void mdateiClick();
    void Hilfe1Click();
    void VersionClick();
    void SBB_1Click();
    void SB_HilfeClick();
    void SB_neueClick(QObject* sender);
    void SB_loeschenClick(QObject* sender);
    void SB_suchenClick(QObject* sender);
    void SB_abbruchClick(QObject* sender);
    void SB_plausiClick(QObject* sender);
    void imeline1Click();
    void spracheClick(QAction* item);
    // Tab switch by the Tag of a navigation node, after a save of the page shown.
    void Tree1SelectShape(kelpo::TreeNode* node);
    void initialisiere_0000();
    void reset_trees();
    void Change();
    // Field help: the help document at the label's destination "Field<Tag>".
    void onLabelDblClick(QLabel* label);

    // Movable panels.
    void P_Activity_RelationClick();
    // The activity panel docked into a dock site of the window.
    void dockActivityPanel(kelpo::DockSite* site);
    // The activity panel dropped outside every dock site: it floats.
    void floatActivityPanel(const QPoint& globalPos);
    // Where the plausibility panel goes when the check runs.
    void placePlausiPanel();

    // ---- Per-page steps ----
    virtual void ok_active_tab(QObject* sender);
    virtual TabSave save_active_tab(QObject* sender);
    virtual void reload_active_tab();
    virtual void load_tab(QWidget* page);
    virtual void clear_0000();
    virtual void clear_1000();
    virtual void plausiCheck();

    // ---- Layout values ----
    // The screen width the layout rules use; 0 takes the primary screen's.
    void setScreenWidth(int width) { screenWidthOverride_ = width; }
    int screenWidth() const;
    static constexpr int kDockingWidth = 1300;
    // The date of the program file, as creation found it.
    QDate programFileDate() const { return programFileDate_; }

    QWidget* activePage() const;
    QWidget* page(const QString& name) const;
    static bool isSaveButton(const QObject* sender);

    // ---- State ----
    QString messserieNr;
    QChar status = QLatin1Char('N');
    std::shared_ptr<IMeasurement> measurement;
    TMeasurementData measurementData;
    TListe_Measurement liste_measurement;
    TPremiseData PremiseData;
    TListe_Premise liste_Premise;
    int indexPremise = 0;
    TPremiseData_BAS PremiseData_BAS;
    TListe_Premise_BAS liste_Premise_BAS;
    int institut = 0;
    int COUNTRY = 0;
    std::unique_ptr<TTreeMaker> treemaker;
    std::unique_ptr<TActivityRelations> activityRelation;
    QPointer<kelpo::TreeNode> selectedNode;
    QPointer<kelpo::TreeNode> selectedActivityNode;
    QPointer<kelpo::TreeNode> selectedRelationNode;
    int lfdNrRelationTree = 0;
    int lfdnrRelationTreeFirstOrder = 0;
    std::unique_ptr<TBasicDataTable> basicDataTable;

    // Row objects, lists, current indexes and copy slots per data area.
    std::unique_ptr<TLocationData> location;
    TLocationList liste_locations;
    int indexlocation = 0;
    int indexlocation_copy = -1;

    std::unique_ptr<TSampleData> samplesData;
    std::unique_ptr<TSamplePoints> samplePoint;
    TSampleList liste_Samples;
    TSamplePointsList liste_SamplesPoint;
    TDevicesList liste_devices;
    int indexsample = 0;
    int indexsample_copy = -1;

    std::unique_ptr<TPoints> points;
    TPointsList liste_Points;

    std::unique_ptr<TRMMData> rmmObject;
    std::unique_ptr<TRMMClassesData> rmmClassesdata;
    std::unique_ptr<T_5400> t5400;
    TRMMCatalogue liste_RMM;
    TRMMDataList liste_RMMObject;
    TRMMClassesList liste_RMMClasses;
    T_5400List listeRMM_Relation;
    int indexrmm_copy = -1;

    std::unique_ptr<TActivityData> activity;
    std::unique_ptr<TSecondsource> secondsource;
    TActivityList liste_activity;
    TSecondsourceList liste_secondsource;
    TActivityRelationTimeList liste_activityRelation;
    int indexactivity = 0;
    int indexactivity_copy = -1;
    int nummeractivity = 0;
    bool newActivity = false;

    std::unique_ptr<TworkerData> worker;
    TworkerList liste_workers;
    int indexworker = 0;
    int indexworker_copy = -1;

    std::unique_ptr<Tworker_timeData> worker_time;
    Tworker_timeList liste_worker_times;
    int indexworkertimes_copy = -1;

    std::unique_ptr<TMaterialsData> materials;
    TMaterialsList liste_Materials;
    int runMat = 0;
    int indexMat = 0;
    qint64 parentMat = 0;
    int indexmaterial_copy = -1;

    std::unique_ptr<TUsedMaterialData> usedmaterials;
    TUsedMaterialList liste_usedmaterials;
    TUsedMaterialGroups liste_usedmaterialgroup;
    int usedMATIndex = 0;
    bool updateMaterial = false;

    std::unique_ptr<TFileListData> fileobjekt;
    std::unique_ptr<TFileListData> Filesatz;
    QByteArray Filebild;
    TFileList FileLists;
    TFileList FileList_MS;
    TFileList FileList_MP;
    TFileList FileList_LG;
    TFileList FileList_LB;
    TFileList FileList_SG;

    std::unique_ptr<TTem> tem;
    TTemList liste_TEM;

    // Code lists the pages fill: the study list of the institute, the
    // strategy list (field 6), the activity selector ("-1", then
    // title=AID) and the worker selector of the exposure-time page.
    QStringList liste_study;
    QStringList codeliste_6;
    QStringList liste_activity_selector;
    QStringList codeliste_5808;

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
    QWidget* TS_0000;
    QWidget* TS_1000;
    QWidget* TS_3000;
    QWidget* TS_5000;
    QWidget* TS_5300;
    QWidget* TS_7000;
    QWidget* TS_8000;
    QWidget* TS_2000;
    QWidget* TS_4500;
    QWidget* TS_5800;
    QWidget* TS_4000;
    QWidget* TS_3100;
    QWidget* TS_5100;
    QWidget* TS_11000;
    QWidget* TS_Uebersicht;
    QWidget* TS_9000;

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
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    void buildTopBar(QWidget* parent);
    void buildLeftColumn(QWidget* parent);
    void buildPages(QWidget* parent);
    void buildVersionPanel();
    void buildMenu();
    void FormCreate();
    void init();
    void fillLanguageMenu();
    void readInstitute();
    void FormKeyDown(QKeyEvent* key);
    bool belongsHere(const QWidget* w) const;
    void updateDockSites();
    void putPlausiIntoTree2();
    void movePlausiPanel(QEvent* event);

    int screenWidthOverride_ = 0;
    QDate programFileDate_;
    bool closing_ = false;
    // The key event last handled and where, so that a key bubbling up to
    // the parents of its first receiver is handled once.
    const QEvent* lastKeyEvent_ = nullptr;
    int lastKey_ = 0;
    Qt::KeyboardModifiers lastKeyModifiers_;
    QPointer<QWidget> lastKeyTarget_;
    QPoint plausiGrab_;
};

// Created third at start-up; lives until the program ends.
extern TF_start* F_start;

// The user's temporary folder, ending in "/".
QString getTempPath();
