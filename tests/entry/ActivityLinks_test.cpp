// The links of the activity tree rebuilt from a stored series: labels,
// first-order index and index of every kind, and items whose activity is
// gone; and the look of the tree, pictured for a demo series.
#include "controls/TreeView.h"
#include "core/ActivityRelations.h"
#include "core/Uebersetzer.h"
#include "core/UsedMaterialData.h"
#include "entry/ActivityLinks.h"
#include "tests/core/SeriesDbHelpers.h"
#include "tests/support/FixtureSeries.h"
#include "tests/support/PageFixture.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// Stores the fixture series and puts its activities into the tree without any links, so each test
// calls rebuild for the kinds it wants and sees only their links. The links are read from
// ActivityRelation_Liste, not from the tree.
class ActivityLinksTest : public testsupport::PageFixture {
protected:
    static constexpr int kFixture = 2501002;

    void SetUp() override
    {
        // Goes first because the lines below already use the database and the services.
        PageFixture::SetUp();
        liste_uebersetzungen_80000 = TUebersetzer().ermittel_Liste(&NDM->IBTable_label, 1, 80000);
        testsupport::storeFixtureSeries(kFixture);
        series.messserieNr = QString::number(kFixture);
        // Moves the loaded activities into the window's series, so the holder that load_activity
        // returned can go at the end of the statement.
        series.liste_activity = std::move(*TActivityData::load_activity(kFixture, 1));
        kelpo::TreeModel& tree = *services.activities.model();
        // The tree is prepared before the activities are added. mlfdNr serves both as the number
        // in the label and as the index that links() later selects by.
        series.activityRelation->initActivityTree(tree);
        for (const auto& a : series.liste_activity)
            series.activityRelation->addActivity(
                tree, QStringLiteral("[%1] Activities (x)").arg(a->mlfdNr), a->mlfdNr);
    }
    void TearDown() override
    {
        // The list is global, so it is emptied here and does not carry its captions into the next
        // test.
        liste_uebersetzungen_80000.clear();
        PageFixture::TearDown();
    }

    // "label|index|first order" of one kind under one activity, sorted.
    static QStringList links(int activity, const QString& kind)
    {
        QStringList out;
        for (const auto& a : ActivityRelation_Liste) {
            if (a->mIndex != activity)
                continue;
            // The kinds are the same codes that rebuild takes. Whatever is not one of the first
            // three falls through to the materials, so a mistyped kind would read that list
            // instead of failing.
            const TSubActivityList& l = kind == QLatin1String("3100")   ? a->mSamplePoints
                                        : kind == QLatin1String("4000") ? a->mRMMObject
                                        : kind == QLatin1String("5800") ? a->mWorker
                                                                        : a->mMaterial;
            for (const auto& s : l)
                out << QStringLiteral("%1|%2|%3").arg(s->mBezeichnung).arg(s->mIndex).arg(s->mFirstorderIndex);
        }
        // Sorting frees the expected lists from the order in which rebuild adds the links.
        out.sort();
        return out;
    }
};

