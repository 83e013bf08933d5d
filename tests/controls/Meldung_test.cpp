/*
 * Drives the message box TF_meldung through its single entry point, meldung(), and checks what it
 * shows and which number it returns. Before each test the fixture loads two text lists from the
 * database, and the tests look up message texts and captions in the one for 90000. Some tests talk
 * to msgs, a scripted messenger that records a box and hands back an answer queued beforehand.
 * Others install a WidgetMessenger so that the dialog really opens, and then a timer has to be
 * armed before meldung() blocks. Those tests install msgs again before their local messenger goes
 * out of scope.
 */
#include "controls/Meldung.h"
#include "controls/WidgetMessenger.h"
#include "core/NDM.h"
#include "core/Uebersetzer.h"
#include "platform/Messenger.h"
#include "tests/support/DbTestHelpers.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

class MeldungTest : public testsupport::NdmDbTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the loader reads through NDM: once the connection is
        // gone, as in FailedTextLoadDoesNotBreakLaterBoxes, the same call leaves the list empty.
        NdmDbTest::SetUp();
        TUebersetzer loader;
        liste_uebersetzungen_90000 = loader.ermittel_Liste(&NDM->IBTable_label, 1, 90000);
        liste_uebersetzungen_80000 = loader.ermittel_Liste(&NDM->IBTable_label, 1, 80000);
    }
    void TearDown() override
    {
        liste_uebersetzungen_80000.clear();
        liste_uebersetzungen_90000.clear();
        NdmDbTest::TearDown();
    }

    // k is the message number in the loaded list; message(6), for example, is the text about the
    // wrong password that CaptionsAndPictures expects.
    QString message(int k) const { return liste_uebersetzungen_90000[k].text; }

    // One box serves the whole test, so texts, captions or pictures left over from an earlier
    // meldung() call would show up in a later one.
    TF_meldung box;
};

TEST_F(MeldungTest, CaptionsAndPictures)
{
    struct Case {
        int caption;
        const char* title;
        kelpo::MsgIcon icon;
        // A pointer to member lets the table name a label without having a box; nullptr stands for
        // no picture.
        QLabel* TF_meldung::*picture;
    };
    const Case cases[] = {
        {1, "Information", kelpo::MsgIcon::Information, &TF_meldung::Image_info},
        {2, "Error", kelpo::MsgIcon::Error, &TF_meldung::Image_error},
        {3, "Warning", kelpo::MsgIcon::Warning, &TF_meldung::Image_warnung},
        {4, "Question", kelpo::MsgIcon::Question, &TF_meldung::Image_frage},
        {0, "", kelpo::MsgIcon::None, nullptr},   // entry 0 has no row
    };
    QLabel* TF_meldung::*all[] = {&TF_meldung::Image_info, &TF_meldung::Image_error,
                                  &TF_meldung::Image_warnung, &TF_meldung::Image_frage};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        msgs.clear();
        // The arguments are the text, the number of buttons, the caption numbers of the first and
        // second button, and the number of the window caption.
        box.meldung(message(6), 1, 0, 0, c.caption);
        // This is an ASSERT because the next lines index shown[0], which must not happen on an
        // empty list.
        ASSERT_EQ(msgs.shown.size(), 1);
        EXPECT_EQ(msgs.shown[0].caption, QString::fromLatin1(c.title));
        EXPECT_EQ(msgs.shown[0].icon, c.icon);
        EXPECT_EQ(msgs.shown[0].text, "The password is wrong or no user is chosen.");
        EXPECT_EQ(box.windowTitle(), QString::fromLatin1(c.title));
        EXPECT_EQ(box.Memo1->toPlainText(), message(6));
        // For caption 0 the expected picture is nullptr, which equals none of the four pointers,
        // so all four labels must be hidden. isHidden() reads the label's own flag, whereas
        // isVisible() would also be false just because the box is not on screen.
        for (auto p : all)
            EXPECT_EQ(!(box.*p)->isHidden(), p == c.picture);
    }
}

