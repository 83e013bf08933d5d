/*
 * Keeps the working data of one open measurement series and runs database writes for it. The
 * resets put single areas back to their starting values, and resetSeriesRows chains those below
 * the header. writeClaimed wraps a write action: it matches openSeries to messserieNr and
 * institut, takes a claim, runs the caller's function and matches again, because the action may
 * have given the series its number.
 */
#include "entry/TSeriesState.h"

#include "core/MasterRows.h"

#include "core/NDM.h"
#include "platform/FbError.h"

// Of these objects only materials is replaced later in this file, by resetSeriesRows; a raw
// pointer kept to it dangles after that.
TSeriesState::TSeriesState()
    : measurement(std::make_shared<TMeasurement>()),
      treemaker(std::make_unique<TTreeMaker>()),
      basicDataTable(std::make_unique<TBasicDataTable>()),
      activityRelation(std::make_unique<TActivityRelations>()),
      location(std::make_unique<TLocationData>()),
      samplesData(std::make_unique<TSampleData>()),
      samplePoint(std::make_unique<TSamplePoints>()),
      points(std::make_unique<TPoints>()),
      rmmObject(std::make_unique<TRMMData>()),
      rmmClassesdata(std::make_unique<TRMMClassesData>()),
      t5400(std::make_unique<T_5400>()),
      activity(std::make_unique<TActivityData>()),
      secondsource(std::make_unique<TSecondsource>()),
      worker(std::make_unique<TworkerData>()),
      worker_time(std::make_unique<Tworker_timeData>()),
      materials(std::make_unique<TMaterialsData>()),
      usedmaterials(std::make_unique<TUsedMaterialData>()),
      fileobjekt(std::make_unique<TFileListData>()),
      Filesatz(std::make_unique<TFileListData>()),
      tem(std::make_unique<TTem>())
{
}

TSeriesState::~TSeriesState() = default;

// Leaves openSeries alone. It follows at the next followOpenSeries, where the emptied messserieNr
// reads as 0.
void TSeriesState::resetHeader()
{
    messserieNr.clear();
    status = QLatin1Char('N');
    measurementData = TMeasurementData();
    storedHeader = TMeasurementData();
    liste_measurement.clear();
    creator.clear();
}

void TSeriesState::resetSeriesRows()
{
    resetPremises();
    resetLocations();
    resetSamples();
    resetPoints();
    resetRmm();
    resetActivities();
    resetWorkers();
    resetWorkerTimes();
    resetMaterials();
    resetUsedMaterials();
    resetAnalysis();
    FileList_LG.clear();
    FileList_LB.clear();
    FileList_SG.clear();
    // resetMaterials empties the list but keeps the row object, so a fresh one is made here.
    materials = std::make_unique<TMaterialsData>();
}

void TSeriesState::resetPremises()
{
    PremiseData = TPremiseData();
    liste_Premise.clear();
    // With the list empty, index 0 makes holdsPremise() false, since 0 < 0 fails.
    indexPremise = 0;
    PremiseData_BAS = TPremiseData_BAS();
    liste_Premise_BAS.clear();
}

void TSeriesState::resetLocations()
{
    liste_locations.clear();
    indexlocation = 0;
    indexlocation_copy.clear();
}

void TSeriesState::resetSamples()
{
    liste_Samples.clear();
    liste_SamplesPoint.clear();
    liste_devices.clear();
    indexsample = 0;
    indexsample_copy.clear();
}

void TSeriesState::resetPoints()
{
    liste_Points.clear();
}

void TSeriesState::resetRmm()
{
    liste_RMM.clear();
    liste_RMMObject.clear();
    liste_RMMClasses.clear();
    listeRMM_Relation.clear();
    indexrmm_copy.clear();
}

void TSeriesState::resetActivities()
{
    liste_activity.clear();
    liste_secondsource.clear();
    liste_activityRelation.clear();
    indexactivity = 0;
    indexactivity_copy.clear();
    nummeractivity = 0;
    newActivity = false;
}

void TSeriesState::resetWorkers()
{
    liste_workers.clear();
    indexworker = 0;
    indexworker_copy.clear();
}

void TSeriesState::resetWorkerTimes()
{
    liste_worker_times.clear();
    indexworkertimes_copy.clear();
}

