#pragma once
// The open measurement series as the entry window holds it: its number and
// edit status, the header and premises records, and per data area the row
// object, the in-memory list of the series' rows, the index of the current
// row and the copy slot (the identity of a copied row). No widget
// lives here: the window owns one state (F_start->series), hands it to every
// page, and other windows read it from there.
//
// Members keep the names the entry window's fields have always had, so that
// the rules written against them read the same. Each reset... empties one
// area and puts its indexes back where a new series starts.
//
// Areas and their members:
//   series header   messserieNr, status, measurement, measurementData,
//                   liste_measurement, creator              resetHeader()
//   premises        PremiseData, liste_Premise, indexPremise,
//                   PremiseData_BAS, liste_Premise_BAS      resetPremises()
//   locations       location, liste_locations, indexlocation,
//                   indexlocation_copy                      resetLocations()
//   samples         samplesData, samplePoint, liste_Samples,
//                   liste_SamplesPoint, liste_devices,
//                   indexsample, indexsample_copy           resetSamples()
//   sample points   points, liste_Points                    resetPoints()
//   RMM             rmmObject, rmmClassesdata, t5400, liste_RMM,
//                   liste_RMMObject, liste_RMMClasses,
//                   listeRMM_Relation, indexrmm_copy        resetRmm()
//   activities      activity, secondsource, liste_activity,
//                   liste_secondsource, liste_activityRelation,
//                   indexactivity, indexactivity_copy,
//                   nummeractivity, newActivity             resetActivities()
//   workers         worker, liste_workers, indexworker,
//                   indexworker_copy                        resetWorkers()
//   worker times    worker_time, liste_worker_times,
//                   indexworkertimes_copy                   resetWorkerTimes()
//   materials       materials, liste_Materials, runMat, indexMat,
//                   parentMat, indexmaterial_copy           resetMaterials()
//   used materials  usedmaterials, liste_usedmaterials,
//                   liste_usedmaterialgroup, usedMATIndex,
//                   updateMaterial                          resetUsedMaterials()
//   files           fileobjekt, Filesatz, Filebild, FileLists,
//                   FileList_MS/_MP/_LG/_LB/_SG             resetFiles()
//   analysis values tem, liste_TEM                          resetAnalysis()
//   activity tree   activityRelation, lfdNrRelationTree,
//                   lfdnrRelationTreeFirstOrder             (see clearTreeLists)
// Window-wide: institut, COUNTRY (read once at creation), treemaker,
// basicDataTable, and the selector lists liste_study, codeliste_6,
// liste_activity_selector, codeliste_5808.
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
#include "core/SeriesClaim.h"
#include "core/Tem.h"
#include "core/UsedMaterialData.h"
#include "core/WorkerData.h"
#include "core/worker_timeData.h"
#include "entry/CopySlot.h"
#include "entry/TreeMaker.h"
#include "entry/pages/StoredLists.h"
#include "timeseries/ImpDescData.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TSeriesState {
public:
    // Every row object and service exists from the start; every list is empty.
    TSeriesState();
    ~TSeriesState();
    TSeriesState(const TSeriesState&) = delete;
    TSeriesState& operator=(const TSeriesState&) = delete;

    // ---- Series header ----
    QString messserieNr;                 // ST_0001_MEASUREID; empty for none or a new one
    QChar status = QLatin1Char('N');     // 'N' new, 'A' opened, ' ' saved, 'F' failed header save
    std::shared_ptr<IMeasurement> measurement;
    TMeasurementData measurementData;
    // The header as last read or written, as the literals its save hands
    // on; empty for none. A header save that would write the same writes
    // nothing and takes no claim.
    TMeasurementData storedHeader;
    TListe_Measurement liste_measurement;
    // The open series and its header version as read; every write of the
    // series runs under a kelpo::SeriesClaim on it, which keeps it current.
    kelpo::OpenSeries openSeries;
    // The lists as last read or written: a save of an unchanged list writes
    // nothing.
    kelpo::StoredLists stored;
    // ST_0003_USERID of the open series as stored; a new series takes the
    // login user when it is first saved. The session's user never changes.
    QString creator;

    // ---- Premises ----
    TPremiseData PremiseData;
    TListe_Premise liste_Premise;
    int indexPremise = 0;
    // Whether a premise of the open series is chosen: locations and workers
    // belong to it.
    bool holdsPremise() const { return indexPremise >= 0 && indexPremise < int(liste_Premise.size()); }
    TPremiseData_BAS PremiseData_BAS;
    TListe_Premise_BAS liste_Premise_BAS;

    // ---- Institute of the database ----
    int institut = 0;                    // 9999 when ZRINFO has no row
    int COUNTRY = 0;

    // ---- Services ----
    std::unique_ptr<TTreeMaker> treemaker;
    std::unique_ptr<TBasicDataTable> basicDataTable;

    // ---- Activity tree ----
    std::unique_ptr<TActivityRelations> activityRelation;
    int lfdNrRelationTree = 0;
    int lfdnrRelationTreeFirstOrder = 0;

    // ---- Locations ----
    std::unique_ptr<TLocationData> location;
    TLocationList liste_locations;
    int indexlocation = 0;
    kelpo::CopySlot indexlocation_copy;

    // ---- Samples ----
    std::unique_ptr<TSampleData> samplesData;
    std::unique_ptr<TSamplePoints> samplePoint;
    TSampleList liste_Samples;
    TSamplePointsList liste_SamplesPoint;
    TDevicesList liste_devices;
    int indexsample = 0;
    kelpo::CopySlot indexsample_copy;

    // ---- Sample points ----
    std::unique_ptr<TPoints> points;
    TPointsList liste_Points;

    // ---- Risk-management measures ----
    std::unique_ptr<TRMMData> rmmObject;
    std::unique_ptr<TRMMClassesData> rmmClassesdata;
    std::unique_ptr<T_5400> t5400;
    TRMMCatalogue liste_RMM;
    TRMMDataList liste_RMMObject;
    TRMMClassesList liste_RMMClasses;
    T_5400List listeRMM_Relation;
    kelpo::CopySlot indexrmm_copy;

    // ---- Activities ----
    std::unique_ptr<TActivityData> activity;
    std::unique_ptr<TSecondsource> secondsource;
    TActivityList liste_activity;
    TSecondsourceList liste_secondsource;
    TActivityRelationTimeList liste_activityRelation;
    int indexactivity = 0;
    kelpo::CopySlot indexactivity_copy;
    int nummeractivity = 0;
    bool newActivity = false;

    // ---- Workers ----
    std::unique_ptr<TworkerData> worker;
    TworkerList liste_workers;
    int indexworker = 0;
    kelpo::CopySlot indexworker_copy;

    // ---- Worker exposure times ----
    std::unique_ptr<Tworker_timeData> worker_time;
    Tworker_timeList liste_worker_times;
    kelpo::CopySlot indexworkertimes_copy;

    // ---- Materials ----
    std::unique_ptr<TMaterialsData> materials;
    TMaterialsList liste_Materials;
    int runMat = 0;
    int indexMat = 0;
    qint64 parentMat = 0;
    kelpo::CopySlot indexmaterial_copy;

    // ---- Used materials ----
    std::unique_ptr<TUsedMaterialData> usedmaterials;
    TUsedMaterialList liste_usedmaterials;
    TUsedMaterialGroups liste_usedmaterialgroup;
    int usedMATIndex = 0;
    bool updateMaterial = false;

    // ---- Files and pictures ----
    std::unique_ptr<TFileListData> fileobjekt;
    std::unique_ptr<TFileListData> Filesatz;
    QByteArray Filebild;
    TFileList FileLists;
    TFileList FileList_MS;
    TFileList FileList_MP;
    TFileList FileList_LG;
    TFileList FileList_LB;
    TFileList FileList_SG;

    // ---- Raw-data import ----
    // The import descriptions of the raw-data tab, position i = sample i;
    // the tab's panels own them.
    std::vector<TImpDescData*> liste_impdesc;

    // ---- Analysis values ----
    std::unique_ptr<TTem> tem;
    TTemList liste_TEM;

    // ---- Selector lists the pages fill ----
    // The study list of the institute, the strategy list (field 6), the
    // activity selector ("-1", then title=AID) and the worker selector of
    // the exposure-time page.
    QStringList liste_study;
    QStringList codeliste_6;
    QStringList liste_activity_selector;
    QStringList codeliste_5808;

    // ---- Resets, one per area ----
    void resetHeader();
    // Every row list of a series below its header: nothing of the series
    // shown before stays (an open, a new series).
    void resetSeriesRows();
    void resetPremises();
    void resetLocations();
    void resetSamples();
    void resetPoints();
    void resetRmm();
    void resetActivities();
    void resetWorkers();
    void resetWorkerTimes();
    void resetMaterials();
    void resetUsedMaterials();
    void resetFiles();
    void resetAnalysis();
    // What resetting the two trees for a new series empties: the activity
    // tree's running numbers and relation list, and the lists drawn in the
    // trees (activities, samples and their points, RMM rows and local
    // controls, materials, used-material groups, activity relations).
    void clearTreeLists();
    // The activity of each used-material group (its first line's AID; empty
    // for an empty group), in group order: what the plausibility check
    // numbers the used-material findings by.
    QStringList usedMaterialGroupAids() const;

    // ---- Writes of the open series ----
    // Runs `writes` as one user action under a claim of the open series on
    // NDM's connection; within an action that runs already, as part of it
    // (a refusal then ends the outer action). Claimed when the action ran;
    // otherwise the claim was refused and nothing of it was written. `wrote`
    // tells whether the action wrote anything. A shared master row changed
    // elsewhere (kelpo::MasterRowChanged) ends the action as refused too,
    // with its name in `masterRefusal`. Other failures pass on once the
    // claim has ended.
    kelpo::SeriesClaim::Outcome writeClaimed(const std::function<void()>& writes, bool* wrote = nullptr);
    // What the last refused action found changed elsewhere among the shared
    // master rows (a product, a premise); empty when the series' claim was
    // refused instead.
    QString masterRefusal;
    // The claim's series follows the shown one: a new series once stored,
    // none after the series was closed.
    void followOpenSeries();
};
