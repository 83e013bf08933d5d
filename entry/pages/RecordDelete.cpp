// The Delete command of every page: what the record shown is, the question,
// the deletes of one branch in one transaction, and what is shown after.
//
// A branch writes nothing until its question is answered; its deletes join
// one WriteScope that is committed at the end, so a failing step rolls all
// of them back, shows the database message and leaves the lists, the trees
// and the page as they were.
#include "controls/TAlignStringGrid.h"
#include "core/ActivityData.h"
#include "core/ActivityRelations.h"
#include "core/DbErrors.h"
#include "core/DeleteCounts.h"
#include "core/FileListData.h"
#include "core/LocationData.h"
#include "core/MaterialsData.h"
#include "core/Measurement.h"
#include "core/NDM.h"
#include "core/PointEvaluations.h"
#include "core/RMMClassesData.h"
#include "core/RMMData.h"
#include "core/SampleData.h"
#include "core/SeriesDelete.h"
#include "core/Tem.h"
#include "core/TreeModel.h"
#include "controls/TreeView.h"
#include "core/UsedMaterialData.h"
#include "core/RowValues.h"
#include "core/ValueError.h"
#include "core/WorkerData.h"
#include "core/WriteScope.h"
#include "core/worker_timeData.h"
#include "entry/ActivityLabels.h"
#include "entry/SampleImport.h"
#include "entry/TSeriesState.h"
#include "entry/TreeMaker.h"
#include "entry/pages/ActivitiesPage.h"
#include "entry/pages/AnalysisPage.h"
#include "entry/pages/EntryServices.h"
#include "entry/pages/LocationsPage.h"
#include "entry/pages/MaterialsPage.h"
#include "entry/pages/PageForm.h"
#include "entry/pages/PremisesPage.h"
#include "entry/pages/RecordCycle.h"
#include "entry/pages/RmmPage.h"
#include "entry/pages/SamplesPage.h"
#include "entry/pages/SeriesPage.h"
#include "entry/pages/UsedMaterialsPage.h"
#include "entry/pages/ValuePanel.h"
#include "entry/pages/Vid_Panel.h"
#include "entry/pages/WorkerTimesPage.h"
#include "entry/pages/WorkersPage.h"
#include "platform/FbError.h"
#include "timeseries/ImportErrors.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <limits>
#include <stdexcept>
#include <tuple>

