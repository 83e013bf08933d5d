/*
 * Checks how local controls are saved, loaded, numbered, searched and deleted in ST_4100, and how
 * catalogue entries and their pictures are read from RMM_CLASS and N_PICTURES. Helpers build
 * controls in memory or write and read rows with plain SQL, so a save or delete is judged without
 * relying on the load. Controls belong to a measure through series, location and measure number,
 * and a save replaces that whole group. Database errors while saving, loading or deleting controls
 * end up as shown messages, which the tests read from msgs, whereas the catalogue reads throw.
 */
#include "core/RMMClassesData.h"

#include "tests/core/SeriesDbHelpers.h"
#include "tests/support/QtPrinters.h"

#include <QBuffer>
#include <QColor>
#include <stdexcept>

using namespace seriesdb;

namespace {

// Builds a control in memory only. The four fields set to -1 stand for "no answer", and without a
// given code the number supplies one: 5 gives "LC5".
std::unique_ptr<TRMMClassesData> control(int mid, int lid, int lcid, int no, const QString& code = QString())
{
    auto c = std::make_unique<TRMMClassesData>();
    c->mST_4101_MID = mid;
    c->mST_4102_PNO = 1;
    c->mST_4103_LID = lid;
    c->mST_4104_LCID = lcid;
    c->mST_4110_LC_ID_NO = no;
    c->mST_4120_LC_CODE = code.isEmpty() ? QStringLiteral("LC%1").arg(no) : code;
    c->mST_4131_UNIT = -1;
    c->mST_4135_RECIRC = -1;
    c->mST_4140_FILTER_YN = -1;
    c->mST_4141_EFF_VENT = -1;
    return c;
}

// Goes past save_RMM, so a test can set up rows that the class itself did not write.
void insertControlRow(int mid, int lid, int lcid, int no)
{
    exec("INSERT INTO ST_4100 (ST_4101_MID, ST_4103_LID, ST_4104_LCID, ST_4110_LC_ID_NO, ST_4120_LC_CODE) "
         "VALUES (?, ?, ?, ?, 'stored')",
         {mid, lid, lcid, no});
}

// Sorted by number, so the comparison does not depend on the order in which rows were stored.
QVariantList numbersOf(int mid, int lid, int lcid)
{
    return column("SELECT ST_4110_LC_ID_NO FROM ST_4100 WHERE ST_4101_MID = ? AND ST_4103_LID = ? AND "
                  "ST_4104_LCID = ? ORDER BY ST_4110_LC_ID_NO",
                  {mid, lid, lcid});
}

// JPEG is lossy: the colour comes back only roughly, and a test needs a tolerance for it.
QByteArray jpegBytes(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

void insertCatalogueEntry(int rid, int lang, const QString& code, const QString& title, const QVariant& pictureId,
                          int showVent)
{
    // Only the entries and pictures of the test: the demo catalogue goes first.
    exec("DELETE FROM RMM_CLASS WHERE RMM_RID > 2200");
    // Removes only ids above 2200. Test entries use small ids and therefore survive the next call
    // of this helper.
    exec("DELETE FROM N_PICTURES WHERE NP_RID > 2200");
    // The texts are derived from the code, so "V2" gets "class V2" and "sub V2". The code is bound
    // five times, and the values must keep the order of the placeholders.
    exec("INSERT INTO RMM_CLASS (RMM_RID, RMM_LANG, RMM_CODE, RMM_CLASS, RMM_SUBCLASS, RMM_SUBSUBCLASS, RMM_TITEL, "
         "RMM_DEFINITION, RMM_PICT_ID, RMM_SHOW_VENT) VALUES (?, ?, ?, 'class ' || ?, 'sub ' || ?, 'subsub ' || ?, "
         "?, 'definition of ' || ?, ?, ?)",
         {rid, lang, code, code, code, code, title, code, pictureId, showVent});
}

using RMMClassesDataTest = SeriesDbTest;

} // namespace

TEST_F(RMMClassesDataTest, SaveAndLoadKeepNoAnswerCodesAndConvertNumbers)
{
    TRMMClassesList liste;
    // Number 2 goes in before number 1, so the load has to sort.
    liste.push_back(control(10, 1, 2, 2));
    // A decimal comma is accepted as well as the point in the next line. The column holds the
    // number 2.5, and loading gives back "2.5", not the text typed.
    liste.back()->mST_4130_VOL_FLOW = QStringLiteral("2,5");
    liste.back()->mST_4144_OP_AIRFLOW = QStringLiteral("0.75");
    // 0 is a real answer and has to stay distinct from -1 through save and load.
    liste.back()->mST_4135_RECIRC = 0;
    liste.back()->mST_4140_FILTER_YN = 1;
    liste.back()->mST_4131_UNIT = 162;
    liste.back()->mST_4143_FILTER_GROUP = QStringLiteral("HEPA");
    liste.push_back(control(10, 1, 2, 1));   // all codes -1, volume flow empty
    TRMMClassesData::save_RMM(liste);
    EXPECT_TRUE(msgs.shown.isEmpty());

    EXPECT_EQ(scalar("SELECT ST_4130_VOL_FLOW FROM ST_4100 WHERE ST_4110_LC_ID_NO = 2").toDouble(), 2.5);
    // Both -1 and an empty volume flow are stored as NULL.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ST_4100 WHERE ST_4110_LC_ID_NO = 1 AND ST_4130_VOL_FLOW IS NULL AND "
                    "ST_4131_UNIT IS NULL AND ST_4135_RECIRC IS NULL AND ST_4140_FILTER_YN IS NULL AND "
                    "ST_4141_EFF_VENT IS NULL AND ST_4142_FILTER_CLASS IS NULL"),
              1);

    auto loaded = TRMMClassesData::load_RMM(10, 1, 2);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->size(), 2u);
    const TRMMClassesData& first = *(*loaded)[0];
    const TRMMClassesData& second = *(*loaded)[1];
    EXPECT_EQ(first.mST_4110_LC_ID_NO, 1);
    // The running number is the position in the loaded list, counted from one.
    EXPECT_EQ(first.mLfdNr, 1);
    // Recirculation and filter stored as NULL stay "no answer", not 0.
    EXPECT_EQ(first.mST_4135_RECIRC, -1);
    EXPECT_EQ(first.mST_4140_FILTER_YN, -1);
    EXPECT_EQ(first.mST_4131_UNIT, -1);
    EXPECT_EQ(first.mST_4141_EFF_VENT, -1);
    EXPECT_EQ(first.mST_4130_VOL_FLOW, "");
    EXPECT_EQ(second.mLfdNr, 2);
    EXPECT_EQ(second.mST_4135_RECIRC, 0);
    EXPECT_EQ(second.mST_4140_FILTER_YN, 1);
    EXPECT_EQ(second.mST_4131_UNIT, 162);
    EXPECT_EQ(second.mST_4130_VOL_FLOW, "2.5");
    EXPECT_EQ(second.mST_4144_OP_AIRFLOW, "0.75");
    EXPECT_EQ(second.mST_4143_FILTER_GROUP, "HEPA");
    EXPECT_EQ(second.mST_4102_PNO, 1);
}

