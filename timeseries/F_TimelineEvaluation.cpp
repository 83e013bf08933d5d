// The timeline's hand-over commands: Calculate (evaluation rows and the R
// script), Export (chart picture and value list) and the protocol start.
#include "timeseries/F_Timeline.h"

#include "controls/DatabaseHandOver.h"

#include "core/DbErrors.h"
#include "core/ProgramFiles.h"
#include "core/UserData.h"
#include "core/NDM.h"
#include "core/Uebersetzer.h"
#include "platform/FbError.h"
#include "platform/HostInfo.h"
#include "platform/IniFile.h"
#include "platform/Messenger.h"
#include "platform/Process.h"
#include "timeseries/TimelineExport.h"
#include "timeseries/TimelineWidgets.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QStandardPaths>
#include <QStatusBar>

#include <climits>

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

    // Copying the readings may take a while: Cancel stores nothing and runs
    // no script.
    TMesswerteBerechList rows;
    bool cancelled = false;
    {
        kelpo::TStepProgress progress(this, QStringLiteral("PD_calculate"), QString(), true);
        progress.setMaximum(int(shownLines().size()));
        int rid = 0;
        for (int p = 0; p < int(shownLines().size()) && !cancelled; ++p) {
            const TSampleLink* link = linkOfLine(p);
            if (!link)
                continue;
            const TPoints& point = link->point;
            const QString reading = QStringLiteral("Reading sample link %1 of %2 for evaluation %3")
                                        .arg(p + 1)
                                        .arg(shownLines().size())
                                        .arg(evaluation);
            progress.setLabel(reading);
            if (!progress.step(p)) {
                cancelled = true;
                break;
            }
            const auto readings = TMesswert::getlisteXY(
                point.mST_3125_AC_TIMESTART, point.mST_3126_AC_TIMESTOP, link->sid, link->mid,
                [&](qsizetype read) {
                    progress.setLabel(reading + QStringLiteral("\n%L1 readings").arg(read));
                    return progress.step();
                },
                &cancelled);
            rows.reserve(rows.size() + std::size_t(readings.size()));
            for (qsizetype i = 0; i < readings.size(); ++i) {
                const TMesswert m = readings.row(i);
                auto r = std::make_unique<TMesswerteBerech>();
                r->mST_15001_MID = messserienr;
                r->mST_15002_EVALUATION = evaluation;
                r->mST_15003_RID = QString::number(rid++);
                r->mST_15005_AID_LINK_RID = QString::number(point.mST_3104_AID_LINK_RID);
                r->mST_15006_AID = QString::number(point.mST_3105_AID);
                r->mST_15009_DATE = m.mST_11115_DATE;
                r->mST_15010_TIME = m.mST_11116_TIME;
                r->mST_15020_PCLASS = m.mST_11120_PCLASS;
                r->mST_15030_CAPTION = m.mST_11130_CAPTION;
                r->mST_15031_CAPGROUP = m.mST_11131_CAPGROUP;
                r->mST_15040_P_SIZE = m.mST_11140_P_SIZE;
                r->mST_15041_P_SIZE_UNIT = m.mST_11141_P_SIZE_UNIT;
                r->mST_15050_VALUE = m.mST_11150_VALUE;
                r->mST_15051_VALUE_UNIT = m.mST_11151_VALUE_UNIT;
                r->mST_15061_DN_FACTOR = m.mST_11061_DN_FACTOR;
                rows.push_back(std::move(r));
            }
        }
        if (!cancelled) {
            const QString storing = QStringLiteral("Storing evaluation %1: %L2 readings").arg(evaluation).arg(rows.size());
            progress.setLabel(storing);
            progress.setMaximum(int(std::min<std::size_t>(rows.size(), INT_MAX)));
            const bool stored = messwerteberech->save_Messdaten(rows, messserienr, [&](qsizetype done) {
                return progress.step(int(std::min<qsizetype>(done, INT_MAX)));
            });
            cancelled = !stored && progress.cancelled();
        }
    }
    const qsizetype copied = qsizetype(rows.size());
    rows.clear();
    if (cancelled) {
        statusBar()->showMessage(QStringLiteral("Calculate cancelled: nothing was stored and the R script did not run."));
        return;
    }

    // The script works on the database: with the embedded database no
    // connection of ours meanwhile. The whole program waits, so that no
    // window tries to use the closed database, and the connection is back
    // before any window takes input.
    const QString folder = kelpo::programFolder();
    const QString runner = scriptRunner(folder);
    const QString name = runner.isEmpty() ? kRunner : runner;
    runnerRunning_ = true;
    setDatabaseCommandsEnabled(false);
    int code = -1;
    {
        kelpo::TDatabaseHandOver wait(this, QStringLiteral("The R evaluation script"), QStringLiteral("PD_runner"));
        wait.setState(QStringLiteral("Starting %1 ...").arg(name));
        wait.pump();
        processPendingTwice();
        if (!runner.isEmpty()) {
            QElapsedTimer running;
            running.start();
            qint64 shown = -1;
            code = kelpo::startProgramAndWait(
                runner,
                {QStringLiteral("--vanilla"), folder + QStringLiteral("/Script/auslese.R"),
                 QStringLiteral("130020001"), QStringLiteral("2")},
                folder, [&] {
                    if (const qint64 s = running.elapsed() / 1000; s != shown) {
                        shown = s;
                        wait.setState(QStringLiteral("%1 is running (%2 s).").arg(name).arg(s));
                    }
                    wait.pump();
                });
        }
        // A failed reopen is shown there, with Retry.
        wait.takeBack();
    }
    runnerRunning_ = false;
    setDatabaseCommandsEnabled(true);
    if (code != 0) {
        kelpo::Messenger::instance().information(
            code == -1 ? QStringLiteral("%1 could not be started or did not end normally (exit code -1).").arg(name)
                       : QStringLiteral("%1 ended with exit code %2.").arg(name).arg(code));
    }
    statusBar()->showMessage(QStringLiteral("Calculate: evaluation %1 with %L2 readings stored; %3 %4.")
                                 .arg(evaluation)
                                 .arg(copied)
                                 .arg(name)
                                 .arg(code == 0 ? QStringLiteral("has ended") : QStringLiteral("failed")));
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
    const QString pictureName = kelpo::chartFileName(first);
    const QString listName = kelpo::valueListFileName(first);
    const QString picture = folder + QLatin1Char('/') + pictureName;
    const QString list = folder + QLatin1Char('/') + listName;
    {
        // Cancel is heard until the first file is written: nothing is written then.
        kelpo::TStepProgress progress(this, QStringLiteral("PD_export"), QStringLiteral("Drawing the chart ..."), true);
        progress.setMaximum(3);
        progress.step(0);
        QImage image = Chart2->renderImage(QSize(1024, 850)).convertToFormat(QImage::Format_RGB32);
        progress.setLabel(QStringLiteral("Writing ") + pictureName);
        if (!progress.step(1)) {
            statusBar()->showMessage(QStringLiteral("Export cancelled: nothing was written."));
            return;
        }
        progress.setCancellable(false);
        // No resolution in the file.
        image.setDotsPerMeterX(0);
        image.setDotsPerMeterY(0);
        QImageWriter writer(picture, "jpeg");
        writer.setQuality(95);
        writer.setOptimizedWrite(true);
        if (!writer.write(image)) {
            progress.dialog()->hide();
            kelpo::Messenger::instance().error(QStringLiteral("Cannot write the file ") + picture +
                                               QStringLiteral(": ") + writer.errorString());
            return;
        }
        progress.setLabel(QStringLiteral("Writing ") + listName);
        progress.step(2);
        QFile f(list);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(kelpo::valueListCsv(liste_werte)) < 0 ||
            !f.flush()) {
            progress.dialog()->hide();
            kelpo::Messenger::instance().error(QStringLiteral("Cannot write the file ") + list + QStringLiteral(": ") +
                                               f.errorString());
            return;
        }
    }
    statusBar()->showMessage(QStringLiteral("Export: written to ") + folder);
    kelpo::Messenger::instance().information(
        QStringLiteral("The chart picture and the value list of series %1 are written to the folder export/%1/ "
                       "of the program folder:\n%2\n\n%3\n%4")
            .arg(messserienr, QDir::toNativeSeparators(folder + QLatin1Char('/')), pictureName, listName));
}

void TF_Timeline::startProtocol()
{
    if (kelpo::isProgramRunning(kelpo::ProgramFiles::kProto, kelpo::programFolder())) {
        kelpo::Messenger::instance().information(kelpo::alreadyRunningText(QStringLiteral("Kelpo-Protocol")));
        return;
    }
    if (kelpo::isProgramRunning(kelpo::ProgramFiles::kClient, kelpo::programFolder()))
        return;
    const QString folder = kelpo::programFolder();
    kelpo::startProgram(folder + QLatin1Char('/') + kelpo::ProgramFiles::kProto,
                        {QString::number(kLoadedLanguage), loginname, messserienr, QStringLiteral("Close")},
                        folder + QLatin1Char('/'));
}
