// The timeline's hand-over commands: Calculate (evaluation rows and the R
// script), Export (chart picture and value list) and the protocol start.
#include "timeseries/F_Timeline.h"

#include "controls/DatabaseHandOver.h"

#include "core/DbErrors.h"
#include "core/ProgramFiles.h"
#include "core/SeriesClaim.h"
#include "core/KelpoSession.h"
#include "core/UserData.h"
#include "core/UserRights.h"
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

#include <algorithm>

// Has no slash, so scriptRunner looks it up on the search path. The messages of Calculate also
// fall back on this name when no runner was found.
const QString TF_Timeline::kRunner = QStringLiteral("Rscript");

namespace {

// The second pass gives a turn to events that were queued while the first one ran. Handlers of
// this window can run inside the call, so the caller's flags must be set before it.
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
    // The setting was trimmed, so a value of blanks alone counts as none.
    if (runner.isEmpty())
        runner = TF_Timeline::kRunner;
    // A value with a slash is taken as a path and returned as it stands; a wrong one shows only
    // when the start fails. A bare name goes through findExecutable, which gives an empty text
    // when the search path does not have it.
    if (runner.contains(QLatin1Char('/')))
        return runner;
    return QStandardPaths::findExecutable(runner);
}

} // namespace

// Each check returns before anything is written: runner still busy, role, connection, series
// stored, own institute. Then the rows are copied under the series claim, and only when the claim
// and the progress box are gone is the database handed over to the script.
void TF_Timeline::bbtn_calculateClick()
{
    // The wait for the script keeps handling events, so this command could be reached again before
    // the first run has ended.
    if (runnerRunning_) {
        kelpo::Messenger::instance().information(QStringLiteral("Rscript.exe - application is already running"));
        return;
    }
    if (!userHolds(QStringLiteral("Calculate"), kelpo::UserRights::kMeasurement))
        return;
    if (!ensureConnected())
        return;
    // The evaluation rows are the series' rows: written only for a series of
    // the user's own institute, as the entry window writes.
    kelpo::OpenSeries series = kelpo::SeriesClaim::storedNow(NDM->IBDb1, messserienr.toInt());
    // An empty messserienr converts to 0 and ends here as well, which is why the message tells
    // "nothing shown" from "not stored".
    if (series.mid() == 0) {
        kelpo::Messenger::instance().information(
            messserienr.isEmpty()
                ? QStringLiteral("No series is shown: double-click one in the list of measurement series first.")
                : QStringLiteral("Series %1 is not stored: nothing was calculated.").arg(messserienr));
        return;
    }
    // userHolds has already required a Session, so it is used here without a test.
    if (series.institute() != Session->userInstitute) {
        kelpo::Messenger::instance().information(
            QStringLiteral("Series %1 is a series of institute %2: Calculate writes only series of your own "
                           "institute (%3). Nothing was stored.")
                .arg(messserienr)
                .arg(series.institute())
                .arg(Session->userInstitute));
        return;
    }
    if (!messwerteberech)
        messwerteberech = std::make_unique<TMesswerteBerech>();
    // The engine copies the readings: Cancel stores nothing and runs no
    // script.
    std::vector<TEvaluationLink> links;
    // Lines without a sample link are left out, so links can be shorter than shownLines. Times and
    // ids come from the copy of the sample point made with the bar, not from a fresh read.
    for (int p = 0; p < int(shownLines().size()); ++p) {
        if (const TSampleLink* link = linkOfLine(p))
            links.push_back({link->point.mST_3125_AC_TIMESTART, link->point.mST_3126_AC_TIMESTOP, link->sid,
                             link->mid, link->point.mST_3104_AID_LINK_RID, link->point.mST_3105_AID});
    }
    // These live outside the block because its end gives up the claim and closes the progress box
    // before the outcome is told. A count of -1 means that the copy returned none.
    qsizetype copied = -1;
    bool cancelled = false;
    bool refused = false;
    int evaluation = 0;
    {
        kelpo::TStepProgress progress(this, QStringLiteral("PD_calculate"),
                                      QStringLiteral("Counting the evaluation rows of series %1 ...").arg(messserienr),
                                      true);
        progress.setMaximum(int(links.size()));
        // The number is the count of rows already there plus 1: with 5000 rows it is 5001. The
        // label below therefore gets the rows to remove back as evaluation - 1, and the same
        // number decides whether the box appears at once.
        evaluation = messwerteberech->anzahl_Auswertungen(messserienr) + 1;
        // Removing many rows of the previous calculation takes a while of its own.
        if (evaluation > TMesswerteBerech::kCopyChunk)
            progress.showNow();
        // The evaluation rows are the series' rows: written under its claim.
        kelpo::SeriesClaim claim(NDM->IBDb1, series);
        try {
            copied = messwerteberech->copy_Messdaten(links, messserienr, evaluation, [&](int link, qsizetype rows) {
                progress.setLabel(link < 0 ? QStringLiteral("Removing the %L1 rows of the previous evaluation ...")
                                                 .arg(evaluation - 1)
                                           : QStringLiteral("Copying sample link %1 of %2 for evaluation %3\n"
                                                            "%L4 readings copied")
                                                 .arg(link + 1)
                                                 .arg(links.size())
                                                 .arg(evaluation)
                                                 .arg(rows));
                // The copy reports a negative link while it removes old rows; raised to 0, it
                // keeps the bar at its start. The false of a pressed Cancel is handed on to the
                // copy as the request to stop, and cancelled keeps it for after the block.
                cancelled = !progress.step(std::max(link, 0));
                return !cancelled;
            });
            // Only a complete copy finishes the claim; a failed or cancelled one leaves it
            // unfinished when it goes out of scope. Being declared after progress, the claim is
            // destroyed before the box.
            if (copied >= 0 && !cancelled)
                claim.finish();
        } catch (const kelpo::SeriesClaim::Refused&) {
            refused = true;
        }
    }
    // Said once the progress box is gone.
    if (refused) {
        kelpo::Messenger::instance().information(
            QStringLiteral("This measurement series is being saved on another workstation. Nothing was "
                           "stored; calculate again once that save has ended."));
        return;
    }
    if (cancelled) {
        statusBar()->showMessage(QStringLiteral("Calculate cancelled: nothing was stored and the R script did not run."));
        return;
    }
    // After a failed copy (shown) the old rows stay and the script runs as before.
    copied = std::max<qsizetype>(copied, 0);

    // The script works on the database: with the embedded database no
    // connection of ours meanwhile. The whole program waits, so that no
    // window tries to use the closed database, and the connection is back
    // before any window takes input.
    const QString folder = kelpo::programFolder();
    const QString runner = scriptRunner(folder);
    const QString name = runner.isEmpty() ? kRunner : runner;
    // Flag and disabled commands are in place before the hand-over starts handling events. They
    // are reset only after its block, when takeBack has run.
    runnerRunning_ = true;
    setDatabaseCommandsEnabled(false);
    // Stays -1 when no runner was found, so that case gets the same message as a failed start.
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
            // With --vanilla R reads no profile and no saved workspace, so the run does not depend
            // on the user's R setup. The two numbers after the script path are the same for every
            // series.
            code = kelpo::startProgramAndWait(
                runner,
                {QStringLiteral("--vanilla"), folder + QStringLiteral("/Script/auslese.R"),
                 QStringLiteral("130020001"), QStringLiteral("2")},
                folder, [&] {
                    // The text changes only with the whole second: 2999 ms gives 2, 3000 ms gives
                    // 3. Starting shown at -1 lets "0 s" appear too. The pump below runs at every
                    // call, whether the text changed or not.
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

// Shows the refusal itself, so a caller only has to return on false. A missing Session is refused
// like a missing role.
bool TF_Timeline::userHolds(const QString& command, const QString& application)
{
    if (Session && Session->userApplications.contains(application))
        return true;
    kelpo::Messenger::instance().information(kelpo::UserRights::missingRoleText(command, application, loginname));
    return false;
}

void TF_Timeline::B_ExportClick()
{
    // The file names are taken from the first entry, so an empty list ends the command here
    // without a message.
    if (liste_werte.empty())
        return;
    const TWerte& first = *liste_werte.front();
    const QString folder = kelpo::programFolder() + QStringLiteral("/export/") + messserienr;
    // mkpath makes missing parent folders and also succeeds when the folder is already there.
    if (!QDir().mkpath(folder)) {
        kelpo::Messenger::instance().error(QStringLiteral("Cannot create the folder ") + folder);
        return;
    }
    const QString pictureName = kelpo::chartFileName(first);
    const QString listName = kelpo::valueListFileName(first, germanNames_);
    const QString picture = folder + QLatin1Char('/') + pictureName;
    const QString list = folder + QLatin1Char('/') + listName;
    {
        // Cancel is heard until the first file is written: nothing is written then.
        kelpo::TStepProgress progress(this, QStringLiteral("PD_export"), QStringLiteral("Drawing the chart ..."), true);
        progress.setMaximum(3);
        progress.step(0);
        // The fixed size keeps the picture independent of the window's size. RGB32 drops the alpha
        // channel, which JPEG cannot store.
        QImage image = Chart2->renderImage(QSize(1024, 850)).convertToFormat(QImage::Format_RGB32);
        progress.setLabel(QStringLiteral("Writing ") + pictureName);
        // The last look at Cancel: the chart exists only in memory, so there is nothing to clean
        // up. Later a stop would leave the picture without its value list.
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
            // progress is still in scope here, so its box is hidden by hand before the message
            // opens.
            progress.dialog()->hide();
            kelpo::Messenger::instance().error(QStringLiteral("Cannot write the file ") + picture +
                                               QStringLiteral(": ") + writer.errorString());
            return;
        }
        progress.setLabel(QStringLiteral("Writing ") + listName);
        progress.step(2);
        QFile f(list);
        // Buffered data may fail only when it is flushed, so flush is tested as well as write. The
        // tests stop at the first failure, and errorString then belongs to that one. The picture
        // written before stays in the folder.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(kelpo::valueListCsv(liste_werte)) < 0 ||
            !f.flush()) {
            progress.dialog()->hide();
            kelpo::Messenger::instance().error(QStringLiteral("Cannot write the file ") + list + QStringLiteral(": ") +
                                               f.errorString());
            return;
        }
    }
    statusBar()->showMessage(QStringLiteral("Export: written to ") + folder);
    // One arg call with all the texts fills the markers in a single pass, so a percent sign in the
    // folder path is not taken for a marker. It also fills %1 in both places.
    kelpo::Messenger::instance().information(
        QStringLiteral("The chart picture and the value list of series %1 are written to the folder export/%1/ "
                       "of the program folder:\n%2\n\n%3\n%4")
            .arg(messserienr, QDir::toNativeSeparators(folder + QLatin1Char('/')), pictureName, listName));
}

void TF_Timeline::startProtocol()
{
    if (!userHolds(QStringLiteral("Starting the protocol program"), kelpo::UserRights::kProtocol))
        return;
    if (kelpo::isProgramRunning(kelpo::ProgramFiles::kProto, kelpo::programFolder())) {
        kelpo::Messenger::instance().information(kelpo::alreadyRunningText(QStringLiteral("Kelpo-Protocol")));
        return;
    }
    // Unlike a running protocol program, a running kClient ends the command without a message.
    if (kelpo::isProgramRunning(kelpo::ProgramFiles::kClient, kelpo::programFolder()))
        return;
    const QString folder = kelpo::programFolder();
    // The receiver gets these by position: language, login name, series, then the word Close. With
    // no series shown the third is an empty text, and the others keep their places.
    kelpo::startProgram(folder + QLatin1Char('/') + kelpo::ProgramFiles::kProto,
                        {QString::number(kLoadedLanguage), loginname, messserienr, QStringLiteral("Close")},
                        folder + QLatin1Char('/'), kelpo::AdminSecret::Passed);
}
