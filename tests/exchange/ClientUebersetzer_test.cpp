// The exchange program's text loader and the walk that puts group 80000 on
// the controls of its window.
#include "exchange/CaptionPanel.h"
#include "exchange/ClientDataModule.h"
#include "exchange/ClientUebersetzer.h"
#include "platform/Messenger.h"
#include "tests/support/TestDatabase.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Builds a W that parent owns and deletes, with its number in the dynamic "tag" property. The
// unchosen setter branch is discarded at compile time, so W needs only setCaption or setText. The
// default text "design" marks a control that the walk left untouched.
template <class W>
W* tagged(QWidget* parent, const char* name, int tag, const QString& text = QStringLiteral("design"))
{
    auto* w = new W(parent);
    w->setObjectName(QLatin1String(name));
    w->setProperty("tag", tag);
    if constexpr (std::is_same_v<W, TCaptionPanel>)
        w->setCaption(text);
    else
        w->setText(text);
    return w;
}

class ClientTextsTest : public ::testing::Test {
protected:
    void SetUp() override { dm.connectOriginal(db.path()); }
    void TearDown() override
    {
        // These lists are globals that outlive the fixture, so texts left in them would carry over
        // into the next test.
        liste_uebersetzungen_80000.clear();
        liste_uebersetzungen_90000.clear();
    }
    QStringList shown() const
    {
        QStringList t;
        for (const auto& m : msgs.shown)
            t << m.text;
        return t;
    }

    // Declaration order matters: loader takes a reference to dm, so dm must be built first and
    // destroyed after it, and db outlives both. The loader is not handed msgs, yet its message
    // boxes are read from there.
    testsupport::TestDatabase db;
    TClientDataModule dm;
    exchange::TUebersetzer loader{dm};
    kelpo::ScriptedMessenger msgs;
};

TEST_F(ClientTextsTest, CaptionsAndHintsByTagAndOneReportPerMissingTag)
{
    liste_uebersetzungen_80000 = loader.ermittel_Liste(1, 80000);
    // An ASSERT, because the next line indexes the list and a short one would be read out of
    // bounds.
    ASSERT_GT(liste_uebersetzungen_80000.size(), 933);
    // The index is the tag minus 80000: entry 926 is the "Export" that the button tagged 80926
    // shows after the walk.
    EXPECT_EQ(liste_uebersetzungen_80000[926].text, QStringLiteral("Export"));
    EXPECT_TRUE(loader.ermittel_Liste(2, 80000).isEmpty());
    // First tag past the loaded list, so end + 10 has no entry however many texts the database
    // holds.
    const int end = 80000 + int(liste_uebersetzungen_80000.size());

    QWidget window;
    auto* title = tagged<TCaptionPanel>(&window, "title", 80091);
    // Same tag as title, but with child controls and an empty caption, so only the children can
    // explain a different result.
    auto* holder = tagged<TCaptionPanel>(&window, "holder", 80091, QString());
    auto* button = tagged<QPushButton>(holder, "button", 80926);
    auto* label = tagged<QLabel>(holder, "label", 80112);
    auto* speed = tagged<QToolButton>(holder, "speed", 80014);
    auto* highSpeed = tagged<QToolButton>(holder, "highSpeed", 80926);
    auto* beyond = tagged<QPushButton>(holder, "beyond", end + 10);
    // Created after the control with the missing tag, to show that one report does not end the
    // walk.
    auto* after = tagged<QPushButton>(holder, "after", 80928);
    auto* edit = tagged<QLineEdit>(holder, "edit", 0);
    loader.caption_setzen_rek(&window, 80000);

    // Comparing the whole list also proves that the edit, whose tag 0 lies below the group, causes
    // no report.
    EXPECT_EQ(shown(), QStringList{QStringLiteral("Tag=%1 non-existent").arg(end + 10)});
    EXPECT_EQ(title->caption(), QStringLiteral("Measurement series"));
    EXPECT_EQ(title->toolTip(), QStringLiteral("Measurement series of the main database"));
    EXPECT_EQ(holder->caption(), QString()) << "a panel with controls keeps its caption";
    EXPECT_EQ(button->text(), QStringLiteral("Export"));
    EXPECT_EQ(label->text(), QStringLiteral("Exchange folder"));
    EXPECT_EQ(speed->text(), QStringLiteral("Log in"));
    EXPECT_EQ(highSpeed->text(), QStringLiteral("design")) << "from 80900 a speed button keeps its caption";
    EXPECT_EQ(highSpeed->toolTip(), QStringLiteral("Copy the ticked series into the exchange file"));
    EXPECT_EQ(beyond->text(), QStringLiteral("design"));
    EXPECT_EQ(after->text(), QStringLiteral("Delete"));
    EXPECT_EQ(edit->text(), QStringLiteral("design"));

    // Without texts every control keeps its design text; labels are passed over.
    msgs.clear();
    liste_uebersetzungen_80000.clear();
    auto* plain = tagged<QLabel>(&window, "plain", 80113);
    // Starting at holder keeps title out of this walk and out of the count below.
    loader.caption_setzen_rek(holder, 80000);
    EXPECT_EQ(shown().size(), 5);   // button, speed, highSpeed, beyond, after
    EXPECT_EQ(plain->text(), QStringLiteral("design"));
}

TEST_F(ClientTextsTest, FailedLoadShowsTheLoaderErrorAndGivesAnEmptyList)
{
    dm.disconnectOriginal();
    EXPECT_TRUE(loader.ermittel_Liste(1, 90000).isEmpty());
    // Exactly one box must exist before lastText is examined.
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_TRUE(msgs.lastText().startsWith(QStringLiteral("Database Error : ")));
    EXPECT_TRUE(msgs.lastText().endsWith(QStringLiteral("\r\rNotify you please, the KAPPA-DV")));
}

} // namespace