namespace kelpo {

namespace {

// A data call inside the scope that failed and has shown its box already.
struct StepFailed {};

void need(bool ok)
{
    if (!ok)
        throw StepFailed{};
}

// Runs the deletes of one branch in one transaction. False when anything
// failed: the box has been shown and nothing is deleted.
template <class Body>
bool inOneTransaction(Body&& body, WriteScope::Writes writes = WriteScope::Writes::Rows)
{
    try {
        WriteScope scope(NDM->IBDb1, writes);
        body(scope);
        scope.commit();
        return true;
    } catch (const StepFailed&) {
    } catch (const fb::Error& e) {
        showDatabaseError(e);
    } catch (const ValueError& e) {
        showDatabaseError(e.message());
    } catch (const EmyImportError& e) {
        showDatabaseError(e.message());
    }
    return false;
}

QLabel* labelOf(const QWidget* page, const char* name)
{
    return page->findChild<QLabel*>(QLatin1String(name));
}

// The number a page's label shows; 0 for none.
int shownNumber(const QWidget* page, const char* name)
{
    bool ok = false;
    const QLabel* l = labelOf(page, name);
    const int n = l ? l->text().trimmed().toInt(&ok) : 0;
    return ok ? n : 0;
}

void setShown(const QWidget* page, const char* name, int n)
{
    if (QLabel* l = labelOf(page, name))
        l->setText(QString::number(n));
}

QString captionOf(const QWidget* page, const char* name)
{
    const QLabel* l = labelOf(page, name);
    return l ? l->text() : QString();
}

QString editText(const QWidget* page, const char* name)
{
    const QLineEdit* e = page->findChild<QLineEdit*>(QLatin1String(name));
    return e ? e->text().trimmed() : QString();
}

void notice(const QString& text)
{
    EntryPage::meldung(text, 1, 0, 0, 3);
}

bool warningQuestion(const QString& text)
{
    return EntryPage::meldung(text, 2, 0, 15, 3) == 1;
}

bool question(const QString& text)
{
    return EntryPage::meldung(text, 2, 0, 15, 4) == 1;
}

// The standard confirmation: the ID label's caption, the number, message 25.
bool confirmNumber(const QString& caption, const QString& number)
{
    return warningQuestion(caption + QLatin1Char(' ') + number + QLatin1Char(' ') + EntryPage::message(25));
}

// The check of a shown record: "0" shows message 14.
bool nothingShown(int n)
{
    if (n != 0)
        return false;
    notice(EntryPage::message(14));
    return true;
}

QString midText(const TSeriesState& s)
{
    return s.messserieNr.trimmed();
}

int midNumber(const TSeriesState& s)
{
    return int(idValue(s.messserieNr));
}

// The question's line naming what goes with the record (the points, the
// readings, the evaluation rows), empty when nothing does. False after a
// database error, its box shown: nothing is asked or deleted then.
bool goingLine(const PointSelection& which, QString& line, bool pointItself = false)
{
    std::optional<PointsGoing> going = TPointEvaluations::going(which);
    if (!going)
        return false;
    if (pointItself)
        going->points = 0;
    const QString text = TPointEvaluations::goingText(*going);
    line = text.isEmpty() ? QString() : QLatin1Char('\n') + text;
    return true;
}

// The question's line naming the rows counted; false after a database
// error (its box shown).
bool countedLine(const std::optional<Going>& going, QString& line)
{
    if (!going)
        return false;
    const QString text = DeleteCounts::text(*going);
    line = text.isEmpty() ? QString() : QLatin1Char('\n') + text;
    return true;
}

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The caption of a label of the window (a field of another page too); the
// fallback when the window holds no such label.
QString windowCaption(const QWidget* page, const char* name, const char* fallback)
{
    const QWidget* top = page->window() ? page->window() : page;
    const QLabel* l = top->findChild<QLabel*>(QLatin1String(name));
    const QString text = l ? l->text().trimmed() : QString();
    return text.isEmpty() ? QString::fromUtf8(fallback) : text;
}

// "Caption "value"" for each value that is not empty, joined by ", ".
QString namedFields(std::initializer_list<std::pair<QString, QString>> fields)
{
    QStringList parts;
    for (const auto& [caption, value] : fields)
        if (!value.trimmed().isEmpty())
            parts << caption + QLatin1Char(' ') + quoted(value.simplified());
    return parts.join(QStringLiteral(", "));
}

// A sample as the samples page shows it: its number and measuring point.
QString sampleFields(const QWidget* page, const TSampleData& row)
{
    return namedFields({{windowCaption(page, "L_3012", "Sample number"), row.mST_3012_ORGSAMPNO},
                        {windowCaption(page, "L_3007", "Measuring point"), row.mST_3007_MP_NAME}});
}

// An activity's stored start and stop as its date and time boxes show them.
QString stampFields(const QWidget* page, const QString& start, const QString& stop)
{
    QStringList parts;
    for (const auto& [label, fallback, value] :
         {std::tuple{"L_5025", "Start", start}, {"L_5026", "Stop", stop}})
        if (!value.trimmed().isEmpty())
            parts << windowCaption(page, label, fallback) + QLatin1Char(' ') + value.trimmed();
    return parts.join(QStringLiteral(", "));
}

// An activity as the activities page shows it: its description and times.
QString activityFields(const QWidget* page, const TActivityData& a)
{
    const QString description = namedFields({{windowCaption(page, "L_5040", "Description"),
                                              shortRecordName(a.mST_5040_AC_TEXT)}});
    const QString times = stampFields(page, a.mST_5025_AC_TIME_START, a.mST_5026_AC_TIME_STOP);
    return description.isEmpty() ? times : times.isEmpty() ? description : description + QStringLiteral(", ") + times;
}

} // namespace

// ---- Series ----

namespace {

// The series id the page shows: the opened number, else the prefix and the
// running number; empty when none can be formed.
QString seriesIdOf(const QWidget* page)
{
    QString id = editText(page, "XE_messserie");
    if (id.isEmpty() && !editText(page, "XE_0001").isEmpty()) {
        bool okPrefix = false, okRun = false;
        const qlonglong prefix = editText(page, "E_year_institute").toLongLong(&okPrefix);
        const qlonglong run = editText(page, "XE_0001").toLongLong(&okRun);
        if (!okPrefix || !okRun)
            throw std::runtime_error("The series number is not a number.");
        const qlonglong value = prefix * 100 + run;
        if (value > std::numeric_limits<qint32>::max() || value < std::numeric_limits<qint32>::min())
            throw std::runtime_error("The series number is too large.");
        id = QString::number(value);
    }
    return id;
}

} // namespace

bool SeriesPage::showsOpenSeries() const
{
    const QString id = seriesIdOf(this);
    return !id.isEmpty() && !series().messserieNr.isEmpty() && id == midText(series());
}

void SeriesPage::deleteRecord(QObject*)
{
    TSeriesState& s = series();
    // Only the series open in the window is deleted, never a number that
    // was merely typed.
    if (!showsOpenSeries()) {
        notice(message(14));
        return;
    }
    const QString id = midText(s);
    QString going;
    if (!countedLine(DeleteCounts::ofSeries(midNumber(s)), going) ||
        !warningQuestion(captionOf(this, "L_messserie") + QLatin1Char(' ') + id + QLatin1Char(' ') + message(25) +
                         going))
        return;
    bool stored = true;
    if (!inOneTransaction([&](WriteScope& scope) { stored = deleteSeries(scope, idValue(id), s.institut); },
                          WriteScope::Writes::Header))
        return;
    if (!stored) {
        notice(message(14));
        return;
    }
    services().reset_trees();
    services().initialisiere_0000();
    s.messserieNr.clear();
    s.status = QLatin1Char('N');
    s.resetPremises();
    s.resetLocations();
    s.resetSamples();
    s.resetPoints();
    s.resetRmm();
    s.resetActivities();
    s.resetWorkers();
    s.resetWorkerTimes();
    s.resetMaterials();
    s.resetUsedMaterials();
    s.resetFiles();
    s.resetAnalysis();
    // The new-series state of a fresh start: prefix and running number.
    newRecord(this);
}

// ---- Premises ----

void PremisesPage::deleteRecord(QObject*)
{
    TSeriesState& s = series();
    const QString premise = editText(this, "XE_1002");
    if (premise.isEmpty()) {
        notice(message(14));
        return;
    }
    // The premise by its number and its name, as the page shows them.
    QString name = captionOf(this, "L_1002") + QLatin1Char(' ') + premise;
    if (const QString title = editText(this, "XE_1104"); !title.isEmpty())
        name += QLatin1Char(' ') + quoted(title);
    QString going;
    if (!countedLine(DeleteCounts::ofPremise(midNumber(s)), going) ||
        !warningQuestion(name + QLatin1Char(' ') + message(25) + going))
        return;
    if (QLabel* l = labelOf(this, "L_Betrieb_lfd"); l && l->text().trimmed() == QLatin1String("0"))
        l->setText(QStringLiteral("1"));
    const QString mid = midText(s);
    const bool done = inOneTransaction([&](WriteScope& scope) {
        const int m = midNumber(s);
        TRMMClassesData::delete_RMM(scope, m, 0, 0, 0);
        TRMMData::delete_RMMData(scope, m, 0, 0, 0);
        need(s.worker->deleteworker(scope, mid, QString(), QString()));
        // The periods of the workers go with them.
        Tworker_timeData::deleteworker_time(scope, mid, QString());
        TFileListData::deleteFilesAt(scope, mid, QStringLiteral("L"));
        need(s.location->deleteLocation(scope, mid, QString(), QString()));
        TMeasurement::deletePremise(scope, mid, QString());
    });
    if (!done)
        return;
    // Locations, measures and workers went with the premise.
    services().load_measurement();
    load();
    services().showPremise(QString());
}

// ---- Locations ----

void LocationsPage::deleteRecord(QObject*)
{
    TSeriesState& s = series();
    const int n = shownNumber(this, "L_2000_lfdNr");
    if (nothingShown(n) || s.liste_locations.empty())
        return;
    const bool stored = s.indexlocation >= 1 && s.indexlocation <= int(s.liste_locations.size());
    // The location by its name, as the page shows it.
    const QString typed = editText(this, "XE_2005");
    const QString name = captionOf(this, "L_2005").trimmed() + QLatin1Char(' ') +
                         (typed.isEmpty() ? QStringLiteral("without a name") : quoted(typed));
    QString going;
    if (stored && !countedLine(DeleteCounts::ofLocation(midNumber(s),
                                                        int(idValue(s.liste_locations[s.indexlocation - 1]->mST_2003_LID))),
                               going))
        return;
    if (!warningQuestion(name + QLatin1Char(' ') + message(25) + going))
        return;
    if (!stored)
        return;   // a new location, not stored yet
    const TLocationData& row = *s.liste_locations[s.indexlocation - 1];
    const QString mid = midText(s);
    const QString lid = row.mST_2003_LID.trimmed();
    const QString pid = row.mST_2002_PID.trimmed();
    const bool done = inOneTransaction([&](WriteScope& scope) {
        const int m = midNumber(s);
        const int l = int(idValue(lid));
        TRMMClassesData::delete_RMM(scope, m, l, 0, 0);
        TRMMData::delete_RMMData(scope, m, l, 0, 0);
        need(s.location->deleteLocation(scope, mid, pid, lid));
        // Its documents and pictures are marked with its id.
        TFileListData::deleteMarkedFiles(scope, mid, QStringLiteral("LB"), lid);
        TFileListData::deleteMarkedFiles(scope, mid, QStringLiteral("LG"), lid);
    });
    if (!done)
        return;
    s.activityRelation->deleteChilds(*services().activityTree().model(), QStringLiteral("4000"), n);
    services().load_measurement();
    load();
}

// ---- Samples ----

void SamplesPage::deleteRecord(QObject*)
{
    TSeriesState& s = series();
    const int n = shownNumber(this, "L_3003_lfdnr");
    const int count = int(s.liste_Samples.size());
    if (n > count) {
        // A new record not stored yet: dropped after the question a stored one gets.
        if (question(message(27) + QString::number(n) + QLatin1Char('?')))
            load();
        return;
    }
    if (nothingShown(n) || count == 0)
        return;
    const TSampleData& row = *s.liste_Samples[n - 1];
    // The sample by its number and measuring point, as the page shows them.
    const QString fields = sampleFields(this, row);
    const QString name = fields.isEmpty() ? message(27) + QString::number(row.mLfdnr) + QLatin1Char('?')
                                          : QStringLiteral("Delete the sample (%1)?").arg(fields);
    QString going;
    if (!countedLine(DeleteCounts::ofSample(row.mST_3001_MID, row.mST_3003_SID), going) || !question(name + going))
        return;
    const QString mid = midText(s);
    const int rowMid = row.mST_3001_MID;
    const QString sid = QString::number(row.mST_3003_SID);
    // The import question comes first. Its readings belong to the sample, so
    // keeping them keeps the sample too: both questions say so, and a kept
    // sample is named afterwards.
    SampleImport import = SampleImport::find(mid, sid);
    if (import.found() &&
        meldung(message(41) + import.name() +
                    QStringLiteral("\nKeep keeps the sample as well: its readings are deleted only with it."),
                2, 919, 920, 3) != 1) {
        notice(QStringLiteral("Nothing was deleted: sample no. %1 stays with its raw-data import %2.")
                   .arg(row.mLfdnr)
                   .arg(import.name()));
        return;
    }
    const bool done = inOneTransaction([&](WriteScope& scope) {
        need(TSampleData::delete_Sample(scope, rowMid, int(idValue(sid))));
        // What hangs on the sample by its id goes with it.
        TTem::delete_Tem(scope, mid, sid);
        TFileListData::deleteMarkedFiles(scope, mid, QStringLiteral("SG"), sid);
        import.remove(scope);
    });
    if (!done)
        return;
    s.activityRelation->deleteChilds(*services().activityTree().model(), QStringLiteral("3100"), n);
    if (import.found())
        services().importOfSampleDeleted(sid);
    s.liste_Samples.erase(s.liste_Samples.begin() + (n - 1));
    services().load_measurement();
    load();
}

// ---- Sample points ----

void SamplePointsPage::deleteRecord(QObject*)
{
    TSeriesState& s = series();
    const int n = shownNumber(this, "L_3102_lfdnr");
    const int count = int(s.liste_Points.size());
    if (n > count) {
        // A new record not stored yet: dropped after the question a stored one gets.
        if (question(message(28) + QString::number(n) + QLatin1Char('?')))
            load();
        return;
    }
    if (nothingShown(n) || count == 0)
        return;
    const TPoints& row = *s.liste_Points[n - 1];
    const int mid = row.mST_3101_MID, sid = row.mST_3103_SID, rid = row.mST_3104_AID_LINK_RID;
    // The point by its activity, sample and measuring point, as the page shows them.
    QString sampleText;
    for (const auto& sample : s.liste_Samples)
        if (sample->mST_3003_SID == sid)
            sampleText = sample->mST_3012_ORGSAMPNO.trimmed().isEmpty() ? QString::number(sample->mLfdnr)
                                                                        : sample->mST_3012_ORGSAMPNO;
    const TActivityData* act = TActivityData::findbyaid(row.mST_3105_AID, s.liste_activity);
    const QString fields =
        namedFields({{captionOf(this, "L_Activity_3100").trimmed(),
                      act ? act->mActivityconnection : QString()},
                     {captionOf(this, "L_3103").trimmed(), sampleText},
                     {captionOf(this, "L_3102").trimmed(), editText(this, "E_3102")}});
    const QString name = fields.isEmpty() ? message(28) + QString::number(row.mLfdNr) + QLatin1Char('?')
                                          : QStringLiteral("Delete the sample point (%1)?").arg(fields);
    QString going;
    if (!goingLine({mid, sid, rid, 0}, going, true) || !question(name + going))
        return;
    if (!inOneTransaction([&](WriteScope& scope) { need(TPoints::delete_Point(scope, mid, sid, rid)); }))
        return;
    clear_3100();
    const TreeNode* nav = services().selectedNode();
    ActivityLabels::unlink(*s.activityRelation, *services().activityTree().model(),
                           shownNumber(this, "L_LFDNR_FirstOrder_3100"), n, nav ? nav->firstLine() : QString(),
                           QStringLiteral("3100"));
    s.liste_Points.erase(s.liste_Points.begin() + (n - 1));
    for (int i = 0; i < int(s.liste_Points.size()); ++i)
        s.liste_Points[i]->mLfdNr = i + 1;

    const int left = int(s.liste_Points.size());
    if (left == 0) {
        if (auto* grid = findChild<TAlignStringGrid*>(QStringLiteral("ASG_3100")))
            emptyGrid(grid);
        showNoPoint();
        return;
    }
    showPoint(n <= left ? n : n - 1);
}

// ---- Risk-management measures ----

void RmmPage::deleteRecord(QObject*)
{
    TSeriesState& s = series();
    const int n = shownNumber(this, "L_4004_LfdNr");
    if (nothingShown(n) || s.liste_RMMObject.empty())
        return;
    const bool listed = n <= int(s.liste_RMMObject.size());
    QString going;
    if (listed && !countedLine(DeleteCounts::ofMeasure(midNumber(s), s.liste_RMMObject[n - 1]->mST_4003_LID,
                                                       s.liste_RMMObject[n - 1]->mST_4004_LCID),
                               going))
        return;
    // The question names the measure as the activity tree does.
    if (!warningQuestion((listed ? measureName(*s.liste_RMMObject[n - 1]) : QString::number(n)) + QLatin1Char(' ') +
                         message(25) + going))
        return;
    if (!listed)
        return;
    const TRMMData& row = *s.liste_RMMObject[n - 1];
    const int mid = midNumber(s), lid = row.mST_4003_LID, lcid = row.mST_4004_LCID;
    const auto relations = T_5400::load_RMMRelation(mid, lid, lcid);
    const int aid = relations && !relations->empty() ? relations->front()->mST_5405_AID : 0;
    // The measure goes with its local controls and every activity link.
    if (!inOneTransaction([&](WriteScope& scope) { TRMMData::delete_RMMData(scope, mid, lid, lcid, aid); }))
        return;
    // The location's measures leave the activity tree; the window puts back
    // those that stay, under their new numbers.
    s.activityRelation->deleteChilds(*services().activityTree().model(), QStringLiteral("4000"),
                                     labelNumber(L_LFDNR_FirstOrder_4000));
    load();
}

// ---- Activities and their secondary sources ----

void ActivitiesPage::deleteRecord(QObject*)
{
    TSeriesState& s = series();
    if (!isSourcesPage()) {
        const int n = shownNumber(this, "L_5005_lfdnr");
        const int count = int(s.liste_activity.size());
        if (n > count) {
            // A new record not stored yet: dropped after the question a stored one gets.
            if (question(message(23) + QString::number(n) + QLatin1Char('?')))
                load();
            return;
        }
        if (nothingShown(n) || count == 0)
            return;
        const TActivityData& row = *s.liste_activity[n - 1];
        const int mid = row.mST_5001_MEASUREID, aid = row.mST_5005_AID;
        QString going;
        if (aid != 0 && !countedLine(DeleteCounts::ofActivity(mid, aid), going))
            return;
        // The activity by its description and times, as the page shows them.
        const QString fields = activityFields(this, row);
        const QString name = fields.isEmpty() ? message(23) + QString::number(row.mlfdNr) + QLatin1Char('?')
                                              : QStringLiteral("Delete the activity (%1)?").arg(fields);
        if (!question(name + going))
            return;
        const bool done = inOneTransaction([&](WriteScope& scope) {
            TActivityRelations::loescheallechildVerbindungen(scope, mid, aid);
            need(TActivityData::delete_activity(scope, mid, aid));
            need(TSecondsource::delete_secondsource(scope, mid, aid, -1));
        });
        if (!done)
            return;
        services().load_measurement();
        services().openNavigationNode(TTreeMaker::kActivities);
        return;
    }

    // The sources of the activity shown above them.
    const int n = shownNumber(this, "L_5106_lfdnr");
    if (nothingShown(n))
        return;
    const int parent = shownNumber(this, "L_LFDNR_FirstOrder_5100");
    if (parent < 1 || parent > int(s.liste_activity.size()))
        return;
    TSecondsourceList& sources = s.liste_activity[parent - 1]->mSecondsource;
    if (sources.empty() || n > int(sources.size()))
        return;
    const TSecondsource& row = *sources[n - 1];
    // The source by its number and type, of the activity shown above it.
    const QString type = codes5161.textOfCode(QString::number(row.mST_5161_SECSOURCE_TYPE));
    const QString fields = namedFields({{captionOf(this, "L_5161").trimmed(), type}});
    const QString activity = activityFields(this, *s.liste_activity[parent - 1]);
    QString name = message(22) + QString::number(row.mLfdnr);
    if (!fields.isEmpty())
        name += QStringLiteral(" (") + fields + QLatin1Char(')');
    if (!activity.isEmpty())
        name += QStringLiteral(" of the activity (") + activity + QLatin1Char(')');
    if (!question(name + QLatin1Char('?')))
        return;
    const int mid = row.mST_5101_MID, aid = row.mST_5105_AID, no = row.mST_5106_SEC_NO;
    // The lists were saved before the question: unless that left something
    // unwritten, they hold what is stored, the deleted source too.
    const bool wasStored = s.stored.unchanged(&s.liste_activity, TActivityData::savedImage(s.liste_activity));
    // The others close the gap, numbered as the grid shows them.
    std::vector<int> others;
    for (int i = 0; i < int(sources.size()); ++i)
        if (i != n - 1)
            others.push_back(sources[i]->mST_5106_SEC_NO);
    if (!inOneTransaction([&](WriteScope& scope) {
            need(TSecondsource::delete_secondsource(scope, mid, aid, no));
            need(TSecondsource::renumber(scope, mid, aid, others));
        }))
        return;
    sources.erase(sources.begin() + (n - 1));
    for (int i = 0; i < int(sources.size()); ++i) {
        sources[i]->mLfdnr = i + 1;
        sources[i]->mST_5106_SEC_NO = i + 1;
    }
    // Stored as they are now: the next save has nothing to write back.
    if (wasStored) {
        s.stored.keep(&s.liste_activity, TActivityData::savedImage(s.liste_activity));
        sourceCycle.markStored();
    }
    const int left = int(sources.size());
    if (left == 0) {
        // An empty form, shown as no source: nothing a save could write.
        sourceCycle.setNumber(0);
        if (ASG_5100)
            emptyGrid(ASG_5100);
        clear_5100();
        sourceCycle.markBlank();
        return;
    }
    const int shown = n <= left ? n : n - 1;
    zeige_5100(sources[shown - 1].get());
}

// ---- Worker exposure times ----

void WorkerTimesPage::deleteRecord(QObject*)
{
    TSeriesState& s = series();
    const int n = shownNumber(this, "L_5800_lfdnr");
    if (nothingShown(n) || s.liste_worker_times.empty())
        return;
    // The period by its activity and times, of the worker the page shows.
    QString name;
    if (const auto* activity = findChild<QComboBox*>(QStringLiteral("CB_Activity_5800")); activity &&
        !activity->currentText().trimmed().isEmpty())
        name = captionOf(this, "L_Activity_5800").trimmed() + QLatin1Char(' ') + quoted(activity->currentText().trimmed());
    if (n <= int(s.liste_worker_times.size())) {
        const Tworker_timeData& t = *s.liste_worker_times[n - 1];
        for (auto [label, value] : {std::pair{"L_5820", t.mST_5820_WORK_BEGIN}, {"L_5821", t.mST_5821_WORK_END}})
            if (!value.trimmed().isEmpty())
                name += (name.isEmpty() ? QString() : QStringLiteral(", ")) + captionOf(this, label).trimmed() +
                        QLatin1Char(' ') + value.trimmed();
    }
    if (name.isEmpty())
        name = captionOf(this, "L_5800_ID_Text") + QLatin1Char(' ') + QString::number(n);
    if (const QString worker = captionOf(this, "l_worker_bez").trimmed(); !worker.isEmpty())
        name = captionOf(this, "L_5808_bez").trimmed() + QLatin1Char(' ') + quoted(worker) + QStringLiteral(": ") + name;
    if (!warningQuestion(name + QLatin1Char(' ') + message(25)))
        return;
    if (n > int(s.liste_worker_times.size()))
        return;
    const Tworker_timeData& row = *s.liste_worker_times[n - 1];
    const QString mid = midText(s);
    const QString wid = row.mST_5808_WID.trimmed();
    const QString rid = row.mST_5809_RID.trimmed();
    // This period alone: the worker's other periods of the same activity stay.
    if (!inOneTransaction([&](WriteScope& scope) { Tworker_timeData::deleteworker_period(scope, mid, wid, rid); }))
        return;
    const int worker = shownNumber(this, "L_Worker_LfdNr");
    ActivityLabels::unlink(*s.activityRelation, *services().activityTree().model(), worker, n, caption(),
                           QStringLiteral("5800"));
    // The worker shown again as its loader shows it: without a period left
    // the form holds nothing pending, so the page can be left without a word.
    load_5800(worker);
}

// ---- Workers ----

void WorkersPage::deleteRecord(QObject*)
{
    TSeriesState& s = series();
    const int n = shownNumber(this, "L_8000_LfdNr");
    if (nothingShown(n) || s.liste_workers.empty())
        return;
    const int count = int(s.liste_workers.size());
    const QString mid = midText(s);
    QString going;
    if (n <= count && !countedLine(DeleteCounts::ofWorker(midNumber(s), int(idValue(s.liste_workers[n - 1]->mST_8008_WID))),
                                   going))
        return;
    // The question names the worker by number and job name, as the page
    // shows them.
    const QString number = n <= count ? s.liste_workers[n - 1]->mST_8020_WNO.trimmed() : editText(this, "XE_8020");
    const QString job = n <= count ? s.liste_workers[n - 1]->mST_8021_JOBNAME.trimmed() : editText(this, "XE_8021");
    QString name;
    if (!number.isEmpty())
        name = captionOf(this, "L_8020").trimmed() + QLatin1Char(' ') + number;
    if (!job.isEmpty())
        name += name.isEmpty() ? captionOf(this, "L_8021").trimmed() + QLatin1Char(' ') + quoted(job)
                               : QStringLiteral(" (") + job + QLatin1Char(')');
    if (name.isEmpty())
        name = QStringLiteral("The worker without number and job name");
    if (!warningQuestion(name + QLatin1Char(' ') + message(25) + going))
        return;
    if (n > count)
        return;
    const QString wid = s.liste_workers[n - 1]->mST_8008_WID.trimmed();
    const bool done = inOneTransaction([&](WriteScope& scope) {
        need(s.worker->deleteworker(scope, mid, wid, QString()));
        Tworker_timeData::deleteworker_time(scope, mid, wid);
    });
    if (!done)
        return;
    s.activityRelation->deleteChilds(*services().activityTree().model(), QStringLiteral("5800"), n);
    services().load_measurement();
    load();
}

// ---- Materials ----

void MaterialsPage::deleteRecord(QObject*)
{
    TSeriesState& s = series();
    const int n = shownNumber(this, "L_7002_Lfdnr");
    if (nothingShown(n) || s.liste_Materials.empty() || n > int(s.liste_Materials.size()))
        return;
    const TMaterialsData& shown = *s.liste_Materials[n - 1];
    QString going;
    if (!countedLine(DeleteCounts::ofMaterial(shown.mST_7001_MID, shown.mST_7007_PRODUCTID, shown.mST_7011_INGREDIENT != 0),
                     going))
        return;
    const QString productName = shown.mST_7016_PRODNAME.trimmed();
    if (!warningQuestion(message(37) + QString::number(n) +
                         (productName.isEmpty() ? QString() : QLatin1Char(' ') + quoted(productName)) +
                         QLatin1Char('?') + going))
        return;
    const TMaterialsData& row = shown;
    const int mid = row.mST_7001_MID, ingredient = row.mST_7011_INGREDIENT;
    const qint64 product = row.mST_7007_PRODUCTID;
    const bool done = inOneTransaction([&](WriteScope& scope) {
        TMaterialsData::deletematerials(scope, mid, ingredient, product);
        TUsedMaterialData::delete_Material(scope, product, mid);
    });
    if (!done)
        return;
    services().load_measurement();
    services().navigationTree().model()->clearSelection();
    services().openNavigationNode(TTreeMaker::kMaterials);
}

// ---- Used materials ----

void UsedMaterialsPage::deleteRecord(QObject*)
{
    TSeriesState& s = series();
    const int n = shownNumber(this, "L_5300_lfdnr");
    const int count = int(s.liste_usedmaterialgroup.size());
    if (n > count) {
        // A new record not stored yet: dropped after the question a stored one gets.
        if (warningQuestion(message(32) + QString::number(n) + QLatin1Char('?')))
            load();
        return;
    }
    if (nothingShown(n) || count == 0)
        return;
    const TUsedMaterialList& group = *s.liste_usedmaterialgroup[n - 1];
    // The group by its activity and the number of its lines, as the page shows them.
    QString activity = editText(this, "E_Activity_5300");
    if (activity.isEmpty() && !group.empty())
        if (const TActivityData* a = TActivityData::findbyaid(group.front()->mST_5305_AID, s.liste_activity))
            activity = a->mActivityconnection;
    const QString name = activity.isEmpty() ? message(32) + QString::number(n) + QLatin1Char('?')
                                            : QStringLiteral("Delete the used materials of the activity %1?")
                                                  .arg(quoted(activity));
    if (!warningQuestion(name + QLatin1Char('\n') +
                         DeleteCounts::text({{QStringLiteral("used materials"), qint64(group.size())}})))
        return;
    if (group.empty())
        return;
    const int mid = group.front()->mST_5301_MID, aid = group.front()->mST_5305_AID;
    if (!inOneTransaction([&](WriteScope& scope) { TUsedMaterialData::delete_usedmaterial(scope, mid, aid); }))
        return;
    ActivityLabels::unlink(*s.activityRelation, *services().activityTree().model(), 0, n, navigationCaption(),
                           QStringLiteral("5300"));
    load();
}

// ---- Analysis values ----

void AnalysisPage::deleteRecord(QObject*)
{
    TSeriesState& s = series();
    if (s.liste_TEM.empty()) {
        notice(message(14));
        return;
    }
    const int sample = shownNumber(this, "L_LFDNR_FirstOrder_9000");
    if (sample < 1 || sample > int(s.liste_Samples.size()))
        return;
    const TSampleData& row = *s.liste_Samples[sample - 1];
    const QString mid = midText(s);
    const QString sid = QString::number(row.mST_3003_SID);
    // Every value of the sample goes: the question says so, with their number.
    const std::optional<qint64> values = DeleteCounts::analysisValuesOf(midNumber(s), row.mST_3003_SID);
    if (!values)
        return;
    const QString which = *values == 1 ? QStringLiteral("the only analysis value")
                                       : QStringLiteral("all %1 analysis values").arg(*values);
    if (!warningQuestion(QStringLiteral("Delete %1 of the sample (%2)? The sample itself stays.")
                             .arg(which, sampleName(row))))
        return;
    if (!inOneTransaction([&](WriteScope& scope) { TTem::delete_Tem(scope, mid, sid); }))
        return;
    s.liste_TEM.clear();
    // The panels go with the rows: a later commit would write them back.
    showSampleAfresh();
}

QString AnalysisPage::sampleName(const TSampleData& row) const
{
    const QString fields = sampleFields(this, row);
    return fields.isEmpty() ? QLatin1Char('[') + QString::number(row.mLfdnr) + QLatin1Char(']') : fields;
}

bool AnalysisPage::confirmValueDelete(int n)
{
    const TSampleData* sample = shownSample();
    TVid_Panel* item = vid_ ? vid_->itemOf(n) : nullptr;
    if (!sample || !item || !item->mPanel)
        return false;
    const int others = int(vid_->mListe_Panel.size()) - 1;
    const QString title = item->mPanel->L_Value->text().simplified();
    return warningQuestion(
        QStringLiteral("Delete the analysis value %1%2 of the sample (%3)?\nOnly this value goes; %4.")
            .arg(item->mPanel->L_lfdnr_9000_VID->text(), title.isEmpty() ? QString() : QLatin1Char(' ') + quoted(title),
                 sampleName(*sample),
                 others == 0 ? QStringLiteral("the sample has no other value")
                             : QStringLiteral("the other values of the sample stay: %1").arg(others)));
}

} // namespace kelpo