TEST_F(ActivityLinksTest, EveryKindFromTheStoredRows)
{
    kelpo::ActivityLinks(series, *services.activities.model())
        .rebuild({QStringLiteral("3100"), QStringLiteral("4000"), QStringLiteral("5800"), QStringLiteral("5300")});

    // The point of sample 2 whose activity 9 does not exist is left out.
    EXPECT_EQ(links(1, QStringLiteral("3100")),
              QStringList({"[1.1] Sample points (01.03 08:11-01.03 09:01)|1|1",
                           "[2.2] Sample points (01.03 08:14-01.03 09:04)|2|2"}));
    // The label gives the sample first and the point second, the stored link the other way round:
    // [1.2] has index 2 and first order 1.
    EXPECT_EQ(links(2, QStringLiteral("3100")), QStringList({"[1.2] Sample points (01.03 08:12-01.03 09:02)|2|1"}));
    // Measures: location position, record position within it (also the index).
    EXPECT_EQ(links(1, QStringLiteral("4000")),
              QStringList({"[1.2] Risk management measures (01.03 08:02-01.03 11:02)|2|1",
                           "[2.1] Risk management measures (01.03 08:01-01.03 11:01)|1|2"}));
    EXPECT_EQ(links(2, QStringLiteral("4000")),
              QStringList({"[1.1] Risk management measures (01.03 08:01-01.03 11:01)|1|1"}));
    // Worker periods: index the period's position, first order the worker's.
    EXPECT_EQ(links(1, QStringLiteral("5800")),
              QStringList({"[1.1] Worker exposure times (01.03 12:01-01.03 13:01)|1|1"}));
    // [1.2] is the second period of the first worker and [2.1] the first period of the second.
    EXPECT_EQ(links(2, QStringLiteral("5800")),
              QStringList({"[1.2] Worker exposure times (01.03 12:02-01.03 13:02)|2|1",
                           "[2.1] Worker exposure times (01.03 12:01-01.03 13:01)|1|2"}));
    // A material group has a single number, so its first order is -1. The 2 in parentheses is the
    // count of its materials, not a time.
    EXPECT_EQ(links(2, QStringLiteral("5300")), QStringList({"[1] Used materials (2)|1|-1"}));
    EXPECT_TRUE(links(1, QStringLiteral("5300")).isEmpty());
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    // The window's lists stay as they were.
    EXPECT_TRUE(series.liste_Points.empty());
    EXPECT_TRUE(series.liste_workers.empty());
}

// Times at midnight show as 00:00; NULL and the zero date-time show nothing.
TEST_F(ActivityLinksTest, TimesOfTheLabels)
{
    // Changes all points of the series. A missing stop leaves the hyphen with nothing behind it,
    // as in (01.03 00:00-).
    testsupport::supportExecute(QStringLiteral("UPDATE ST_3100 SET ST_3114_SAMP_START = '2025-03-01 00:00:00', "
                                               "ST_3115_SAMP_STOP = NULL WHERE ST_3101_MID = %1")
                                    .arg(kFixture));
    // This exact stamp counts as no time at all, although midnight on another day is shown.
    testsupport::supportExecute(QStringLiteral("UPDATE ST_5800 SET ST_5820_WORK_BEGIN = '1899-12-30 00:00:00' "
                                               "WHERE ST_5801_MID = %1")
                                    .arg(kFixture));
    kelpo::ActivityLinks(series, *services.activities.model())
        .rebuild({QStringLiteral("3100"), QStringLiteral("5800")});
    EXPECT_EQ(links(2, QStringLiteral("3100")), QStringList({"[1.2] Sample points (01.03 00:00-)|2|1"}));
    EXPECT_EQ(links(1, QStringLiteral("5800")), QStringList({"[1.1] Worker exposure times (-01.03 13:01)|1|1"}));

    // Stamps of other days and years, on the zero date, over midnight, with
    // parts of a second; a measure's times, the same way.
    const char* cases[][3] = {
        {"2024-12-31 23:59:59", "2025-01-01 00:00:00", "31.12 23:59-01.01 00:00"},
        {"2025-03-01 23:30:00", "2025-03-02 00:15:00", "01.03 23:30-02.03 00:15"},
        {"1899-12-30 08:30:00", "1899-12-30 00:00:00.5000", "30.12 08:30-30.12 00:00"},
        {"2025-03-02 00:00:00.5000", "2025-03-02 00:00:59.9990", "02.03 00:00-02.03 00:00"},
        {"0999-01-02 10:05:00", "0001-01-01 00:00:00", "02.01 10:05-01.01 00:00"},
        {"9999-12-31 23:59:59.9999", "1000-01-01 00:00:00", "31.12 23:59-01.01 00:00"},
    };
    // Only the exact zero stamp stays blank: half a second later, in the third row, already shows
    // as 30.12 00:00. Seconds and their parts are cut off, not rounded, so 00:00:59.9990 stays
    // 00:00 and 23:59:59.9999 stays 23:59 of the same day.
    for (const auto& [from, to, shown] : cases) {
        // The series number replaces %1 first; from and to then go in through one call, so neither
        // text can be taken for a placeholder of the other. The updates hit one point and one
        // measure, both linked to activity 1.
        for (const char* update : {"UPDATE ST_3100 SET ST_3114_SAMP_START = '%2', ST_3115_SAMP_STOP = '%3' "
                                   "WHERE ST_3101_MID = %1 AND ST_3103_SID = 1 AND ST_3104_AID_LINK_RID = 1",
                                   "UPDATE ST_5400 SET ST_5415_RRM_BEGIN = '%2', ST_5416_RRM_END = '%3' "
                                   "WHERE ST_5401__MID = %1 AND ST_5403_LID = 2 AND ST_5404_LCID = 1"})
            testsupport::supportExecute(QString::fromLatin1(update).arg(kFixture).arg(QLatin1String(from), QLatin1String(to)));
        // Links are rebuilt on the same tree for every pair of times, so each round also has to
        // replace what the round before left there.
        kelpo::ActivityLinks(series, *services.activities.model())
            .rebuild({QStringLiteral("3100"), QStringLiteral("4000")});
        // Looks for one entry instead of comparing the whole list, because activity 1 has a second
        // point whose times are not changed by the loop.
        EXPECT_TRUE(links(1, QStringLiteral("3100"))
                        .contains(QStringLiteral("[1.1] Sample points (%1)|1|1").arg(QLatin1String(shown))))
            << from << " " << links(1, QStringLiteral("3100")).join(QLatin1Char(',')).toStdString();
        EXPECT_TRUE(links(1, QStringLiteral("4000"))
                        .contains(QStringLiteral("[2.1] Risk management measures (%1)|1|2").arg(QLatin1String(shown))))
            << from << " " << links(1, QStringLiteral("4000")).join(QLatin1Char(',')).toStdString();
    }
}