void TSeriesState::resetMaterials()
{
    liste_Materials.clear();
    // runMat lives with the window: a number handed out stays taken.
    indexMat = 0;
    parentMat = 0;
    indexmaterial_copy.clear();
}

void TSeriesState::resetUsedMaterials()
{
    liste_usedmaterials.clear();
    liste_usedmaterialgroup.clear();
    usedMATIndex = 0;
    updateMaterial = false;
}

void TSeriesState::resetFiles()
{
    Filebild.clear();
    FileLists.clear();
    FileList_MS.clear();
    FileList_MP.clear();
    FileList_LG.clear();
    FileList_LB.clear();
    FileList_SG.clear();
}

void TSeriesState::resetAnalysis()
{
    liste_TEM.clear();
}

// Unlike the area resets, this leaves the current-row indexes and the copy slots as they are; a
// caller that needs those at their start must run the resets too.
void TSeriesState::clearTreeLists()
{
    lfdNrRelationTree = 0;
    lfdnrRelationTreeFirstOrder = 0;
    activityRelation->loesche_ActivityRelation_Liste();
    liste_activity.clear();
    liste_Samples.clear();
    liste_SamplesPoint.clear();
    liste_RMMObject.clear();
    liste_RMMClasses.clear();
    liste_Materials.clear();
    liste_usedmaterialgroup.clear();
    liste_activityRelation.clear();
}

QStringList TSeriesState::usedMaterialGroupAids() const
{
    QStringList aids;
    // A null or empty group still adds an entry, so positions match the groups: AIDs 4, none, 7
    // give "4", "", "7".
    for (const auto& group : liste_usedmaterialgroup)
        aids << (group && !group->empty() ? QString::number(group->front()->mST_5305_AID) : QString());
    return aids;
}

kelpo::SeriesClaim::Outcome TSeriesState::writeClaimed(const std::function<void()>& writes, bool* wrote)
{
    using Outcome = kelpo::SeriesClaim::Outcome;
    // Inside a running action the writes join the outer claim. Exceptions pass through to the
    // outer call, which decides the outcome, and wrote is set without asking whether anything was
    // written.
    if (kelpo::SeriesClaim::live(NDM->IBDb1)) {
        writes();
        if (wrote)
            *wrote = true;
        return Outcome::Claimed;
    }
    followOpenSeries();
    kelpo::SeriesClaim claim(NDM->IBDb1, openSeries);
    auto end = [&] {
        claim.finish();
        followOpenSeries();
    };
    // Cleared first, so that a name left here afterwards belongs to this action. On a refusal
    // wrote is not set, so the caller must initialise it.
    masterRefusal.clear();
    try {
        writes();
    } catch (const kelpo::SeriesClaim::Refused& r) {
        return r.outcome;
    } catch (const kelpo::MasterRowChanged& changed) {
        // The action's writes were rolled back whole: nothing moves.
        end();
        masterRefusal = changed.what;
        return Outcome::ChangedElsewhere;
    } catch (...) {
        // Whatever was written before the failure still moves the version.
        try {
            // A failure while ending is swallowed so that the rethrow below passes on the action's
            // own exception.
            end();
        } catch (...) {
        }
        throw;
    }
    // A handler on the way may have taken the refusal for a failure of its own.
    if (claim.outcome() != Outcome::Claimed)
        return claim.outcome();
    // Set before end(), so the caller has the answer even if ending the claim throws.
    if (wrote)
        *wrote = claim.taken();
    try {
        end();
    } catch (const fb::Error& e) {
        // The link broke during the action: its write has said so already.
        if (!e.serverUnreachable())
            throw;
    }
    return Outcome::Claimed;
}

void TSeriesState::followOpenSeries()
{
    // A new series stored by this window, or none open any more.
    const int mid = messserieNr.toInt();
    // For an unchanged series the version is not read again; a fresh read would hide a change made
    // elsewhere since the series was read. Going from 0 to 12 reads the version of 12, and going
    // from 12 to 0 opens with version 0 without a query.
    if (mid != openSeries.mid() || institut != openSeries.institute())
        openSeries.open(mid, institut, mid != 0 ? kelpo::SeriesClaim::currentVersion(NDM->IBDb1, mid, institut) : 0);
}
