// The timeline's hand-over commands: Calculate (evaluation rows and the R
// script), Export (chart picture and value list) and the protocol start.
#include "timeseries/F_Timeline.h"

#include "core/DbErrors.h"
#include "core/F_Startseite.h"
#include "core/NDM.h"
#include "core/Uebersetzer.h"
#include "platform/FbError.h"
#include "platform/HostInfo.h"
#include "platform/IniFile.h"
#include "platform/Messenger.h"
#include "platform/Process.h"
#include "timeseries/TimelineExport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QStandardPaths>

const QString TF_Timeline::kRunner = QStringLiteral("Rscript");

namespace {

void processPendingTwice()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// The script runner: the setting RScript of section KELPO, else R's own
// runner on the search path. Empty when it cannot be found.
QString scriptRunner(const QString& programFolder)
{
    const kelpo::IniFile ini(programFolder + QStringLiteral("/kelpo.ini"));
    // SystemVersion chose between two Windows builds of R; one runner serves both here.
    (void)ini.readString(QStringLiteral("KELPO"), QStringLiteral("SystemVersion"));
    QString runner = ini.readString(QStringLiteral("KELPO"), QStringLiteral("RScript")).trimmed();
    if (runner.isEmpty())
        runner = TF_Timeline::kRunner;
    if (runner.contains(QLatin1Char('/')))
        return runner;
    return QStandardPaths::findExecutable(runner);
}

} // namespace

void TF_Timeline::bbtn_calculateClick()
{
    if (runnerRunning_) {
        kelpo::Messenger::instance().information(QStringLiteral("Rscript.exe - application is already running"));
        return;
    }
    if (!ensureConnected())
        return;
    if (!messwerteberech)
        messwerteberech = std::make_unique<TMesswerteBerech>();
    const QString evaluation = QString::number(messwerteberech->anzahl_Auswertungen(messserienr) + 1);
    TMesswerteBerechList rows;
    int rid = 0;
    for (int p = 0; p < int(shownLines().size()); ++p) {
        const TSampleLink* link = linkOfLine(p);
        if (!link)
            continue;
        const TPoints& point = link->point;
        const auto readings =
            TMesswert::getlisteXY(point.mST_3125_AC_TIMESTART, point.mST_3126_AC_TIMESTOP, link->sid, link->mid);
        for (const auto& m : *readings) {
            auto r = std::make_unique<TMesswerteBerech>();
            r->mST_15001_MID = messserienr;
            r->mST_15002_EVALUATION = evaluation;
            r->mST_15003_RID = QString::number(rid++);
            r->mST_15005_AID_LINK_RID = QString::number(point.mST_3104_AID_LINK_RID);
            r->mST_15006_AID = QString::number(point.mST_3105_AID);
            r->mST_15009_DATE = m->mST_11115_DATE;
            r->mST_15010_TIME = m->mST_11116_TIME;
            r->mST_15020_PCLASS = m->mST_11120_PCLASS;
            r->mST_15030_CAPTION = m->mST_11130_CAPTION;
            r->mST_15031_CAPGROUP = m->mST_11131_CAPGROUP;
            r->mST_15040_P_SIZE = m->mST_11140_P_SIZE;
            r->mST_15041_P_SIZE_UNIT = m->mST_11141_P_SIZE_UNIT;
            r->mST_15050_VALUE = m->mST_11150_VALUE;
            r->mST_15051_VALUE_UNIT = m->mST_11151_VALUE_UNIT;
            r->mST_15061_DN_FACTOR = m->mST_11061_DN_FACTOR;
            rows.push_back(std::move(r));
        }
    }
    messwerteberech->save_Messdaten(rows, messserienr);
    rows.clear();

    // The script works on the database: no connection of ours meanwhile,
    // and none of the window's commands that would need one.
    runnerRunning_ = true;
    setDatabaseCommandsEnabled(false);
    NDM->disconnect();
    processPendingTwice();
    const QString folder = kelpo::programFolder();
    const QString runner = scriptRunner(folder);
    int code = -1;
    if (!runner.isEmpty())
        code = kelpo::startProgramAndWait(
            runner,
            {QStringLiteral("--vanilla"), folder + QStringLiteral("/Script/auslese.R"), QStringLiteral("130020001"),
             QStringLiteral("2")},
            folder, [] { QCoreApplication::processEvents(); });
    runnerRunning_ = false;
    setDatabaseCommandsEnabled(true);
    if (code != 0) {
        const QString name = runner.isEmpty() ? kRunner : runner;
        kelpo::Messenger::instance().information(
            code == -1 ? QStringLiteral("%1 could not be started or did not end normally (exit code -1).").arg(name)
                       : QStringLiteral("%1 ended with exit code %2.").arg(name).arg(code));
    }
    try {
        NDM->connect();
    } catch (const fb::Error& e) {
        // Shown now; the next command connects first.
        kelpo::showDatabaseError(e.message());
    }
    processPendingTwice();
}

void TF_Timeline::B_ExportClick()
{
    if (liste_werte.empty())
        return;
    const TWerte& first = *liste_werte.front();
    const QString folder = kelpo::programFolder() + QStringLiteral("/export/") + messserienr;
    if (!QDir().mkpath(folder)) {
        kelpo::Messenger::instance().error(QStringLiteral("Cannot create the folder ") + folder);
        return;
    }
    const QString picture = folder + QLatin1Char('/') + kelpo::chartFileName(first);
    QImage image = Chart2->renderImage(QSize(1024, 850)).convertToFormat(QImage::Format_RGB32);
    // No resolution in the file.
    image.setDotsPerMeterX(0);
    image.setDotsPerMeterY(0);
    QImageWriter writer(picture, "jpeg");
    writer.setQuality(95);
    writer.setOptimizedWrite(true);
    if (!writer.write(image)) {
        kelpo::Messenger::instance().error(QStringLiteral("Cannot write the file ") + picture + QStringLiteral(": ") +
                                           writer.errorString());
        return;
    }
    const QString list = folder + QLatin1Char('/') + kelpo::valueListFileName(first);
    QFile f(list);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(kelpo::valueListCsv(liste_werte)) < 0 ||
        !f.flush()) {
        kelpo::Messenger::instance().error(QStringLiteral("Cannot write the file ") + list + QStringLiteral(": ") +
                                           f.errorString());
    }
}

void TF_Timeline::startProtocol()
{
    if (kelpo::isProgramRunning(TF_Startseite::kProto)) {
        kelpo::Messenger::instance().information(QStringLiteral("Kelpo-Protocol - application is already running"));
        return;
    }
    if (kelpo::isProgramRunning(TF_Startseite::kClient))
        return;
    const QString folder = kelpo::programFolder();
    kelpo::startProgram(folder + QLatin1Char('/') + TF_Startseite::kProto,
                        {QString::number(sprache_geladen), loginname, messserienr, QStringLiteral("Close")},
                        folder + QLatin1Char('/'));
}