TEST_F(ActivityLinksTest, OnlyTheKindsAskedFor)
{
    // The full rebuild above finds points under activity 1 and measures under activity 2 in this
    // fixture, so the empty lists here come from the kinds left out.
    kelpo::ActivityLinks(series, *services.activities.model()).rebuild({QStringLiteral("5800")});
    EXPECT_TRUE(links(1, QStringLiteral("3100")).isEmpty());
    EXPECT_TRUE(links(2, QStringLiteral("4000")).isEmpty());
    EXPECT_EQ(links(2, QStringLiteral("5800")).size(), 2);
}

// Works on texts alone, so it needs neither the database nor the window of the fixture.
TEST(ActivityLinksTimeTest, ShortTimes)
{
    EXPECT_EQ(kelpo::ActivityLinks::shortTime(QStringLiteral("01.03.2025 08:05:09")), QStringLiteral("01.03 08:05"));
    // A date without a time counts as midnight, whereas an empty or unreadable text gives an empty
    // result.
    EXPECT_EQ(kelpo::ActivityLinks::shortTime(QStringLiteral("01.03.2025")), QStringLiteral("01.03 00:00"));
    EXPECT_EQ(kelpo::ActivityLinks::shortTime(QString()), QString());
    EXPECT_EQ(kelpo::ActivityLinks::shortTime(QStringLiteral("garbage")), QString());
    // The stored forms and their near misses.
    const std::pair<const char*, const char*> cases[] = {
        {" 01.03.2025 08:05 ", "01.03 08:05"}, {"31.12.2024 23:59:59", "31.12 23:59"},
        {"31.02.2025 08:05:09", ""},           {"01.03.2025 24:05:09", ""},
        {"01.03.2025 08:05:99", "01.03 08:05"}, {"1.3.2025 08:05", ""}};
    // Blanks around the text do not matter, but day and month need two digits. The day must exist
    // and the hour must be valid, so 31.02. and 24:05 give nothing. The seconds are not judged:
    // 08:05:99 still shows as 08:05.
    for (const auto& [in, out] : cases)
        EXPECT_EQ(kelpo::ActivityLinks::shortTime(QLatin1String(in)), QLatin1String(out)) << in;
}

} // namespace

// ---- the look of the activity tree: a picture of a demo series ----