TEST_F(RMMClassesDataTest, SaveReplacesOneMeasureOrNothing)
{
    insertControlRow(10, 1, 2, 1);
    // Number 7 is not in the list saved below, so the save has to remove it.
    insertControlRow(10, 1, 2, 7);
    insertControlRow(10, 1, 3, 1);   // another measure of the location

    TRMMClassesList liste;
    liste.push_back(control(10, 1, 2, 1));
    liste.push_back(control(10, 1, 2, 2));
    TRMMClassesData::save_RMM(liste);
    EXPECT_EQ(numbersOf(10, 1, 2), QVariantList({1, 2}));
    EXPECT_EQ(numbersOf(10, 1, 3), QVariantList({1}));

    // Each case damages one control in a way that makes the save fail.
    struct Case {
        const char* what;
        void (*spoil)(TRMMClassesData&);
    };
    const Case cases[] = {
        {"volume flow that is no number", [](TRMMClassesData& c) { c.mST_4130_VOL_FLOW = QStringLiteral("fast"); }},
        {"code too long for its column", [](TRMMClassesData& c) { c.mST_4120_LC_CODE = QString(41, 'c'); }},
        {"number used twice", [](TRMMClassesData& c) { c.mST_4110_LC_ID_NO = 1; }},
    };
    for (const Case& c : cases) {
        // Without this, the message of the previous case would satisfy the check below.
        msgs.clear();
        TRMMClassesList spoiled;
        spoiled.push_back(control(10, 1, 2, 1));
        spoiled.push_back(control(10, 1, 2, 5));
        // Spoils the second control, while the first is valid. The save must therefore also take
        // back work already done: the old numbers 1 and 2 have to be there afterwards.
        c.spoil(*spoiled.back());
        TRMMClassesData::save_RMM(spoiled);
        EXPECT_TRUE(shownDatabaseError()) << c.what;
        EXPECT_EQ(numbersOf(10, 1, 2), QVariantList({1, 2})) << c.what;
    }

    msgs.clear();
    // An empty list names no measure whose rows could be replaced. It counts as a caller's mistake
    // and throws instead of showing a message.
    EXPECT_THROW(TRMMClassesData::save_RMM(TRMMClassesList()), std::invalid_argument);
    // Controls of measures 2 and 3 in one list: the save replaces a single measure, so it refuses
    // and leaves both untouched.
    TRMMClassesList mixed;
    mixed.push_back(control(10, 1, 2, 1));
    mixed.push_back(control(10, 1, 3, 9));
    EXPECT_THROW(TRMMClassesData::save_RMM(mixed), std::invalid_argument);
    EXPECT_EQ(numbersOf(10, 1, 2), QVariantList({1, 2}));
    EXPECT_EQ(numbersOf(10, 1, 3), QVariantList({1}));
    EXPECT_TRUE(msgs.shown.isEmpty());
}

