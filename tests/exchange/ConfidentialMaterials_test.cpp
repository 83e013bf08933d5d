// A "Basic data only" material edited at one database of the institute: a
// full export brings the edit whole to the other database, new there or
// replacing its copy; a file without confidential data brings its basic
// data only, and the question and the closing box name the fields kept;
// another institute gets the basic data only from either file.
#include "tests/exchange/InstituteSites.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using xtest::kS1;
using xtest::rows;
using xtest::s1;
using xtest::Site;

class ConfidentialMaterialsTest : public xtest::InstituteSitesTest {
protected:
    // The seeded "Basic data only" material of S1 (product 9002): its trade name and remark.
    static QStringList basic(const QString& db)
    {
        return rows(db,
                    QStringLiteral("SELECT ST_7050_PROD_CODE || ' ' || COALESCE(ST_7017_TRADEDNAME, '-') || ' / ' || "
                                   "COALESCE(ST_7090_REMARKS, '-') FROM ST_7000 "
                                   "WHERE ST_7001_MID = ? AND ST_7007_PRODUCTID = 9002"),
                    {kS1});
    }
    // At 7: S1's "Basic data only" material gets a new trade name and a remark.
    static void editAt7(const Site& s7)
    {
        editMaterial(s7, kS1, QStringLiteral("9002"), [](TMaterialsData& m) {
            m.mST_7017_TRADENAME = QStringLiteral("Trade of 7, new");
            m.mST_7090_REMARKS = QStringLiteral("Remark of 7, new");
        });
    }
};

const QStringList kEdited = {"5 Trade of 7, new / Remark of 7, new"};
const QStringList kBefore = {"5 Trade secret / -"};

TEST_F(ConfidentialMaterialsTest, TheInstitutesDatabasesTakeItWholeAnotherInstituteItsBasicDataOnly)
{
    runCases({
        {"a full export of 7, imported at 7b new and then over its copy",
         [&] {
             send(s7, s7b, &TClientForm::BBtn_Senden, {s1});
             ASSERT_EQ(basic(s7b.db), kBefore);
             editAt7(s7);
             ASSERT_EQ(basic(s7.db), kEdited);
             // The file holds S1: the export replaces it, the import 7b's copy.
             send(s7, s7b, &TClientForm::BBtn_Senden, {s1});
             EXPECT_EQ(basic(s7b.db), kEdited);
             EXPECT_FALSE(lastBox().contains(QLatin1String("kept as stored here"))) << lastBox().toStdString();
         }},
        {"a file without confidential data of 7 at 7b: the rest of the row stays, named",
         [&] {
             send(s7, s7b, &TClientForm::BBtn_Senden, {s1});
             // As the page stores a product without ingredients, with a remark typed at 7b.
             xtest::exec(s7b.db, {"UPDATE ST_7000 SET ST_7070_CHILD_YN = 0, ST_7071_CHILD_COUNT = 0, "
                                  "ST_7090_REMARKS = 'Remark of 7b' WHERE ST_7007_PRODUCTID = 9002"});
             editAt7(s7);
             newFile(s7);
             send(s7, s7b, &TClientForm::BBtn_Export_without, {s1});
             EXPECT_EQ(basic(s7b.db), QStringList{"5 Trade secret / Remark of 7b"});
             // The fields typed, not the ingredients' count the tree gives.
             const QString named = QStringLiteral("the confidential material \"Basic\" (product 9002, code 5 (Basic "
                                                  "data only)): the file's copy carries its basic data only; kept as "
                                                  "stored here: Trade name, Remarks");
             // The replace question and the closing box.
             ASSERT_EQ(msgs.shown.size(), 2);
             for (const auto& m : msgs.shown)
                 EXPECT_TRUE(m.text.contains(named) && !m.text.contains(QLatin1String("Ingredients")) &&
                             !m.text.contains(QLatin1String("CHILD")))
                     << m.text.toStdString();
         }},
        {"either file of 7 at 8",
         [&] {
             editAt7(s7);
             for (QPushButton* TClientForm::*button : {&TClientForm::BBtn_Senden, &TClientForm::BBtn_Export_without}) {
                 newFile(s7);
                 send(s7, s8, button, {s1});
                 EXPECT_EQ(basic(s8.db), QStringList{"5 - / -"});
                 EXPECT_EQ(holding(s8.db, {"of 7, new", "Trade secret"}), QStringList{});
             }
         }},
    });
}

} // namespace
