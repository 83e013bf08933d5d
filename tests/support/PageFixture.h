#pragma once
// A page of the entry window built and tested alone: a fresh database with
// one stored series (header and one premise), the scripted messenger, a
// series state that has that series open, and fake window services with
// real trees. The program's series write check is installed, and the
// services run a page's writes under the series' claim as the window does.
// Header-only: only the entry tests, which link the entry library, include
// it.
#include "core/NDM.h"
#include "core/TreeModel.h"
#include "controls/TreeView.h"
#include "entry/TSeriesState.h"
#include "entry/pages/EntryPage.h"
#include "entry/pages/EntryServices.h"
#include "tests/support/DbTestHelpers.h"
#include "tests/support/ProgramWriteGuard.h"

#include <QHash>
#include <QPointer>
#include <functional>
#include <memory>

namespace testsupport {

// The window's services with real trees; counts what the page asked for.
class FakeEntryServices : public kelpo::EntryServices {
public:
    explicit FakeEntryServices(TSeriesState& series) : series_(series)
    {
        navigation.root()->setText(QStringLiteral("Measurement"));
        activities.root()->setText(QStringLiteral("Activity Relations"));
    }

    kelpo::TreeView& navigationTree() override { return navigation; }
    kelpo::TreeView& activityTree() override { return activities; }
    kelpo::TreeNode* selectedNode() const override { return chosen; }
    QStringList& codeList(int field) override { return codeLists[field]; }
    void Change() override { ++changes; }
    void setCancelEnabled(bool on) override { cancelEnabled = on; }
    int screenWidth() const override { return width; }
    void reset_trees() override
    {
        ++treeResets;
        activities.model()->removeChildren(activities.root());
        navigation.model()->removeChildren(navigation.root());
        series_.clearTreeLists();
    }
    void showPremise(const QString& name) override { premise = name; }
    void load_measurement() override { ++measurementLoads; }
    QDate seriesBegin() const override { return begin; }
    QDate seriesEnd() const override { return end; }
    void SB_SpeichernClick(QObject* sender) override
    {
        ++saveCommands;
        // The window saves the page shown under the series' claim.
        if (saveCommand)
            writeSeries([&] { saveCommand(sender); });
    }
    void SB_suchenClick(QObject* sender) override
    {
        if (searchCommand)
            searchCommand(sender);
    }
    // As the window runs them: under a claim of the open series.
    bool writeSeries(const std::function<void()>& writes) override
    {
        const kelpo::SeriesClaim::Outcome outcome = series_.writeClaimed(writes);
        if (outcome == kelpo::SeriesClaim::Outcome::Claimed)
            return true;
        ++claimRefusals;
        return false;
    }

    kelpo::TreeView navigation;
    kelpo::TreeView activities;
    kelpo::TreeNodePointer chosen;
    QHash<int, QStringList> codeLists;
    int changes = 0;
    bool cancelEnabled = false;
    int treeResets = 0;
    int saveCommands = 0;
    std::function<void(QObject*)> saveCommand;   // what the window's Save does here
    std::function<void(QObject*)> searchCommand; // what the window's search does here
    int width = 1280;
    QString premise;
    QDate begin;
    QDate end;
    int measurementLoads = 0;
    int claimRefusals = 0;

private:
    TSeriesState& series_;
};

class PageFixture : public NdmDbTest {
protected:
    // The stored series: institute 1 of the demo data, one premise.
    static constexpr int kSeries = 2501001;
    static constexpr int kInstitute = 1;

    void SetUp() override
    {
        NdmDbTest::SetUp();
        NDM->IBDb1.executeImmediate(QStringLiteral("INSERT INTO ST_0000 (ST_0001_MEASUREID, ST_0002_INSTITUTEID, "
                                                   "ST_0003_USERID, ST_0025_STATUS_WORK) VALUES (%1, %2, 1, '10')")
                                        .arg(kSeries)
                                        .arg(kInstitute));
        NDM->IBDb1.executeImmediate(
            QStringLiteral("INSERT INTO ST_1000 (ST_1001_MID, ST_1003_PREMRUN) VALUES (%1, 1)").arg(kSeries));
        series.institut = kInstitute;
        series.messserieNr = QString::number(kSeries);
        series.status = QLatin1Char('A');
        series.liste_measurement = series.measurement->getMeasurementData(kSeries, kInstitute);
        if (!series.liste_measurement.empty())
            series.measurementData = series.liste_measurement.front();
        series.liste_Premise = series.measurement->getPremise(kSeries);
        series.followOpenSeries();
        // As in the program: no write of a series' rows without its claim;
        // the fixture's and the test's own rows pass in a SupportWrites scope.
        guardProgramWrites();
    }

    void TearDown() override
    {
        unguardProgramWrites();
        NdmDbTest::TearDown();
    }

    // The page of that class under its name and Tag, shown.
    template <class Page>
    std::unique_ptr<Page> makePage(const char* name, int tag)
    {
        auto page = std::make_unique<Page>(kelpo::EntryPageSpec{QLatin1String(name), tag, QString()}, series, services);
        page->show();
        return page;
    }

    // A page's Save and Delete steps as the window's commands run them:
    // one claimed write of the open series.
    template <class Page>
    kelpo::TabSave saveAsWindow(Page& page, QObject* sender)
    {
        kelpo::TabSave result = kelpo::TabSave::Failed;
        services.writeSeries([&] { result = page.save(sender); });
        return result;
    }
    template <class Page>
    void deleteAsWindow(Page& page, QObject* sender)
    {
        services.writeSeries([&] { page.deleteRecord(sender); });
    }

    TSeriesState series;
    FakeEntryServices services{series};
};

} // namespace testsupport