TEST_F(RMMClassesDataTest, NumberingAndDeletes)
{
    TRMMClassesList liste;
    EXPECT_EQ(TRMMClassesData::getNextNo(liste), 1);
    for (int no : {1, 2, 5})
        liste.push_back(control(10, 1, 1, no));
    // Numbering continues after 5 and does not fill the gap at 3.
    EXPECT_EQ(TRMMClassesData::getNextNo(liste), 6);
    TRMMClassesData::save_RMM(liste);

    TRMMClassesData::delete_RMM(10, 1, 1, 5);
    auto reloaded = TRMMClassesData::load_RMM(10, 1, 1);
    ASSERT_TRUE(reloaded);
    // With 5 deleted, 2 is the last number, so 3 follows: numbers freed at the end are given out
    // again.
    EXPECT_EQ(TRMMClassesData::getNextNo(*reloaded), 3);

    insertControlRow(10, 2, 1, 1);
    insertControlRow(20, 1, 1, 1);
    // A zero widens the delete: here it takes all controls of location 1, and with the location
    // also zero those of the whole series. Location 2 and series 20 are the rows that must survive
    // each step.
    TRMMClassesData::delete_RMM(10, 1, 0, 0);
    EXPECT_TRUE(numbersOf(10, 1, 1).isEmpty());
    EXPECT_EQ(numbersOf(10, 2, 1), QVariantList({1}));
    TRMMClassesData::delete_RMM(10, 0, 0, 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ST_4100 WHERE ST_4101_MID = 10"), 0);
    EXPECT_EQ(numbersOf(20, 1, 1), QVariantList({1}));
    EXPECT_TRUE(msgs.shown.isEmpty());
}

TEST_F(RMMClassesDataTest, FindCodeIsExact)
{
    TRMMClassesList liste;
    liste.push_back(control(10, 1, 1, 1, QStringLiteral("E1.2")));
    liste.push_back(control(10, 1, 1, 2, QStringLiteral("e1.3")));
    // The result points at the entry inside the list, so it is valid only as long as the list
    // keeps that entry.
    EXPECT_EQ(TRMMClassesData::findcode(liste, QStringLiteral("e1.3")), liste[1].get());
    // A different case, a blank at either end and an empty code all miss.
    for (const char* miss : {"e1.2", "E1.2 ", " E1.2", ""})
        EXPECT_EQ(TRMMClassesData::findcode(liste, QString::fromLatin1(miss)), nullptr) << miss;
}

TEST_F(RMMClassesDataTest, PictureOfACatalogueEntry)
{
    exec("INSERT INTO N_PICTURES (NP_RID, NP_BLOB) VALUES (1, ?)", {jpegBytes(QSize(24, 16))});
    exec("INSERT INTO N_PICTURES (NP_RID, NP_BLOB) VALUES (2, ?)", {QByteArray("not a picture")});
    exec("INSERT INTO N_PICTURES (NP_RID, NP_BLOB) VALUES (3, NULL)");
    // getImage takes no language, so an entry that exists only in language 2 must still lead to
    // its picture.
    insertCatalogueEntry(1, 2, QStringLiteral("E1.1"), QStringLiteral("Enclosure"), 1, 1);   // language 2 only
    insertCatalogueEntry(2, 1, QStringLiteral("E1.2"), QStringLiteral("Broken"), 2, 0);
    insertCatalogueEntry(3, 1, QStringLiteral("E1.3"), QStringLiteral("Empty"), 3, 0);
    insertCatalogueEntry(4, 1, QStringLiteral("E1.4"), QStringLiteral("None"), QVariant(), 0);

    // Blanks around the code are ignored here, unlike in findcode.
    const QImage image = TRMMClassesData::getImage(QStringLiteral("  E1.1 "));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(24, 16));
    // A pixel from the middle, compared with a tolerance of 12 because of the JPEG compression.
    const QColor pixel = image.pixelColor(12, 8);
    EXPECT_NEAR(pixel.red(), 200, 12);
    EXPECT_NEAR(pixel.green(), 40, 12);

    // Unreadable bytes, a NULL picture, an entry without picture id and an unknown code all give a
    // null image and no exception.
    for (const char* code : {"E1.2", "E1.3", "E1.4", "E9.9"})
        EXPECT_TRUE(TRMMClassesData::getImage(QString::fromLatin1(code)).isNull()) << code;
}

