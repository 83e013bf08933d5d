#pragma once
// The table of every record page for the "Open again with my input" tests:
// what the other workstation did, and every way the save starts. It runs in
// several test programs, each taking some of the pages.
#include "tests/entry/ReopeningFixture.h"

#include <algorithm>

namespace reopening {

// What the other workstation did to the record typed into (or to another).
enum class Elsewhere {
    AnotherRecord,
    OtherField,
    SameField,
    Deleted,
    KeyReused,
    Renumbered,
    SharedField,
    NewDiffersInTyped,
    SeriesAnew,
    SavedAgainAsRead,
};

inline const char* caseName(Elsewhere e)
{
    switch (e) {
    case Elsewhere::AnotherRecord:
        return "another record changed";
    case Elsewhere::OtherField:
        return "another field of the record changed";
    case Elsewhere::SameField:
        return "the typed field changed";
    case Elsewhere::Deleted:
        return "the record deleted";
    case Elsewhere::KeyReused:
        return "the record deleted and its key taken by a new one";
    case Elsewhere::Renumbered:
        return "a record before it deleted and the list renumbered";
    case Elsewhere::SharedField:
        return "the typed field changed in the shared master row by another series";
    case Elsewhere::NewDiffersInTyped:
        return "the record deleted and a new one stored under its key, alike but for the typed field";
    case Elsewhere::SeriesAnew:
        return "the series deleted and stored anew under its number";
    case Elsewhere::SavedAgainAsRead:
        return "every row of the series an open reads saved again as it was read";
    }
    return "";
}

// One page of records: where a text is typed into its second record (or
// the first where the page shows one parent's list), and the rows that
// stand for it.
struct RecordPage {
    const char* name;
    int tag;
    const char* step;        // the button that shows the record typed into; nullptr: the first
    const char* field;       // typed into
    const char* typed;
    QString table;
    QString mid;             // the series column
    QString typedKey;        // the record typed into
    QString otherKey;        // another record of the same list
    QString key;             // the key columns as one text
    QString typedColumn;
    QString otherColumn;     // another field of the record, shown on its form
    QString reuse;           // a new record with the typed one's key (%1 the series)
    QString setUp = {};      // rows the fixture lacks (%1 the series)
    // Where the page's list holds no other record: a change of another
    // page's record instead (%1 the series).
    QString another = {};
    // A numbered list: a record before the typed one deleted and the rest
    // renumbered, as the other workstation's save stores them (%1 the series).
    QStringList renumber = {};
    QString otherValue = QStringLiteral("9");   // stored into otherColumn elsewhere
    // Shows the record typed into where a step button does not.
    std::function<void(QWidget* page)> reach = {};
    // The record as the box names what was typed into it: the page, and
    // the record as the user sees it (its kind, number and name).
    QString seen = {};
    // The typed field's column in the master row the record shares with
    // other series, changed by another series' save, and read back.
    QString shared = {};
    QString sharedRow = {};
    // The delete of the record where it is not its row's (%1 the series).
    QString remove = {};
    // The typed text as its column reads back; `typed` when unset.
    const char* storedAs = nullptr;
    // The record is known by a key never reused: a change elsewhere of a
    // field not typed leaves the input going back.
    bool keyNeverReused = false;
    // Typed into another field of the page first (so that the window's save
    // writes), and the button that stores the record after the reopening.
    const char* alsoTyped = nullptr;
    const char* store = nullptr;
    // Stored by the other workstation's save in every case, where the
    // record's own change does not move the series (%1 the series).
    QString withEvery = {};
};

// The fixture's products public and kept in the master as stored in the
// series, then `more` statements (:M the series; %1 in the text).
inline QString masterProducts(const QString& more)
{
    return QStringLiteral(
               "EXECUTE BLOCK AS DECLARE M INTEGER = %1; BEGIN "
    "UPDATE ST_7000 SET ST_7050_PROD_CODE = 0 WHERE ST_7001_MID = :M; "
    "UPDATE OR INSERT INTO BAS_7100 (ST_7104_IIDUSER, ST_7105_RUNMAT, ST_7107_PRODUCTID, ST_7108_PUB_REGUL, "
    "ST_7111_INGREDIENT, ST_7116_PRODNAME, ST_7117_TRADEDNAME, ST_7118_PRODVERSION, ST_7150_PROD_CODE, "
    "ST_7190_REMARKS) VALUES (1, 1, 1000001, 0, 0, 'Paint', NULL, NULL, 0, NULL) MATCHING (ST_7107_PRODUCTID); "
    "UPDATE OR INSERT INTO BAS_7100 (ST_7104_IIDUSER, ST_7105_RUNMAT, ST_7107_PRODUCTID, ST_7108_PUB_REGUL, "
    "ST_7111_INGREDIENT, ST_7116_PRODNAME, ST_7117_TRADEDNAME, ST_7118_PRODVERSION, ST_7150_PROD_CODE, "
    "ST_7190_REMARKS) VALUES (1, 2, 1000002, 0, 0, 'Glue', NULL, NULL, 0, NULL) MATCHING (ST_7107_PRODUCTID); ") +
           more + QStringLiteral(" END");
}

inline QString textOf(const QString& column)
{
    return QStringLiteral("COALESCE(CAST(%1 AS VARCHAR(2000)), '')").arg(column);
}

// How the user starts the save that the other workstation's save refuses.
enum class Start { CtrlS, SaveButton, Navigation, Step, PageOk, CloseYes };

inline const char* startName(Start s)
{
    switch (s) {
    case Start::CtrlS:
        return "Ctrl+S";
    case Start::SaveButton:
        return "the Save button";
    case Start::Navigation:
        return "a click on a navigation node";
    case Start::Step:
        return "a step to another parent record";
    case Start::PageOk:
        return "the page's OK";
    case Start::CloseYes:
        return "the close question's Yes";
    }
    return "";
}

// The buttons of a page that save the window before they act: a step to
// another parent record (whichever way is open) and an OK that saves. (The
// secondary sources' step from the first activity commits and moves only.)
struct Buttons {
    const char* page;
    QStringList step;
    const char* ok;
};


class RecordPagesTest : public ReopeningTest {
protected:
    // Each record page, each case, each way the save starts (Ctrl+S, Save, the
    // close question's Yes, the page's step and OK where they save, a click on
    // every other node of the navigation): the stored rows after the reopening
    // and a save hold the typed text only in the record it was typed into, and
    // only when that record is provably the one read (stored as read in every
    // field, of a series that still holds a row read); otherwise the box names
    // the text and the other workstation's rows stand as it left them. The
    // command stays on the page opened again; no other record takes the text,
    // nothing rebuilt by the reopening is used after it, nothing crashes.
    // Runs the pages named `names`, each one of the table's.
    void inputGoesBack(const QStringList& names);
};

inline void RecordPagesTest::inputGoesBack(const QStringList& names)
{
    using T = TTreeMaker;
    // The measures of the second location, the page's step shows them.
    const auto secondLocation = [](QWidget* page) {
        auto* rmm = qobject_cast<kelpo::RmmPage*>(page);
        ASSERT_NE(rmm, nullptr);
        if (rmm->L_LFDNR_FirstOrder_4000->text() != QLatin1String("2"))
            rmm->SB_Order_Up_4000->click();
        ASSERT_EQ(rmm->L_LFDNR_FirstOrder_4000->text(), QStringLiteral("2"));
    };
    const std::vector<RecordPage> pages{
        {"activities", T::kActivities, "SB_Right_5000", "M_5040", "Typed text", "ST_5000", "ST_5001_MID",
         "ST_5005_AID = 2", "ST_5005_AID = 1", "ST_5005_AID", "ST_5040_AC_TEXT", "ST_5095_REM",
         "INSERT INTO ST_5000 (ST_5001_MID, ST_5005_AID, ST_5095_REM) VALUES (%1, 2, 'New activity')"},
        {"locations", T::kLocations, "SB_Right_2000", "M_2050", "Typed remark", "ST_2000", "ST_2001_MID",
         "ST_2003_LID = 2", "ST_2003_LID = 1", "ST_2003_LID", "ST_2050_REM", "ST_2005_LOCATION",
         "INSERT INTO ST_2000 (ST_2001_MID, ST_2002_PID, ST_2003_LID, ST_2005_LOCATION) VALUES (%1, 500, 2, "
         "'New hall')"},
        {"workers", T::kWorkers, "SB_Right_8000", "M_8090", "Typed remark", "ST_8000", "ST_8001_MID",
         "ST_8008_WID = 2", "ST_8008_WID = 1", "ST_8008_WID", "ST_8090_REMARKS_WORK", "ST_8021_JOBNAME",
         "INSERT INTO ST_8000 (ST_8001_MID, ST_8008_WID, ST_8020_WNO, ST_8021_JOBNAME) VALUES (%1, 2, '102', "
         "'New worker')"},
        {"worker times", T::kWorkerTimes, "SB_Right_5800", "M_5890", "Typed remark", "ST_5800", "ST_5801_MID",
         "ST_5808_WID = 1 AND ST_5809_RID = 2", "ST_5808_WID = 1 AND ST_5809_RID = 1",
         "ST_5808_WID || '/' || ST_5809_RID", "ST_5890_REM_WORKING", "ST_5832_RPE_MODEL",
         "INSERT INTO ST_5800 (ST_5801_MID, ST_5808_WID, ST_5809_RID, ST_5805_AID, ST_5820_WORK_BEGIN, "
         "ST_5821_WORK_END, ST_5832_RPE_MODEL) VALUES (%1, 1, 2, 1, '2025-03-01 14:00:00', '2025-03-01 15:00:00', "
         "'New period')"},
        {"measures", T::kRmm, nullptr, "M_4090", "Typed remark", "ST_4000", "ST_4001_MID",
         "ST_4003_LID = 2 AND ST_4004_LCID = 1", "ST_4003_LID = 1 AND ST_4004_LCID = 1",
         "ST_4003_LID || '/' || ST_4004_LCID", "ST_4090_REM", "ST_4095_REM_INDOOR",
         "INSERT INTO ST_4000 (ST_4001_MID, ST_4002_PNO, ST_4003_LID, ST_4004_LCID, ST_4095_REM_INDOOR) VALUES "
         "(%1, 500, 2, 1, 'New measure')",
         {}, {}, {}, QStringLiteral("9"), secondLocation},
        {"samples", T::kSamples, "SB_Right_3000", "E_3012", "Typed number", "ST_3000", "ST_3001_MID",
         "ST_3003_SID = 2", "ST_3003_SID = 1", "ST_3003_SID", "ST_3012_ORGSAMPNO", "ST_3017_REM",
         "INSERT INTO ST_3000 (ST_3001_MID, ST_3002_MPID, ST_3003_SID, ST_3007_MP_NAME, ST_3014_SAMP_START, "
         "ST_3015_SAMP_STOP, ST_3017_REM) VALUES (%1, 2, 2, 'Point 2', '2025-03-01 08:00:00', "
         "'2025-03-01 10:00:00', 'New sample')",
         "UPDATE ST_3000 SET ST_3006_MEASDATE = '2025-03-01', ST_3004_DID = (SELECT MIN(ST_0802_DID) FROM ST_0800 "
         "WHERE ST_0801_IID = 1) WHERE ST_3001_MID = %1"},
        {"sample points", T::kSamplePoints, "SB_Right_3100", "XED_3132", "7", "ST_3100", "ST_3101_MID",
         "ST_3103_SID = 1 AND ST_3104_AID_LINK_RID = 2", "ST_3103_SID = 1 AND ST_3104_AID_LINK_RID = 1",
         "ST_3103_SID || '/' || ST_3104_AID_LINK_RID", "ST_3132_SECSOURCE", "ST_3105_AID",
         "INSERT INTO ST_3100 (ST_3101_MID, ST_3103_SID, ST_3104_AID_LINK_RID, ST_3105_AID, ST_3114_SAMP_START, "
         "ST_3115_SAMP_STOP) VALUES (%1, 1, 2, 1, '2025-03-01 08:00:00', '2025-03-01 10:00:00')"},
        {"analysis values", T::kAnalysis, nullptr, "M_9019_1", "Typed remark", "ST_9000", "ST_9001_MID",
         "ST_9003_SID = 1 AND ST_9004_VID = 1", "ST_9003_SID = 1 AND ST_9004_VID = 2",
         "ST_9003_SID || '/' || ST_9004_VID", "ST_9019_REM_ANA", "ST_9044_S",
         "INSERT INTO ST_9000 (ST_9001_MID, ST_9002_MPID, ST_9003_SID, ST_9004_VID, ST_9005_SORT, "
         "ST_9021_VDE_CODE, ST_9044_S) VALUES (%1, 1, 1, 1, 10, 1013, 0.25)",
         "INSERT INTO ST_9000 (ST_9001_MID, ST_9002_MPID, ST_9003_SID, ST_9004_VID, ST_9005_SORT, "
         "ST_9021_VDE_CODE, ST_9044_S) SELECT %1, 1, 1, v, 10 * v, 1011 + v, 0.5 FROM (SELECT 1 AS v FROM "
         "RDB$DATABASE UNION ALL SELECT 2 FROM RDB$DATABASE)",
         {}, {}, QStringLiteral("9"), {}, "Value 1"},
        {"series header", T::kMeasurement, nullptr, "M_0096_enm_rem", "Typed remark", "ST_0000", "ST_0001_MEASUREID",
         "ST_0002_INSTITUTEID = 1", "", "ST_0001_MEASUREID", "ST_0096_ENM_REM", "ST_0040_CAMPAIGN",
         "INSERT INTO ST_0000 (ST_0001_MEASUREID, ST_0002_INSTITUTEID, ST_0003_USERID, ST_0025_STATUS_WORK, "
         "ST_0042_DATE_BEGIN, ST_0040_CAMPAIGN) VALUES (%1, 1, 1, '10', '2025-03-01', 'New series')",
         {}, "UPDATE ST_5000 SET ST_5040_AC_TEXT = 'Theirs' WHERE ST_5001_MID = %1 AND ST_5005_AID = 1"},
        // Three sources alike but for the remark typed: only their numbers
        // tell them apart. (A change of a source before the typed one may
        // be a delete that moved the next one onto its number: named.)
        {"secondary sources", T::kSecondSources, "SB_Right_5100", "M_5195", "Typed remark", "ST_5100", "ST_5101_MID",
         "ST_5105_AID = 1 AND ST_5106_SEC_NO = 2", "ST_5105_AID = 1 AND ST_5106_SEC_NO = 3",
         "ST_5105_AID || '/' || ST_5106_SEC_NO", "ST_5195_REM", "ST_5161_SECSOURCE_TYPE",
         "INSERT INTO ST_5100 (ST_5101_MID, ST_5105_AID, ST_5106_SEC_NO, ST_5161_SECSOURCE_TYPE) VALUES (%1, 1, 2, 3)",
         "INSERT INTO ST_5100 (ST_5101_MID, ST_5105_AID, ST_5106_SEC_NO, ST_5161_SECSOURCE_TYPE) SELECT %1, 1, n, 1 "
         "FROM (SELECT 1 AS n FROM RDB$DATABASE UNION ALL SELECT 2 FROM RDB$DATABASE UNION ALL SELECT 3 FROM "
         "RDB$DATABASE)",
         {},
         {"DELETE FROM ST_5100 WHERE ST_5101_MID = %1 AND ST_5105_AID = 1 AND ST_5106_SEC_NO = 2",
          "UPDATE ST_5100 SET ST_5106_SEC_NO = 2 WHERE ST_5101_MID = %1 AND ST_5105_AID = 1 AND ST_5106_SEC_NO = 3"},
         QStringLiteral("2"), {}, "Secondary source 2 (Other activity)"},
        {"local controls", T::kRmm, nullptr, "M_4170", "Typed remark", "ST_4100", "ST_4101_MID",
         "ST_4103_LID = 2 AND ST_4104_LCID = 1 AND ST_4110_LC_ID_NO = 2",
         "ST_4103_LID = 2 AND ST_4104_LCID = 1 AND ST_4110_LC_ID_NO = 1",
         "ST_4103_LID || '/' || ST_4104_LCID || '/' || ST_4110_LC_ID_NO", "ST_4170_REM", "ST_4130_VOL_FLOW",
         "INSERT INTO ST_4100 (ST_4101_MID, ST_4102_PNO, ST_4103_LID, ST_4104_LCID, ST_4110_LC_ID_NO, "
         "ST_4120_LC_CODE, ST_4122_LC_CLASS, ST_4130_VOL_FLOW) VALUES (%1, 500, 2, 1, 2, 'O1', 'O1', 5)",
         "INSERT INTO ST_4100 (ST_4101_MID, ST_4102_PNO, ST_4103_LID, ST_4104_LCID, ST_4110_LC_ID_NO, "
         "ST_4120_LC_CODE, ST_4122_LC_CLASS) SELECT %1, 500, 2, 1, n, c, 'E1' FROM (SELECT 1 AS n, 'E1.1' AS c "
         "FROM RDB$DATABASE UNION ALL SELECT 2, 'E1.2' FROM RDB$DATABASE)",
         {}, {}, QStringLiteral("9"), [&secondLocation](QWidget* page) {
             ASSERT_NO_FATAL_FAILURE(secondLocation(page));
             auto* rmm = qobject_cast<kelpo::RmmPage*>(page);
             rmm->PC_4000->setCurrentWidget(rmm->Tab_4100_localcontrol);
             kelpo::TAlignStringGrid* grid = rmm->ASG_localcontrol;
             ASSERT_GE(grid->RowCount(), 3);
             grid->setRow(2);
             emit grid->OnDblClick();
         },
         "Local control 2 (E1.2)"},
        // Products and ingredients keep their master row (BAS_7100) with
        // other series.
        {"products", T::kMaterials, "SB_Right_7000", "M_7090", "Typed remark", "ST_7000", "ST_7001_MID",
         "ST_7007_PRODUCTID = 1000002", "ST_7007_PRODUCTID = 1000001", "ST_7007_PRODUCTID", "ST_7090_REMARKS",
         "ST_7017_TRADEDNAME",
         "INSERT INTO ST_7000 (ST_7001_MID, ST_7002_MATRUN, ST_7004_IIDUSER, ST_7005_RUNMAT, ST_7007_PRODUCTID, "
         "ST_7011_INGREDIENT, ST_7016_PRODNAME, ST_7050_PROD_CODE) VALUES (%1, 2, 1, 2, 1000002, 0, 'New product', 0)",
         masterProducts(QString()), {}, {}, QStringLiteral("9"), {}, "Product 2 (Glue)",
         "UPDATE BAS_7100 SET ST_7190_REMARKS = 'Theirs' WHERE ST_7107_PRODUCTID = 1000002 AND %1 > 0",
         "SELECT ST_7190_REMARKS FROM BAS_7100 WHERE ST_7107_PRODUCTID = 1000002 AND %1 > 0"},
        {"ingredients", T::kMaterials, "SB_Right_7000", "M_7090", "Typed remark", "ST_7000", "ST_7001_MID",
         "ST_7007_PRODUCTID = 1000003", "ST_7007_PRODUCTID = 1000001", "ST_7007_PRODUCTID", "ST_7090_REMARKS",
         "ST_7018_PRODVERSION",
         "INSERT INTO ST_7000 (ST_7001_MID, ST_7002_MATRUN, ST_7004_IIDUSER, ST_7005_RUNMAT, ST_7007_PRODUCTID, "
         "ST_7011_INGREDIENT, ST_7012_PARENT, ST_7016_PRODNAME, ST_7050_PROD_CODE) VALUES (%1, 2, 1, 3, 1000003, 1, "
         "1000001, 'New ingredient', 0)",
         masterProducts(QStringLiteral(
             "UPDATE ST_7000 SET ST_7002_MATRUN = 3 WHERE ST_7001_MID = :M AND ST_7007_PRODUCTID = 1000002; "
             "INSERT INTO ST_7000 (ST_7001_MID, ST_7002_MATRUN, ST_7004_IIDUSER, ST_7005_RUNMAT, ST_7007_PRODUCTID, "
             "ST_7011_INGREDIENT, ST_7012_PARENT, ST_7016_PRODNAME, ST_7050_PROD_CODE) VALUES (:M, 2, 1, 3, "
             "1000003, 1, 1000001, 'Solvent', 0); "
             "UPDATE OR INSERT INTO BAS_7100 (ST_7104_IIDUSER, ST_7105_RUNMAT, ST_7107_PRODUCTID, ST_7108_PUB_REGUL, "
             "ST_7111_INGREDIENT, ST_7112_PARENT, ST_7116_PRODNAME, ST_7117_TRADEDNAME, ST_7118_PRODVERSION, "
             "ST_7150_PROD_CODE, ST_7190_REMARKS) VALUES (1, 3, 1000003, 0, 1, 1000001, 'Solvent', NULL, NULL, 0, "
             "NULL) MATCHING (ST_7107_PRODUCTID);")),
         {}, {}, QStringLiteral("9"), {}, "Product 2 (Solvent)",
         "UPDATE BAS_7100 SET ST_7190_REMARKS = 'Theirs' WHERE ST_7107_PRODUCTID = 1000003 AND %1 > 0",
         "SELECT ST_7190_REMARKS FROM BAS_7100 WHERE ST_7107_PRODUCTID = 1000003 AND %1 > 0"},
        // The lines of activity 2: product 1000001, then 1000002.
        {"used materials", T::kUsedMaterials, "ASG_5300", "XE_5320", "26", "ST_5300", "ST_5301_MID",
         "ST_5305_AID = 2 AND ST_5307_PRO = 1000002", "ST_5305_AID = 2 AND ST_5307_PRO = 1000001", "ST_5307_PRO",
         "ST_5320_AMOUNT_USED", "ST_5310_USED_AS",
         "INSERT INTO ST_5300 (ST_5301_MID, ST_5305_AID, ST_5307_PRO, ST_5308_SORT, ST_5310_USED_AS) VALUES (%1, 2, "
         "1000002, 2, 2)",
         "UPDATE ST_5300 SET ST_5310_USED_AS = 1, ST_5320_AMOUNT_USED = NULL WHERE ST_5301_MID = %1", {}, {},
         QStringLiteral("9"), {}, "Line 2 (Glue)", {}, {}, {}, "26.00000000000000"},
        // The series' one premise, shown and saved with its master row
        // (numbered as the series here).
        {"premise", T::kPremise, nullptr, "M_1090", "Typed remark", "BAS_1100", "BAS_1102_PID", "1 = 1", "1 = 0",
         "BAS_1102_PID", "BAS_1190_REM", "BAS_1104_PREMISE",
         "EXECUTE BLOCK AS BEGIN INSERT INTO ST_1000 (ST_1001_MID, ST_1002_PID, ST_1003_PREMRUN) VALUES (%1, 501, 1); "
         "UPDATE OR INSERT INTO BAS_1100 (BAS_1102_PID, BAS_1103_IID, BAS_1104_PREMISE, BAS_1142_ID_SECRET) VALUES "
         "(501, 1, 'Other works', 0) MATCHING (BAS_1102_PID); END",
         {}, "UPDATE ST_5000 SET ST_5040_AC_TEXT = 'Theirs' WHERE ST_5001_MID = %1 AND ST_5005_AID = 1", {},
         QStringLiteral("9"), {}, {}, {}, {}, "DELETE FROM ST_1000 WHERE ST_1001_MID = %1", nullptr, true},
        // The series' files, the second one's remark typed into its preview
        // (stored by the preview's save), the internal reference as well.
        {"file attachments", T::kMeasurement, "LB_0007", "M_0007", "Typed remark", "ST_2500", "ST_2501_MID",
         "ST_2508_SORTNO = 2", "ST_2508_SORTNO = 1", "ST_2502_FILE_ID", "ST_2580_REMARKS", "ST_2510_SHORT_NAME",
         "INSERT INTO ST_2500 (ST_2501_MID, ST_2502_FILE_ID, ST_2503_FILEPOSITION, ST_2504_MARKLOC, ST_2508_SORTNO, "
         "ST_2510_SHORT_NAME, ST_2511_FILENAME, ST_2512_EXT, ST_2530_VALID, ST_2540_SECRET) VALUES (%1, %1 * 10000 + "
         "2, 'M', '0', 2, 'New file', 'new.txt', '.txt', '0', 0)",
         "INSERT INTO ST_2500 (ST_2501_MID, ST_2502_FILE_ID, ST_2503_FILEPOSITION, ST_2504_MARKLOC, ST_2508_SORTNO, "
         "ST_2510_SHORT_NAME, ST_2511_FILENAME, ST_2512_EXT, ST_2530_VALID, ST_2540_SECRET) SELECT %1, %1 * 10000 + "
         "n, 'M', '0', n, IIF(n = 1, 'Plan', 'Photo'), IIF(n = 1, 'plan.pdf', 'photo.jpg'), IIF(n = 1, '.pdf', "
         "'.jpg'), '0', 0 FROM (SELECT 1 AS n FROM RDB$DATABASE UNION ALL SELECT 2 FROM RDB$DATABASE)",
         {}, {}, QStringLiteral("9"), {}, QStringLiteral("file \"Photo\""), {}, {}, {}, nullptr, false, "XE_0010",
         "SB_0007_1",
         "UPDATE ST_5000 SET ST_5095_REM = 'Theirs too' WHERE ST_5001_MID = %1 AND ST_5005_AID = 2"},
    };
    const std::vector<Elsewhere> cases{Elsewhere::AnotherRecord, Elsewhere::OtherField,  Elsewhere::SameField,
                                       Elsewhere::Deleted,       Elsewhere::KeyReused,   Elsewhere::Renumbered,
                                       Elsewhere::SharedField,   Elsewhere::NewDiffersInTyped, Elsewhere::SeriesAnew};
    const std::vector<Buttons> buttons{
        {"worker times", {"SB_Order_Up_5800", "SB_Order_Down_5800"}, "SB_Act_5800"},
        {"measures", {"SB_Order_Up_4000", "SB_Order_Down_4000"}, nullptr},
        {"local controls", {"SB_Order_Up_4000", "SB_Order_Down_4000"}, "SB_OK_4000"},
        {"sample points", {"SB_Order_Up_3100", "SB_Order_Down_3100"}, nullptr},
        {"analysis values", {"SB_Order_Up_9000", "SB_Order_Down_9000"}, nullptr},
        {"products", {}, "SB_OK_7000"},
        {"ingredients", {}, "SB_OK_7000"},
        {"used materials", {"SB_Right_5300", "SB_Left_5300"}, nullptr},
    };
    const std::vector<int> nodes{T::kMeasurement, T::kPremise,     T::kLocations,     T::kRmm,
                                 T::kWorkers,     T::kActivities,  T::kSecondSources, T::kWorkerTimes,
                                 T::kSamples,     T::kSamplePoints, T::kMaterials,    T::kUsedMaterials,
                                 T::kAnalysis,    T::kRawData};
    // The save started as the user starts it. A navigation is a click of
    // the mouse on the node, as the user clicks it.
    auto startSave = [&](Start start, int target, QWidget* page, const char* name, const std::vector<Buttons>& own) {
        const auto b = std::find_if(own.begin(), own.end(),
                                    [name](const Buttons& x) { return QLatin1String(x.page) == QLatin1String(name); });
        switch (start) {
        case Start::CtrlS:
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), Qt::Key_S,
                            Qt::ControlModifier);
            break;
        case Start::SaveButton:
            window->SB_Speichern->click();
            break;
        case Start::Navigation: {
            kelpo::TreeView* tree = window->Tree1;
            kelpo::TreeNode* node = window->series.treemaker->findNodebyTag(*tree->model(), target);
            ASSERT_NE(node, nullptr) << target;
            const QRect r = tree->nodeRect(node);
            tree->verticalScrollBar()->setValue(r.top() - tree->viewport()->height() / 2);
            // Its upper edge: the last node may be cut off by the view.
            const QPoint at = QPoint(r.center().x(), r.top() + 1) -
                              QPoint(tree->horizontalScrollBar()->value(), tree->verticalScrollBar()->value());
            ASSERT_TRUE(tree->viewport()->rect().contains(at))
                << target << " " << r.top() << "," << r.left() << " " << tree->viewport()->height() << " "
                << tree->verticalScrollBar()->maximum() << " " << tree->isVisible();
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
            break;
        }
        case Start::Step: {
            ASSERT_NE(b, own.end());
            QToolButton* step = nullptr;
            for (const QString& n : b->step)
                if (auto* x = page->findChild<QToolButton*>(n); x && x->isEnabled() && !step)
                    step = x;
            ASSERT_NE(step, nullptr) << name;
            step->click();
            break;
        }
        case Start::PageOk:
            ASSERT_NE(b, own.end());
            page->findChild<QToolButton*>(QLatin1String(b->ok))->click();
            break;
        case Start::CloseYes:
            window->close();
            break;
        }
    };
    int mid = kMid + 100;
    auto run = [&](const RecordPage& p, Elsewhere e, Start start, int target) {
            ++mid;
            // A premise of its own where its master row is typed into.
            const int premise = p.table == QLatin1String("BAS_1100") ? mid : 500;
            testsupport::storeFixtureSeries(mid, 1, premise);
            if (!p.setUp.isEmpty())
                testsupport::supportExecute(p.setUp.arg(mid));
            // The next series is opened from the header page, as a user opens it.
            ASSERT_NO_FATAL_FAILURE(choose(T::kMeasurement));
            ASSERT_NO_FATAL_FAILURE(openSeries(mid));
            msgs.defaultAnswer = 0;
            ASSERT_NO_FATAL_FAILURE(choose(p.tag));
            // Keys go to the window the user works in.
            window->activateWindow();
            QApplication::setActiveWindow(window.get());
            QWidget* page = window->activePage();
            if (p.alsoTyped)
                typeText(page->findChild<QWidget*>(QLatin1String(p.alsoTyped)), QStringLiteral("Typed too"));
            if (p.step) {
                // A step button, or a grid whose second line is chosen.
                QWidget* step = page->findChild<QWidget*>(QLatin1String(p.step));
                ASSERT_NE(step, nullptr);
                if (auto* grid = qobject_cast<kelpo::TAlignStringGrid*>(step)) {
                    grid->setRow(2);
                    emit grid->OnClick();
                } else if (auto* list = qobject_cast<QListWidget*>(step)) {
                    ASSERT_GE(list->count(), 2);
                    list->setCurrentRow(1);
                    emit list->itemClicked(list->item(1));
                } else {
                    qobject_cast<QToolButton*>(step)->click();
                }
            }
            if (p.reach)
                ASSERT_NO_FATAL_FAILURE(p.reach(page));
            auto* field = page->findChild<QWidget*>(QLatin1String(p.field));
            ASSERT_NE(field, nullptr);
            typeText(field, QLatin1String(p.typed));

            const QString where = QStringLiteral("%1 = %2 AND ").arg(p.mid, QString::number(mid));
            QStringList elsewhere;
            switch (e) {
            case Elsewhere::AnotherRecord:
                if (!p.another.isEmpty())
                    elsewhere << p.another.arg(mid);
                else
                    elsewhere << QStringLiteral("UPDATE %1 SET %2 = 9 WHERE %3%4")
                                     .arg(p.table, p.typedColumn, where, p.otherKey);
                break;
            case Elsewhere::SharedField:
                // Another series' save: no claim of this one.
                other.executeImmediate(p.shared.arg(mid));
                break;
            case Elsewhere::OtherField:
                elsewhere << QStringLiteral("UPDATE %1 SET %2 = %5 WHERE %3%4")
                                 .arg(p.table, p.otherColumn, where, p.typedKey, p.otherValue);
                break;
            case Elsewhere::Renumbered:
                for (const QString& sql : p.renumber)
                    elsewhere << sql.arg(mid);
                break;
            case Elsewhere::SameField:
                elsewhere << QStringLiteral("UPDATE %1 SET %2 = 9 WHERE %3%4")
                                 .arg(p.table, p.typedColumn, where, p.typedKey);
                break;
            case Elsewhere::NewDiffersInTyped:
                // Written below: a copy of the row, the typed column changed.
                break;
            case Elsewhere::KeyReused:
            case Elsewhere::Deleted:
                elsewhere << (p.remove.isEmpty()
                                  ? QStringLiteral("DELETE FROM %1 WHERE %2%3").arg(p.table, where, p.typedKey)
                                  : p.remove.arg(mid));
                if (e == Elsewhere::KeyReused)
                    elsewhere << p.reuse.arg(mid);
                break;
            case Elsewhere::SavedAgainAsRead:
                // Written again as they are: the same values, new record
                // versions. The analysis values are left as read.
                for (const kelpo::SeriesTable& t : kelpo::seriesTables())
                    if (t.table != QLatin1String("ST_9000"))
                        elsewhere << QStringLiteral("UPDATE %1 SET %2 = %2 WHERE %2 = %3")
                                         .arg(t.table, t.seriesColumn)
                                         .arg(mid);
                break;
            case Elsewhere::SeriesAnew: {
                // Deleted with all its rows on the other workstation, then
                // stored again under its number, as it was read here but
                // for the day it was entered.
                fb::Transaction tr(other);
                tr.start();
                for (const kelpo::SeriesTable& t : kelpo::seriesTables()) {
                    fb::Statement st(tr);
                    st.setSql(QStringLiteral("DELETE FROM %1 WHERE %2 = %3").arg(t.table, t.seriesColumn).arg(mid));
                    st.execute();
                }
                tr.commit();
                testsupport::storeFixtureSeries(mid, 1, premise);
                if (!p.setUp.isEmpty())
                    testsupport::supportExecute(p.setUp.arg(mid));
                // Entered on a day of its own.
                testsupport::supportExecute(
                    QStringLiteral("UPDATE ST_0000 SET ST_0005_INPUTDATE = '2025-03-02' WHERE ST_0001_MEASUREID = %1")
                        .arg(mid));
                break;
            }
            }
            if (!p.withEvery.isEmpty() && e != Elsewhere::SeriesAnew)
                elsewhere << p.withEvery.arg(mid);
            if (!elsewhere.isEmpty() || e == Elsewhere::NewDiffersInTyped) {
                OpenSeries seen;
                seen.open(mid, 1, SeriesClaim::currentVersion(other, mid, 1));
                SeriesClaim claim(other, seen);
                ASSERT_EQ(claim.take(), SeriesClaim::Outcome::Claimed);
                // The header row is written in the claim's hold, as the
                // window writes it.
                fb::Transaction* hold = p.table == QLatin1String("ST_0000") || e == Elsewhere::SavedAgainAsRead
                                            ? SeriesClaim::headerHold(other)
                                            : nullptr;
                fb::Transaction own(other);
                fb::Transaction& tr = hold ? *hold : own;
                if (!hold)
                    tr.start();
                if (e == Elsewhere::NewDiffersInTyped)
                    ASSERT_NO_FATAL_FAILURE(storeAnew(tr, p.table, where + p.typedKey, p.typedColumn));
                for (const QString& sql : elsewhere) {
                    fb::Statement st(tr);
                    st.setSql(sql);
                    st.execute();
                }
                if (hold)
                    SeriesClaim::headerWritten(other);
                else
                    tr.commit();
                claim.finish();
            }
            const QString rowsSql = QStringLiteral("SELECT %1 || '|' || %2 || '|' || %3 FROM %4 WHERE %5 = %6 ORDER BY 1")
                                        .arg(p.key, textOf(p.typedColumn), textOf(p.otherColumn), p.table, p.mid)
                                        .arg(mid);
            const QStringList theirs = testsupport::queryRows(rowsSql);
            const QString typedKey =
                testsupport::queryRows(QStringLiteral("SELECT %1 FROM %2 WHERE %3%4").arg(p.key, p.table, where,
                                                                                        p.typedKey))
                    .value(0);

            // The save started as the user starts it; the close question
            // comes first where closing starts it.
            msgs.clear();
            if (start == Start::CloseYes)
                msgs.queueAnswer(0);   // Save the changes before closing? Yes
            msgs.queueAnswer(0);       // Open again with my input
            ASSERT_NO_FATAL_FAILURE(startSave(start, target, page, p.name, buttons));
            ASSERT_TRUE(window->isVisible()) << "the window stays open";
            const int first = start == Start::CloseYes ? 1 : 0;
            ASSERT_GE(msgs.shown.size(), first + 1) << msgs.lastText().toStdString();
            if (e == Elsewhere::Deleted && p.table == QLatin1String("ST_0000")) {
                // The series itself is gone: nothing to open again; the
                // typed text stays on the screen, and nothing is stored.
                EXPECT_EQ(msgs.shown.size(), first + 1);
                EXPECT_TRUE(msgs.shown[first].text.contains(QStringLiteral("deleted"))) << msgs.lastText().toStdString();
                EXPECT_EQ(field->property("plainText").toString(), QLatin1String(p.typed));
                EXPECT_EQ(testsupport::queryRows(rowsSql), QStringList());
                // The navigation to the next series says so again; its
                // opening drops the input.
                msgs.clear();
                msgs.defaultAnswer = 1;   // "Open and lose the input"
                return;
            }
            ASSERT_EQ(msgs.shown[first].buttons, (QStringList{"Open again with my input", "Not now"}))
                << msgs.shown[first].text.toStdString();
            // The command that saved stays on the page the series was
            // opened again on.
            EXPECT_EQ(window->activePage(), page);
            const bool back = e == Elsewhere::AnotherRecord || e == Elsewhere::SavedAgainAsRead ||
                              (p.keyNeverReused && e == Elsewhere::OtherField);
            if (back) {
                EXPECT_EQ(msgs.shown.size(), first + 1) << msgs.lastText().toStdString();
                // The page shows the record the input went back into.
                const QString shown = qobject_cast<QLineEdit*>(field) ? qobject_cast<QLineEdit*>(field)->text()
                                      : qobject_cast<QPlainTextEdit*>(field)
                                          ? qobject_cast<QPlainTextEdit*>(field)->toPlainText()
                                          : QLatin1String(p.typed);
                EXPECT_EQ(shown, QLatin1String(p.typed));
            } else {
                EXPECT_EQ(msgs.shown.size(), first + 2) << "the input is named";
                EXPECT_TRUE(msgs.lastText().contains(QLatin1Char('"') + QLatin1String(p.typed) + QLatin1Char('"')))
                    << msgs.lastText().toStdString();
                if (!p.seen.isEmpty())
                    EXPECT_TRUE(msgs.lastText().contains(p.seen)) << msgs.lastText().toStdString();
                if (e == Elsewhere::SeriesAnew)
                    EXPECT_TRUE(msgs.lastText().contains(QStringLiteral("deleted elsewhere")))
                        << msgs.lastText().toStdString();
                // A file is stored by its id: gone, it was deleted.
                if (e == Elsewhere::Deleted && p.table == QLatin1String("ST_2500"))
                    EXPECT_TRUE(msgs.lastText().contains(p.seen + QStringLiteral(", deleted elsewhere")))
                        << msgs.lastText().toStdString();
                // The header names the field changed elsewhere, not the one typed.
                if (p.table == QLatin1String("ST_0000") && e == Elsewhere::OtherField)
                    EXPECT_TRUE(msgs.lastText().contains(
                        QStringLiteral("changed elsewhere since it was read here (\"%1\"); typed: \"%2\"")
                            .arg(kelpo::EntryPage::fieldCaption(seriesPage().XE_0040),
                                 kelpo::EntryPage::fieldCaption(field))))
                        << msgs.lastText().toStdString();
            }

            msgs.clear();
            if (p.store)
                page->findChild<QToolButton*>(QLatin1String(p.store))->click();
            ctrlS();
            EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
            QStringList expected = theirs;
            if (back)
                for (QString& row : expected)
                    if (row.section(QLatin1Char('|'), 0, 0) == typedKey) {
                        QStringList parts = row.split(QLatin1Char('|'));
                        parts[1] = QLatin1String(p.storedAs ? p.storedAs : p.typed);
                        row = parts.join(QLatin1Char('|'));
                    }
            EXPECT_EQ(testsupport::queryRows(rowsSql), expected);
            if (e == Elsewhere::SharedField)
                EXPECT_EQ(testsupport::queryRows(p.sharedRow.arg(mid)), QStringList{"Theirs"});
    };
    for (const QString& name : names)
        ASSERT_TRUE(std::any_of(pages.begin(), pages.end(), [&](const RecordPage& p) { return name == p.name; }))
            << name.toStdString();
    for (const RecordPage& p : pages) {
        if (!names.contains(QLatin1String(p.name)))
            continue;
        std::vector<Elsewhere> apply;
        for (Elsewhere e : cases)
            if (!((e == Elsewhere::AnotherRecord && p.otherKey.isEmpty() && p.another.isEmpty()) ||
                  (e == Elsewhere::Renumbered && p.renumber.isEmpty()) ||
                  (e == Elsewhere::SharedField && p.shared.isEmpty()) ||
                  // The header's key is the series': a new one is the series stored anew.
                  (e == Elsewhere::NewDiffersInTyped && (p.table == QLatin1String("ST_0000") ||
                                                         p.table == QLatin1String("BAS_1100")))))
                apply.push_back(e);
        const auto own = std::find_if(buttons.begin(), buttons.end(),
                                      [&p](const Buttons& b) { return QLatin1String(b.page) == QLatin1String(p.name); });
        std::vector<Start> starts{Start::CtrlS, Start::SaveButton, Start::CloseYes};
        if (own != buttons.end() && !own->step.isEmpty())
            starts.push_back(Start::Step);
        if (own != buttons.end() && own->ok)
            starts.push_back(Start::PageOk);
        // Every case by every way that is not a navigation, and a click onto
        // each other node of the navigation, the cases taken in turn.
        // Every row read saved again elsewhere as it was read: the records
        // typed into are the ones read, and the input goes back.
        std::vector<Elsewhere> byStart = apply;
        byStart.push_back(Elsewhere::SavedAgainAsRead);
        for (Elsewhere e : byStart)
            for (Start s : starts) {
                SCOPED_TRACE(std::string(p.name) + ": " + caseName(e) + ", " + startName(s));
                ASSERT_NO_FATAL_FAILURE(run(p, e, s, 0));
            }
        int turn = 0;
        for (int tag : nodes) {
            // The nodes the navigation shows, but the page's own.
            kelpo::TreeNode* node = window->series.treemaker->findNodebyTag(*window->Tree1->model(), tag);
            if (tag == p.tag || !node || window->Tree1->nodeRect(node).isEmpty())
                continue;
            const Elsewhere e = apply[turn++ % apply.size()];
            SCOPED_TRACE(std::string(p.name) + ": " + caseName(e) + ", a click on the node " + std::to_string(tag));
            ASSERT_NO_FATAL_FAILURE(run(p, e, Start::Navigation, tag));
        }
    }
}


} // namespace reopening
