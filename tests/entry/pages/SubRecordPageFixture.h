#pragma once
// The sub-record pages alone: PageFixture with the texts of the demo
// language loaded, the navigation tree built as for an opened series, and
// helpers that store fixture rows through the data classes.
#include "core/NDM.h"
#include "core/TreeModel.h"
#include "core/Uebersetzer.h"
#include "tests/support/PageFixture.h"

namespace testsupport {

class SubRecordPageFixture : public PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        sprache_aktuell = 1;
        sprache_geladen = 1;
        liste_uebersetzungen_80000 = TUebersetzer().ermittel_Liste(&NDM->IBTable_label, 1, 80000);
        kelpo::TreeModel& tree = *services.navigation.model();
        services.navigation.model()->removeChildren(tree.root());
        series.treemaker->initTree(tree);
        series.treemaker->addMeasurementChilds(tree);
        series.treemaker->addPremiseChilds(tree);
    }

    kelpo::TreeNode* nodeOf(int tag) const
    {
        return series.treemaker->findNodebyTag(*services.navigation.model(), tag);
    }

    // Every insert into the table fails from now on.
    static void refuseInsertsInto(const QString& table)
    {
        NDM->IBDb1.executeImmediate(QStringLiteral("CREATE EXCEPTION E_REFUSED 'refused by test'"));
        NDM->IBDb1.executeImmediate(
            QStringLiteral("CREATE TRIGGER T_REFUSE FOR %1 BEFORE INSERT AS BEGIN EXCEPTION E_REFUSED; END").arg(table));
    }

    // Another stored series of the institute with nothing below its header.
    static constexpr int kOtherSeries = 2501002;
    static void storeOtherSeries()
    {
        NDM->IBDb1.executeImmediate(QStringLiteral("INSERT INTO ST_0000 (ST_0001_MEASUREID, ST_0002_INSTITUTEID, "
                                                   "ST_0003_USERID, ST_0025_STATUS_WORK) VALUES (%1, %2, 1, '10')")
                                        .arg(kOtherSeries)
                                        .arg(kInstitute));
    }
};

} // namespace testsupport