namespace {

// The first lines of the tree's nodes, children indented by two blanks per level.
QStringList picture(const kelpo::TreeModel& tree)
{
    QStringList out;
    // Starts at 1 to leave out the root at 0. An activity is at level 1 and gets 2 * (1 - 1) = 0
    // blanks, its children at level 2 get two.
    for (int i = 1; i < tree.count(); ++i) {
        const kelpo::TreeNode* n = tree.node(i);
        out << QString(2 * (n->level() - 1), QLatin1Char(' ')) + n->firstLine();
    }
    return out;
}

// Gives the day and month as well as the time, such as 04.03 09:00. A value that holds no
// date-time gives an empty text.
QString hhmm(const QVariant& v)
{
    return v.toDateTime().toString(QStringLiteral("dd.MM hh:mm"));
}

using ActivityTreeLook = seriesdb::SeriesDbTest;

} // namespace

// Stores a small series, builds its tree from the stored rows, compares the tree as text and then
// draws it. The drawing is checked at two spots only and saved as a picture for a person to look
// at.
TEST_F(ActivityTreeLook, PictureOfTheActivityTreeOfADemoSeries)
{
    using namespace seriesdb;
    using kelpo::TreeModel;
    // The captions are set by hand, so the expected texts do not depend on a stored translation.
    // The list needs room for the highest index used below, 54.
    liste_uebersetzungen_80000 = TResultarray(60);
    liste_uebersetzungen_80000[30].text = "Used materials";
    liste_uebersetzungen_80000[41].text = "Exposure times";
    liste_uebersetzungen_80000[42].text = "Risk management";
    liste_uebersetzungen_80000[48].text = "Activity Relations";
    liste_uebersetzungen_80000[54].text = "Sample points";

    // A small series: three activities, two samples with points in them, a
    // measure at location 1 for two activities, a worker and used materials.
    const char* activities[][4] = {{"1", "Weighing the powder", "08:00", "09:00"},
                                   {"2", "Mixing into the resin", "09:00", "10:30"},
                                   {"3", "Cleaning the mixer", "10:30", "11:15"}};
    // Hour and minute are cut out of the text by position: "10:30" gives 10 from the first two
    // characters and 30 from the fourth on. The times must therefore keep two digits for the hour.
    for (const auto& a : activities)
        exec("INSERT INTO ST_5000 (ST_5001_MID, ST_5005_AID, ST_5040_AC_TEXT, ST_5025_AC_TIME_START, ST_5026_AC_TIME_STOP) "
             "VALUES (10, ?, ?, ?, ?)",
             {QString(a[0]).toInt(), a[1], at(2025, 3, 4, QString(a[2]).left(2).toInt(), QString(a[2]).mid(3).toInt()),
              at(2025, 3, 4, QString(a[3]).left(2).toInt(), QString(a[3]).mid(3).toInt())});
    // Each row holds sample, link number, activity, and the hour and minute of the start. The stop
    // is 14 minutes later in the same hour, so a start minute may be 45 at most: 45 + 14 = 59.
    const int points[][5] = {{1, 1, 1, 8, 0}, {1, 2, 2, 9, 0}, {1, 3, 2, 9, 45}, {2, 4, 3, 10, 30}};
    for (const auto& p : points)
        exec("INSERT INTO ST_3100 (ST_3101_MID, ST_3103_SID, ST_3104_AID_LINK_RID, ST_3105_AID, ST_3114_SAMP_START, "
             "ST_3115_SAMP_STOP) VALUES (10, ?, ?, ?, ?, ?)",
             {p[0], p[1], p[2], at(2025, 3, 4, p[3], p[4]), at(2025, 3, 4, p[3], p[4] + 14)});
    // The same location and record number are stored once for each activity. The hours follow from
    // the activity: 08:00 to 09:00 for 1, 09:00 to 10:00 for 2.
    for (int aid : {1, 2})
        exec("INSERT INTO ST_5400 (ST_5401__MID, ST_5403_LID, ST_5404_LCID, ST_5405_AID, ST_5425_AC_TIME_START, "
             "ST_5426_AC_TIME_STOP) VALUES (10, 1, 1, ?, ?, ?)",
             {aid, at(2025, 3, 4, 7 + aid, 0), at(2025, 3, 4, 8 + aid, 0)});
    exec("INSERT INTO ST_5800 (ST_5801_MID, ST_5805_AID, ST_5808_WID, ST_5809_RID, ST_5820_WORK_BEGIN, ST_5821_WORK_END) "
         "VALUES (10, 2, 1, 1, ?, ?)",
         {at(2025, 3, 4, 9, 0), at(2025, 3, 4, 10, 30)});
    // Two products under one activity, which end up in one group with the count 2.
    for (qint64 pro : {Q_INT64_C(1234000018), Q_INT64_C(1234000019)})
        exec("INSERT INTO ST_5300 (ST_5301_MID, ST_5305_AID, ST_5307_PRO) VALUES (10, 2, ?)", {pro});

    kelpo::TreeView view;
    kelpo::layoutActivityTree(view);
    TActivityRelations builder;
    // The builder works on the view's own model, so what it adds is what the view draws later.
    builder.initActivityTree(*view.model());
    TreeModel& tree = *view.model();

    // As the entry window rebuilds the tree when it opens the series.
    QMap<int, QString> activityLabel;
    // Ascending ids fix the order of the activities in the tree. Each label is kept by id because
    // the children below find their activity through it.
    for (const QVariant& aid : column("SELECT ST_5005_AID FROM ST_5000 WHERE ST_5001_MID = 10 ORDER BY 1")) {
        // The queries select by activity id alone, which is enough because this test stores
        // activities for one series only.
        const QVariantList row = {scalar("SELECT ST_5040_AC_TEXT FROM ST_5000 WHERE ST_5005_AID = ?", {aid}),
                                  scalar("SELECT ST_5025_AC_TIME_START FROM ST_5000 WHERE ST_5005_AID = ?", {aid}),
                                  scalar("SELECT ST_5026_AC_TIME_STOP FROM ST_5000 WHERE ST_5005_AID = ?", {aid})};
        // Text and times go in through one call, so a percent sign with a digit in an activity's
        // text would not be replaced by a time.
        const QString label = QStringLiteral("[%1] %2 (%3-%4)").arg(aid.toInt()).arg(row[0].toString(), hhmm(row[1]), hhmm(row[2]));
        activityLabel[aid.toInt()] = label;
        builder.addActivity(tree, label, aid.toInt());
    }
    // Finds an activity by its complete label, so the activities must be in the tree before any
    // child is added, and their labels must differ.
    auto under = [&](int aid) { return tree.findByText(activityLabel[aid]); };
    for (const QVariant& rid : column("SELECT ST_3104_AID_LINK_RID FROM ST_3100 WHERE ST_3101_MID = 10 ORDER BY 1")) {
        const int sid = scalar("SELECT ST_3103_SID FROM ST_3100 WHERE ST_3104_AID_LINK_RID = ?", {rid}).toInt();
        const int aid = scalar("SELECT ST_3105_AID FROM ST_3100 WHERE ST_3104_AID_LINK_RID = ?", {rid}).toInt();
        // Counts the points of the same sample up to this link number, which gives the point's
        // position in its sample. Link 3 is the third of sample 1 and becomes [1.3]; link 4 is the
        // first of sample 2 and becomes [2.1].
        const int k = count("SELECT COUNT(*) FROM ST_3100 WHERE ST_3103_SID = ? AND ST_3104_AID_LINK_RID <= ?", {sid, rid});
        const QString text = QStringLiteral("[%1.%2] %3 (%4-%5)")
                                 .arg(sid)
                                 .arg(k)
                                 .arg(liste_uebersetzungen_80000[54].text,
                                      hhmm(scalar("SELECT ST_3114_SAMP_START FROM ST_3100 WHERE ST_3104_AID_LINK_RID = ?", {rid})),
                                      hhmm(scalar("SELECT ST_3115_SAMP_STOP FROM ST_3100 WHERE ST_3104_AID_LINK_RID = ?", {rid})));
        // Position and sample are passed in the reverse of their order in the label: k is the
        // index, sid the first order.
        builder.addActivityChild(tree, under(aid), text, k, sid, "3100");
    }
    // The hours use the same sums as the inserted rows, so the labels agree with what is stored.
    for (int aid : {1, 2})
        builder.addActivityChild(tree, under(aid),
                                 QStringLiteral("[1.1] %1 (%2-%3)")
                                     .arg(liste_uebersetzungen_80000[42].text, hhmm(at(2025, 3, 4, 7 + aid)), hhmm(at(2025, 3, 4, 8 + aid))),
                                 1, 1, "4000");
    builder.addActivityChild(tree, under(2),
                             QStringLiteral("[1.1] %1 (04.03 09:00-04.03 10:30)").arg(liste_uebersetzungen_80000[41].text), 1,
                             1, "5800");
    auto groups = TUsedMaterialData::load_usedMaterial(10);
    // Stops the test here, because the loop below dereferences the result.
    ASSERT_TRUE(groups);
    for (const auto& g : *groups)
        builder.addActivityChild(tree, under(g->front()->mST_5305_AID),
                                 QStringLiteral("[%1] %2 (%3)").arg(g->front()->mLfdnrGroup).arg(liste_uebersetzungen_80000[30].text).arg(g->size()),
                                 g->front()->mLfdnrGroup, -1, "5300");

    // Children do not stand in the order they were added. The points were added first but come
    // last under each activity, after the measures, the exposure times and the materials, and the
    // points themselves keep the order of their numbers.
    EXPECT_EQ(picture(tree), QStringList({
                                 "[1] Weighing the powder (04.03 08:00-04.03 09:00)",
                                 "  [1.1] Risk management (04.03 08:00-04.03 09:00)",
                                 "  [1.1] Sample points (04.03 08:00-04.03 08:14)",
                                 "[2] Mixing into the resin (04.03 09:00-04.03 10:30)",
                                 "  [1.1] Risk management (04.03 09:00-04.03 10:00)",
                                 "  [1.1] Exposure times (04.03 09:00-04.03 10:30)",
                                 "  [1] Used materials (2)",
                                 "  [1.2] Sample points (04.03 09:00-04.03 09:14)",
                                 "  [1.3] Sample points (04.03 09:45-04.03 09:59)",
                                 "[3] Cleaning the mixer (04.03 10:30-04.03 11:15)",
                                 "  [2.1] Sample points (04.03 10:30-04.03 10:44)",
                             }));

    // Selected before the drawing, so the picture also shows what a selected node looks like.
    tree.select(under(2));
    // The content size does not include the frame, so its width is added once for each side. The
    // whole tree then fits into the picture without scrolling.
    view.resize(view.contentSize() + QSize(2 * view.frameWidth(), 2 * view.frameWidth()));
    view.show();
    // Draws the widget into memory, frame included, so the result does not depend on what covers
    // the window on the screen.
    const QImage image = view.grab().toImage();
    ASSERT_FALSE(image.isNull());
    // The pale background around the boxes, the teal in a box's middle.
    EXPECT_EQ(image.pixelColor(image.width() - 3, image.height() - 3).rgb() & 0xFFFFFF, 0xF1F8FEu);
    // The node's rectangle does not count the frame but the picture does, so the point is shifted
    // by the frame width in both directions. The further 70 pixels to the right pick a spot beside
    // the centre of the root's box.
    const QRect root = view.nodeRect(tree.root());
    const QColor beside = image.pixelColor(root.center() + QPoint(view.frameWidth(), view.frameWidth()) + QPoint(70, 0));
    // Asks only for more green than red, so the exact shade may change without failing the test.
    EXPECT_GT(beside.green(), beside.red());

    QString folder = qEnvironmentVariable("KELPO_TEST_ARTIFACTS");
    // Lives until the end of the test, so the folder still exists when the picture is saved, and
    // is removed with its content afterwards. To keep the picture, KELPO_TEST_ARTIFACTS must name
    // a folder.
    QTemporaryDir fallback;
    if (folder.isEmpty())
        folder = fallback.path();
    // Creates missing parent folders too, and also succeeds when the folder is already there, as
    // with the temporary one.
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(image.save(folder + QStringLiteral("/activity_tree.png")));
}
