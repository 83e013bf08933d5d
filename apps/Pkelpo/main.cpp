// Pkelpo: one copy per user; the long-lived windows and the database module
// are created once, in a fixed order, and live until the start window closes.
#include "entry/F_Startseite.h"
#include "core/FileListData.h"
#include "core/KelpoSession.h"
#include "controls/Meldung.h"
#include "core/NDM.h"
#include "core/SeriesClaim.h"
#include "controls/LookupDialog.h"
#include "entry/F_start.h"
#include "entry/PickerLaunch.h"
#include "pickers/FANALYTICAL_CLASS.h"
#include "pickers/FCOLLECTION_CLASS.h"
#include "entry/EntryPickers.h"
#include "entry/F_Activity.h"
#include "pickers/Fchemical_CLASS.h"
#include "pickers/fSVZ_ACTIVITY_CLASS_Baum.h"
#include "pickers/fSVZisco_Baum.h"
#include "pickers/fSVZnace_Baum.h"
#include "pickers/frmStammBaum.h"
#include "controls/GuardedApplication.h"
#include "platform/HostInfo.h"
#include "platform/Messenger.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"
#include "timeseries/F_Timeline.h"
#include "timeseries/Form_OPTIONS.h"


int main(int argc, char** argv)
{
    kelpo::TerminationSignals::block();
    kelpo::GuardedApplication app(argc, argv);
    // A logout's SIGTERM (and SIGINT, SIGHUP) ends the event loop; the close below then runs.
    kelpo::TerminationSignals termination;
    kelpo::StreamMessenger::installFromEnvironment();

    kelpo::SingleInstance guard(QStringLiteral("Pkelpo"), kelpo::programFolder());
    if (!guard.acquired() && !guard.error().isEmpty()) {
        kelpo::Messenger::instance().error(guard.error());
        return 1;
    }
    if (!guard.acquired()) {
        QString text = QStringLiteral("Kelpo - application is already running");
        if (!guard.holder().isEmpty())
            text += QStringLiteral("\r(program folder ") + guard.holder() + QLatin1Char(')');
        kelpo::Messenger::instance().information(text, QStringLiteral("Kelpo"));
        return 0;
    }

    kelpo::installLookupDialog();
    TKelpoSession session;
    Session = &session;
    int rc = 1;
    const bool ok = kelpo::runGuarded([&] {
        F_Startseite = new TF_Startseite;
        NDM = new TNDM;
        // Every write of a series' rows runs under the series' claim.
        kelpo::SeriesClaim::guardSeriesWrites(NDM->IBDb1);
        F_start = new TF_start;
        if (Session->endRequested)
            return;
        F_meldung = new TF_meldung;
        frmStammBaum = new TfrmStammBaum;
        fSVZnace_Baum = new TfSVZnace_Baum;
        fSVZisco_Baum = new TfSVZisco_Baum;
        fSVZ_ACTIVITY_CLASS_Baum = new TfSVZ_ACTIVITY_CLASS_Baum;
        F_Activity = new TF_Activity;
        FCOLLECTION_CLASS = new TFCOLLECTION_CLASS;
        FANALYTICAL_CLASS = new TFANALYTICAL_CLASS;
        Fchemical_CLASS = new TFchemical_CLASS;
        kelpo::connectEntryPickers(F_start->series, *F_start, F_start->PC_Eingabe);
        F_Timeline = new TF_Timeline;
        F_Timeline->entrySeries = [] { return F_start ? F_start->series.messserieNr : QString(); };
        Form_OPTIONS = new TForm_OPTIONS;
        Session->entryWindow = F_start;
        Session->timelineWindow = F_Timeline;
        F_Startseite->show();
        // A signal during the start-up ends the program through the same close.
        rc = kelpo::TerminationSignals::anyReceived() ? 0 : app.exec();
    });
    if (!ok)
        rc = 1;
    if (Session->endRequested)
        rc = 1;

    // Windows go before the module, the module before the session.
    kelpo::pickerLauncher() = {};
    delete Form_OPTIONS;
    delete F_Timeline;
    delete Fchemical_CLASS;
    delete FANALYTICAL_CLASS;
    delete FCOLLECTION_CLASS;
    delete F_Activity;
    delete fSVZ_ACTIVITY_CLASS_Baum;
    delete fSVZisco_Baum;
    delete fSVZnace_Baum;
    delete frmStammBaum;
    delete F_meldung;
    delete F_start;
    delete NDM;
    NDM = nullptr;
    delete F_Startseite;
    Session = nullptr;
    // The copies written for opening are not left in the temporary folder.
    TFileListData::removeWrittenForOpening();
    return rc;
}
