/*
 * Connects the pages of one window to the picker dialogs by storing a function in each hook; the
 * page calls its hook, and the function hands the dialog the page's fields or record and runs it.
 * The activity chooser is given its series, services and pages once, so it has to exist before
 * this call, while the dialog pointers are read again at each use. A page not found by its name
 * keeps its hook as it was.
 */
#include "entry/EntryPickers.h"

#include "entry/F_Activity.h"
#include "entry/PickerLaunch.h"
#include "entry/pages/SamplesPage.h"
#include "entry/pages/WorkerTimesPage.h"
#include "pickers/FCOLLECTION_CLASS.h"
#include "pickers/fSVZisco_Baum.h"
#include "pickers/fSVZnace_Baum.h"

#include "controls/TXEdit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace kelpo {

void connectEntryPickers(TSeriesState& series, EntryServices& services, QWidget* pages)
{
    if (F_Activity)
        F_Activity->setWindow(&series, &services, pages);
    pickerLauncher() = [](TreePicker which, QLineEdit* key, QWidget* title) {
        TfrmStammBaum* picker = which == TreePicker::Nace ? static_cast<TfrmStammBaum*>(fSVZnace_Baum)
                                                          : static_cast<TfrmStammBaum*>(fSVZisco_Baum);
        if (!picker)
            return;
        picker->setTarget(PickerTarget{key, title, nullptr});
        picker->exec();
    };
    if (auto* samples = pages->findChild<SamplesPage*>(QStringLiteral("TS_3000")))
        samples->showCollectionPicker = [](SamplesPage& page) {
            if (!FCOLLECTION_CLASS)
                return;
            PickerTarget t;
            t.key = page.XE_3021;
            t.title = page.M_3021_Longtitle;
            t.caption = page.L_3021;
            FCOLLECTION_CLASS->setTarget(t);
            FCOLLECTION_CLASS->exec();
        };
    if (auto* points = pages->findChild<SamplePointsPage*>(QStringLiteral("TS_3100")))
        points->showActivityChooser = [](const QString& text, const QString& kind, const QString& code) {
            // 2 is the value the chooser's Cancel button gives, so a missing chooser looks like a
            // cancelled one.
            return F_Activity ? F_Activity->activity(text, kind, code) : 2;
        };
    if (auto* times = pages->findChild<WorkerTimesPage*>(QStringLiteral("TS_5800")))
        times->chooseActivities = [](const QString& text, const QString& kind, const QString& code) {
            if (F_Activity)
                F_Activity->activity(text, kind, code);
        };
}

} // namespace kelpo