TEST_F(MeldungTest, AnswersAndClosing)
{
    struct Case {
        const char* what;
        int butten;
        int answer;   // of the seam: button index, -1 for a closed box
        int result;
    };
    // Button index 0 gives result 1 and index 1 gives 2. A closed box, -1, also gives 2, even when
    // the box has no second button.
    const Case cases[] = {
        {"one button pressed", 1, 0, 1},
        {"one button, box closed", 1, -1, 2},
        {"first of two", 2, 0, 1},
        {"second of two", 2, 1, 2},
        {"two buttons, box closed", 2, -1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        msgs.clear();
        // The answer has to be queued before the call, since meldung() uses it up before it
        // returns.
        msgs.queueAnswer(c.answer);
        EXPECT_EQ(box.meldung(message(10), c.butten, 0, 15, 4), c.result);
        ASSERT_EQ(msgs.shown.size(), 1);
        // Caption number 15 is passed for the second button in each case, yet a one-button box
        // must still report a single button.
        EXPECT_EQ(msgs.shown[0].buttons.size(), c.butten == 2 ? 2 : 1);
    }
}

// Every box sets both captions: none of an earlier question is left on a
// later box, shown by the box itself through the widget seam.
TEST_F(MeldungTest, EveryBoxSetsItsButtonCaptions)
{
    kelpo::WidgetMessenger widgets;
    kelpo::Messenger::install(&widgets);
    QWidget owner;
    owner.resize(800, 600);
    owner.show();
    QApplication::setActiveWindow(&owner);

    struct Call {
        const char* what;
        int butten, cap1, cap2, caption;
        QStringList shown;   // the visible buttons' captions while the box is up
    };
    // The order of the rows matters, because each box inherits what the previous one left. The
    // second row must show "&OK" and not "Delete" from the row before. A caption number of 0, or
    // one like 99999 that the list does not hold, falls back to "&OK" or "Cancel".
    const Call calls[] = {
        {"a question captioned Delete / Keep", 2, 919, 920, 3, {"Delete", "Keep"}},
        {"a one-button warning after it", 1, 0, 0, 3, {"&OK"}},
        {"a question with its own first caption only", 2, 919, 0, 4, {"Delete", "Cancel"}},
        {"a question captioned Log in / No", 2, 14, 15, 4, {"Log in", "No"}},
        {"a question without captions", 2, 0, 0, 4, {"&OK", "Cancel"}},
        {"a caption number outside the list", 1, 99999, 0, 1, {"&OK"}},
    };
    for (const Call& c : calls) {
        SCOPED_TRACE(c.what);
        QStringList seen;
        // meldung() does not return while the box is up, so the look at the buttons is queued
        // first and runs once the box's event loop turns.
        QTimer::singleShot(0, [&] {
            for (QPushButton* b : {box.cmdok, box.cmdCancel})
                if (b->isVisible())
                    seen << b->text();
            // Escape ends the modal box; without it meldung() would never return.
            QTest::keyClick(&box, Qt::Key_Escape);
        });
        box.meldung(message(5), c.butten, c.cap1, c.cap2, c.caption);
        EXPECT_EQ(seen, c.shown);
    }
    // The scripted messenger goes back in before the local one is destroyed, and the one-button
    // call below needs it too.
    kelpo::Messenger::install(&msgs);
    EXPECT_TRUE(msgs.shown.isEmpty()) << "the scripted seam was not asked";

    // One button with a second caption number: only OK is shown.
    box.meldung(message(5), 1, 0, 15, 1);
    EXPECT_TRUE(box.cmdCancel->isHidden());
    EXPECT_EQ(msgs.shown.last().buttons, QStringList{"&OK"});
}

TEST_F(MeldungTest, FailedTextLoadDoesNotBreakLaterBoxes)
{
    TUebersetzer loader;
    NDM->disconnect();
    liste_uebersetzungen_90000 = loader.ermittel_Liste(&NDM->IBTable_label, 1, 90000);
    liste_uebersetzungen_80000 = loader.ermittel_Liste(&NDM->IBTable_label, 1, 80000);
    // Proves that the load really failed; otherwise the calls below would run with texts and show
    // nothing about the fallback.
    ASSERT_TRUE(liste_uebersetzungen_90000.isEmpty());
    msgs.clear();

    msgs.queueAnswer(0);
    EXPECT_EQ(box.meldung("Saved.", 1, 14, 0, 1), 1);
    msgs.queueAnswer(1);
    // With empty lists the numbers 14 and 15 find no caption, so the buttons stay "&OK" and
    // "Cancel". The window captions for 1 and 4 are still "Information" and "Question", so they do
    // not depend on the loaded list.
    EXPECT_EQ(box.meldung("Delete it?", 2, 14, 15, 4), 2);
    msgs.queueAnswer(0);
    // Caption 7 lies outside 1 to 4, so the box gets an empty title but still opens and answers.
    EXPECT_EQ(box.meldung("Odd caption", 1, 0, 0, 7), 1);

    ASSERT_EQ(msgs.shown.size(), 3);
    EXPECT_EQ(msgs.shown[0].caption, "Information");
    EXPECT_EQ(msgs.shown[0].text, "Saved.");
    EXPECT_EQ(msgs.shown[0].buttons, QStringList{"&OK"});
    EXPECT_EQ(msgs.shown[1].caption, "Question");
    EXPECT_EQ(msgs.shown[1].icon, kelpo::MsgIcon::Question);
    EXPECT_EQ(msgs.shown[1].buttons, (QStringList{"&OK", "Cancel"}));
    EXPECT_EQ(msgs.shown[2].caption, "");
    EXPECT_EQ(msgs.shown[2].text, "Odd caption");
}

// The box itself through the widget seam: modal, Escape answers as the
// second button, and the caption stands whole.
TEST_F(MeldungTest, WidgetSeamShowsTheBoxItself)
{
    kelpo::WidgetMessenger widgets;
    kelpo::Messenger::install(&widgets);
    QWidget owner;
    owner.setWindowTitle(QStringLiteral("Kelpo"));
    owner.resize(800, 600);
    owner.show();
    QApplication::setActiveWindow(&owner);

    QImage shot;
    bool sawModal = false;
    // Arms a key press for 50 ms later, when the box is open. The key is captured by value because
    // the parameter is gone by the time the timer fires; the other captures are locals of the test
    // that outlive both boxes.
    auto escapeOnce = [&](int key) {
        QTimer::singleShot(50, [&, key] {
            sawModal = box.isVisible() && box.isModal() && QApplication::activeModalWidget() == &box;
            // Only the first box is grabbed, which is the question with two buttons; the second
            // call leaves the picture as it is.
            if (shot.isNull())
                shot = box.grab().toImage();
            QTest::keyClick(&box, Qt::Key(key));
        });
    };
    escapeOnce(Qt::Key_Escape);
    const int answer = box.meldung(message(10), 2, 0, 15, 4);
    escapeOnce(Qt::Key_Return);
    const int first = box.meldung(message(5), 1, 0, 0, 1);
    kelpo::Messenger::install(&msgs);

    EXPECT_EQ(answer, 2);
    EXPECT_EQ(first, 1) << "Enter presses the first button";
    EXPECT_TRUE(sawModal);
    EXPECT_TRUE(msgs.shown.isEmpty()) << "the scripted seam was not asked";
    EXPECT_EQ(box.cmdok->text(), "&OK");

    // The caption "Question" and the longest of the four fit the box's width.
    for (int k = 1; k <= 4; ++k) {
        const QString caption = liste_uebersetzungen_90000[k].text;
        QFont title = box.font();
        title.setBold(true);
        // The caption is measured in bold, and 120 pixels beyond the text must still be free
        // within the box's width.
        EXPECT_LT(QFontMetrics(title).horizontalAdvance(caption) + 120, box.width()) << caption.toStdString();
    }

    // The grab under a caption strip drawn from the window's own caption.
    ASSERT_FALSE(shot.isNull());
    // Nothing is written unless the variable names a folder; without it the test ends here.
    if (const QString dir = qEnvironmentVariable("KELPO_TEST_ARTIFACTS"); !dir.isEmpty()) {
        QDir().mkpath(dir);
        // The image is 24 pixels taller than the grab: the strip with the caption fills rows 0 to
        // 23 and the grab is drawn from y = 24.
        QImage framed(shot.width(), shot.height() + 24, QImage::Format_RGB32);
        framed.fill(QColor(60, 90, 140));
        QPainter p(&framed);
        p.setPen(Qt::white);
        QFont f = box.font();
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRect(8, 0, shot.width() - 16, 24), Qt::AlignVCenter | Qt::AlignLeft,
                   liste_uebersetzungen_90000[4].text);
        p.drawImage(0, 24, shot);
        // The painter lets go of the image before it is saved.
        p.end();
        EXPECT_TRUE(framed.save(dir + QStringLiteral("/meldung_question.png")));
    }
}

} // namespace