TEST_F(RMMClassesDataTest, CatalogueReads)
{
    // Stored before E1 but expected after it, so the order of the inserts does not decide the
    // order of the list.
    insertCatalogueEntry(3, 1, QStringLiteral("V2"), QStringLiteral("Local exhaust"), QVariant(), 1);
    insertCatalogueEntry(1, 1, QStringLiteral("E1"), QStringLiteral("Enclosure"), 5, 0);
    // The same code in another language. It must not appear among the two entries read for
    // language 1.
    insertCatalogueEntry(2, 2, QStringLiteral("E1"), QStringLiteral("Einhausung"), 5, 0);

    const TRMMCatalogue catalogue = TRMM::getRMM(1);
    ASSERT_EQ(catalogue.size(), 2u);
    EXPECT_EQ(catalogue[0]->mRMM_CODE, "E1");
    EXPECT_EQ(catalogue[0]->mRMM_TITEL, "Enclosure");
    EXPECT_EQ(catalogue[0]->mRMM_PICT_ID, 5);
    EXPECT_EQ(catalogue[0]->mRMM_RID, 1);
    EXPECT_EQ(catalogue[1]->mRMM_CODE, "V2");
    EXPECT_EQ(TRMM::getIndexfromList(catalogue, QStringLiteral("V2")), 1);
    EXPECT_EQ(TRMM::getIndexfromList(catalogue, QStringLiteral("X7")), -1);

    // The entry a new local control takes its class texts from.
    const TRMM entry = TRMM::getRMMbyCode(1, QStringLiteral("V2"));
    EXPECT_EQ(entry.mRMM_CODE, "V2");
    EXPECT_EQ(entry.mRMM_SHOW_VENT, 1);
    EXPECT_EQ(entry.mRMM_CLASS, "class V2");
    EXPECT_EQ(entry.mRMM_SUBCLASS, "sub V2");
    EXPECT_EQ(entry.mRMM_SUBSUBCLASS, "subsub V2");
    // V2 exists only in language 1. The lookup does not switch languages but returns an entry with
    // empty texts.
    EXPECT_EQ(TRMM::getRMMbyCode(2, QStringLiteral("V2")).mRMM_CODE, "");

    EXPECT_EQ(TRMM::getDefinition(1, QStringLiteral("E1")), "definition of E1");
    EXPECT_EQ(TRMM::getDefinition(1, QStringLiteral("X7")), "");
}

TEST_F(RMMClassesDataTest, DatabaseErrors)
{
    testsupport::disconnectNdm();
    // A null pointer marks a failed load, so callers must test it before using the list.
    EXPECT_EQ(TRMMClassesData::load_RMM(10, 1, 1), nullptr);
    TRMMClassesData::delete_RMM(10, 0, 0, 0);
    // One message from the load and one from the delete.
    EXPECT_EQ(msgs.shown.size(), 2);
    EXPECT_TRUE(shownDatabaseError());
    // The catalogue reads and the picture have no handler.
    EXPECT_THROW(TRMM::getRMM(1), fb::Error);
    EXPECT_THROW(TRMMClassesData::getImage(QStringLiteral("E1")), fb::Error);
}
