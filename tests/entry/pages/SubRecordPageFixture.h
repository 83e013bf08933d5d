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
        SupportWrites own;
        NDM->IBDb1.executeImmediate(QStringLiteral("CREATE EXCEPTION E_REFUSED 'refused by test'"));
        NDM->IBDb1.executeImmediate(
            QStringLiteral("CREATE TRIGGER T_REFUSE FOR %1 BEFORE INSERT AS BEGIN EXCEPTION E_REFUSED; END").arg(table));
    }

    // What the samples and RMM loaders read besides code lists: three
    // collection media, two devices of the institute with their classes,
    // filters of two groups (EPA: E10; HEPA: H13, H14), two catalogue entries.
    static void storeReferenceRows()
    {
        const char* rows[] = {
            // Only these devices: the demo seed's own go first.
            "DELETE FROM BAS_0900",
            "DELETE FROM ST_0800",
            // Only these filters and catalogue entries.
            "DELETE FROM FILTER_CLASS",
            "DELETE FROM RMM_CLASS",
            "DELETE FROM COLLECTION_MEDIA",
            "INSERT INTO COLLECTION_MEDIA (CM_CODE, CM_SHORT_TITLE, CM_LANG) VALUES (1, 'Membrane filter', 1)",
            "INSERT INTO COLLECTION_MEDIA (CM_CODE, CM_SHORT_TITLE, CM_LANG) VALUES (2, 'Sorbent tube', 1)",
            "INSERT INTO COLLECTION_MEDIA (CM_CODE, CM_SHORT_TITLE, CM_LANG) VALUES (3, 'Impinger', 1)",
            "INSERT INTO DEVICES_CLASS (DEV_CODE, DEV_SHORT_TITEL, DEV_TITLE, DEV_LEVEL, DEV_VALID, DEV_LANG) "
            "VALUES ('D.1', 'Pump', 'Personal sampling pump', 5, 0, 1)",
            "INSERT INTO DEVICES_CLASS (DEV_CODE, DEV_SHORT_TITEL, DEV_TITLE, DEV_LEVEL, DEV_VALID, DEV_LANG) "
            "VALUES ('D.2', 'Counter', 'Optical particle counter', 5, 0, 1)",
            "INSERT INTO ST_0800 (ST_0801_IID, ST_0802_DID, ST_0804_INTERN_NAME, ST_0810_DEVICE_CODE) "
            "VALUES (1, 1, 'Pump 1', 'D.1')",
            "INSERT INTO ST_0800 (ST_0801_IID, ST_0802_DID, ST_0804_INTERN_NAME, ST_0810_DEVICE_CODE) "
            "VALUES (1, 2, 'Counter 1', 'D.2')",
            "INSERT INTO FILTER_CLASS (FIL_CLASS, FIL_CODE_NR, FIL_GROUP, FIL_TYP, FIL_VALID, FIL_LANG) "
            "VALUES ('E10', 'E10', 'EPA', 1, 0, 1)",
            "INSERT INTO FILTER_CLASS (FIL_CLASS, FIL_CODE_NR, FIL_GROUP, FIL_TYP, FIL_VALID, FIL_LANG) "
            "VALUES ('H13', 'H13', 'HEPA', 2, 0, 1)",
            "INSERT INTO FILTER_CLASS (FIL_CLASS, FIL_CODE_NR, FIL_GROUP, FIL_TYP, FIL_VALID, FIL_LANG) "
            "VALUES ('H14', 'H14', 'HEPA', 2, 0, 1)",
            "INSERT INTO RMM_CLASS (RMM_RID, RMM_LANG, RMM_CODE, RMM_LEVEL, RMM_VALID, RMM_TITEL, RMM_SHOW_VENT) "
            "VALUES (1, 1, 'LC.1', 1, 0, 'Local exhaust ventilation', 1)",
            "INSERT INTO RMM_CLASS (RMM_RID, RMM_LANG, RMM_CODE, RMM_LEVEL, RMM_VALID, RMM_TITEL, RMM_SHOW_VENT) "
            "VALUES (2, 1, 'LC.2', 1, 0, 'Enclosure', 0)",
        };
        SupportWrites own;
        for (const char* sql : rows)
            NDM->IBDb1.executeImmediate(QLatin1String(sql));
    }

    // Another stored series of the institute with nothing below its header.
    static constexpr int kOtherSeries = 2501002;
    static void storeOtherSeries()
    {
        SupportWrites own;
        NDM->IBDb1.executeImmediate(QStringLiteral("INSERT INTO ST_0000 (ST_0001_MEASUREID, ST_0002_INSTITUTEID, "
                                                   "ST_0003_USERID, ST_0025_STATUS_WORK) VALUES (%1, %2, 1, '10')")
                                        .arg(kOtherSeries)
                                        .arg(kInstitute));
    }
};

} // namespace testsupport
