/*
 * Checks how a chosen activity code reaches the activities page and how the dialog opens on the
 * code already there. takeOverCode() looks up the code's row, fills the edits and memos of the
 * target and shows the combos listed in ACT_SHOW_FIELD. The fixture hands its widgets over in an
 * ActivityClassTarget; tests change rows with exec() and then compare the page. The page keeps
 * what the last take-over left, so the order of calls inside a test matters.
 */
#include "pickers/fSVZ_ACTIVITY_CLASS_Baum.h"

#include "controls/TXEdit.h"
#include "platform/PdfViewer.h"
#include "tests/pickers/PickerFixture.h"
#include "tests/support/QtPrinters.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTreeWidget>

namespace {

using testsupport::PickerTest;

// The part of the activities page the take-over writes, laid out by hand.
class ActivityClassTest : public PickerTest {
protected:
    void SetUp() override
    {
        PickerTest::SetUp();
        picker.searchState() = {};
        // Field labels of the activities page (its text group is the one loaded).
        liste_uebersetzungen_formular.resize(81);
        // The index is the last two digits of the field number, padded to two: 70 gives "Field
        // 5070". The highest index, 80, is why the list needs 81 entries.
        for (int f : {42, 46, 47, 70, 71, 75, 76, 77, 80})
            liste_uebersetzungen_formular[f].text = QStringLiteral("Field 50%1").arg(f, 2, 10, QLatin1Char('0'));

        P_5000_Act_code = new QWidget(&page);
        P_5000_Act_code->setGeometry(0, 0, 600, 200);
        P_5000_Act_code1 = new QWidget(P_5000_Act_code);
        P_5000_Act_code1->setGeometry(0, 0, 600, 200);
        P_5000_Process = new QWidget(P_5000_Act_code1);
        P_5000_Process->setGeometry(0, 120, 600, 60);
        XE_5046 = new kelpo::TXEdit(P_5000_Act_code1);
        XE_5046->setGeometry(150, 10, 220, 22);
        for (int i = 0; i < 3; ++i) {
            show[i] = new QLabel(P_5000_Act_code1);
            show[i]->setObjectName(QStringLiteral("L_ACT_SHOW_%1").arg(i + 1));
            // Tops 100, 130 and 160: the three rows in which the combos are expected. There is no
            // label for a fourth field.
            show[i]->setGeometry(10, 100 + 30 * i, 120, 20);
            show[i]->hide();
        }
        ActivityClassTarget t;
        t.XE_5041 = &XE_5041;
        t.M_act_titel = &M_act_titel;
        t.XE_5042 = &XE_5042;
        t.XE_5046 = XE_5046;
        t.M_act_class_bez = &M_act_class_bez;
        t.M_source_domain_bez = &M_source_domain_bez;
        t.XE_5045 = &XE_5045;
        t.L_ACT_SHOW_1 = show[0];
        t.L_ACT_SHOW_2 = show[1];
        t.L_ACT_SHOW_3 = show[2];
        t.P_5000_Act_code = P_5000_Act_code;
        t.P_5000_Act_code1 = P_5000_Act_code1;
        t.P_5000_Process = P_5000_Process;
        int i = 0;
        for (int f : {5070, 5071, 5075, 5076, 5077, 5080}) {
            auto* cb = new QComboBox(P_5000_Act_code1);
            cb->setObjectName(QStringLiteral("CB_%1").arg(f));
            cb->addItems({"a", "b", "c"});
            // The tops start at 10, 35, 60, 85, 110 and 135 and the left edge at 400, so a combo
            // found at 100, 130 or 160 has been moved there.
            cb->setGeometry(400, 10 + 25 * i++, 100, 22);
            cb->hide();
            t.combos.insert(f, cb);
            // The first string is the default as a zero-based index, the rest are the entries:
            // with "1" combo 5070 opens on b, which is index 1. Field 5080 has 2, the entry c.
            t.codelists.insert(f, {QString::number(f == 5080 ? 2 : 1), "a=1", "b=2", "c=3"});
        }
        picker.setActivityTarget(t);
    }

    // The shown combos as "CB_5070@top", top to bottom.
    QStringList shownCombos() const
    {
        QStringList out;
        for (int f : {5070, 5071, 5075, 5076, 5077, 5080}) {
            QComboBox* cb = picker.activityTarget().combos.value(f);
            // page is never shown, so isVisible() would be false for every combo; isVisibleTo()
            // tells whether the combo would appear if page did.
            if (cb->isVisibleTo(&page))
                out << cb->objectName() + QLatin1Char('@') + QString::number(cb->y());
        }
        return out;
    }
    QStringList shownLabels() const
    {
        QStringList out;
        for (QLabel* l : show)
            if (l->isVisibleTo(&page))
                out << l->text();
        return out;
    }

    TfSVZ_ACTIVITY_CLASS_Baum picker;
    QWidget page;
    QWidget* P_5000_Act_code;
    QWidget* P_5000_Act_code1;
    QWidget* P_5000_Process;
    kelpo::TXEdit* XE_5046;
    QLabel* show[3];
    kelpo::TXEdit XE_5041, XE_5042, XE_5045;
    QPlainTextEdit M_act_titel, M_act_class_bez, M_source_domain_bez;
};

TEST_F(ActivityClassTest, ProcessBoxesByShowField)
{
    // Empty parts and the x take no row: "5070;x;5080" puts 5080 at 130, directly under 5070, and
    // ";5075" starts at 100. A fourth field shares the third row at 160 and has no label. The
    // panel is 140 high for no field or one, and 200 for two and for four.
    struct Case {
        const char* showField;
        QStringList combos;
        QStringList labels;
        int height;
    };
    // One after the other: each take-over first hides the boxes of the one before.
    const Case cases[] = {
        {"5070", {"CB_5070@100"}, {"Field 5070"}, 140},
        {"5070;5080", {"CB_5070@100", "CB_5080@130"}, {"Field 5070", "Field 5080"}, 200},
        {"5070;5071;5075;5076", {"CB_5070@100", "CB_5071@130", "CB_5075@160", "CB_5076@160"},
         {"Field 5070", "Field 5071", "Field 5075"}, 200},
        {"5070;", {"CB_5070@100"}, {"Field 5070"}, 140},
        {"5070;x;5080", {"CB_5070@100", "CB_5080@130"}, {"Field 5070", "Field 5080"}, 200},
        {";5075", {"CB_5075@100"}, {"Field 5075"}, 140},
        {"", {}, {}, 140},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.showField);
        // The row is rewritten before the take-over, which therefore has to read it from the
        // database again for the new list to count.
        exec(QStringLiteral("UPDATE ACTIVITY_CLASS SET ACT_SHOW_FIELD = '%1' WHERE ACT_CODE = 'SD1.1.1'")
                 .arg(QString::fromUtf8(c.showField)));
        picker.takeOverCode(QStringLiteral("SD1.1.1"), QStringLiteral("Pouring powder from bags"), 1);
        EXPECT_EQ(shownCombos(), c.combos);
        EXPECT_EQ(shownLabels(), c.labels);
        EXPECT_EQ(P_5000_Act_code->height(), c.height);
    }
    // Placed with the class box's left edge and width, on its field's default.
    QComboBox* cb5070 = picker.activityTarget().combos.value(5070);
    picker.takeOverCode(QStringLiteral("SD1.2.1"), QStringLiteral("Electrostatic powder spraying"), 1);
    EXPECT_EQ(cb5070->geometry(), QRect(150, 100, 220, 22));
    EXPECT_EQ(cb5070->currentIndex(), 1);
    // 5071 was shown by the third case and is not in the list of SD1.2.1, so its choice has been
    // cleared to none.
    EXPECT_EQ(picker.activityTarget().combos.value(5071)->currentIndex(), -1);
}

TEST_F(ActivityClassTest, TakeOverWritesTheActivityFields)
{
    picker.takeOverCode(QStringLiteral("SD2.1.1"), QStringLiteral("Blasting of surfaces"), 1);
    EXPECT_EQ(XE_5041.text(), "SD2.1.1");
    EXPECT_EQ(M_act_titel.toPlainText(), "Blasting of surfaces");
    // Domain and class come from the code's row, as the unknown key further down shows by leaving
    // both empty.
    EXPECT_EQ(XE_5042.text(), "SD2");
    EXPECT_EQ(XE_5046->text(), "SD2.1");
    EXPECT_EQ(M_source_domain_bez.toPlainText(), "Work on solid articles");
    EXPECT_EQ(M_act_class_bez.toPlainText(), "Abrasive blasting");
    EXPECT_EQ(XE_5045.text(), "2");

    // A row without product code leaves the product type empty.
    picker.takeOverCode(QStringLiteral("SD3.1.2"), QStringLiteral("Loading of tanks"), 1);
    EXPECT_EQ(XE_5045.text(), "");
    EXPECT_EQ(M_act_class_bez.toPlainText(), "Mixing");

    // A key without a code row (an entry no longer valid, an unknown key)
    // takes nothing over from the code chosen before.
    exec(QStringLiteral("UPDATE ACTIVITY_CLASS SET ACT_VALID = 1 WHERE ACT_CODE = 'SD3.1.1'"));
    for (const char* key : {"SD3.1.1", "XX9"}) {
        SCOPED_TRACE(key);
        // Fills the boxes first, so that the empty values below prove a clearing and not a fresh
        // page.
        picker.takeOverCode(QStringLiteral("SD2.1.1"), QStringLiteral("Blasting of surfaces"), 1);
        picker.takeOverCode(QString::fromLatin1(key), QStringLiteral("A node"), 1);
        // The key itself is still written, although no row was found for it.
        EXPECT_EQ(XE_5041.text(), key);
        EXPECT_EQ(QStringList({XE_5042.text(), XE_5046->text(), XE_5045.text(), M_source_domain_bez.toPlainText(),
                               M_act_class_bez.toPlainText(), picker.esubKlasse->text()}),
                  QStringList({"", "", "", "", "", ""}));
        EXPECT_EQ(shownCombos(), QStringList{});
    }
    picker.takeOverCode(QStringLiteral("SD3.1.2"), QStringLiteral("Loading of tanks"), 1);

    // Empty key: nothing is taken over, only the panel height is set.
    picker.eSchl->clear();
    // The key is read from eSchl. With none, even the hiding of the old combos is left out, so
    // 5071 from the call above stays on the page.
    picker.uebernehmeSchluessel();
    EXPECT_EQ(XE_5041.text(), "SD3.1.2");
    EXPECT_EQ(shownCombos(), QStringList{"CB_5071@100"});
}

// The dialog opens on the activity's own class, or on nothing: never on the
// entry chosen for another activity before.
TEST_F(ActivityClassTest, OpensOnTheActivitysOwnClassOrNothing)
{
    struct Case {
        const char* code;     // the activity's code
        const char* node;     // the node shown; nullptr for none
        const char* domain;   // what the picker holds of it
    };
    // SD1.1 is a node above the leaves and still opens selected; an unknown code such as XX9 opens
    // like an empty one.
    const Case cases[] = {
        {"", nullptr, ""},
        {"SD2.1.1", "SD2.1.1 Blasting of surfaces", "SD2"},
        {"SD1.1", "SD1.1 Transfer of powder", "SD1"},
        {"XX9", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Chosen for another activity before.
        picker.show();
        picker.selectNode(nodeByText(picker, "SD1.2.1 Electrostatic powder spraying"));
        picker.SB_okClick();
        ASSERT_EQ(XE_5041.text(), "SD1.2.1");

        // The code changes between two openings without the picker taking part; show() has to read
        // it again and drop the SD1.2.1 selection.
        XE_5041.setText(QString::fromLatin1(c.code));
        picker.show();
        const QTreeWidgetItem* shown = picker.tv->currentItem();
        EXPECT_EQ(shown ? shown->text(0) : QString(), c.node ? QString::fromLatin1(c.node) : QString());
        EXPECT_EQ(picker.tv->selectedItems().size(), c.node ? 1 : 0);
        EXPECT_EQ(picker.eSchl->text(), c.node ? QString::fromLatin1(c.code) : QString());
        EXPECT_EQ(picker.eGruppe->text(), c.domain);
        // OK on nothing writes nothing.
        picker.SB_okClick();
        EXPECT_EQ(XE_5041.text(), c.code);
    }
}

TEST_F(ActivityClassTest, DialogSelectionAndHelp)
{
    picker.show();
    ASSERT_EQ(picker.nodeCount(), 13);
    EXPECT_EQ(picker.L_5046->text(), "Class");   // the activities page's text, whatever group was loaded last
    picker.selectNode(nodeByText(picker, "SD1.2.1 Electrostatic powder spraying"));
    EXPECT_EQ(picker.eGruppe->text(), "SD1");
    EXPECT_EQ(picker.eKlasse->text(), "SD1.2");
    EXPECT_EQ(picker.L_ACT_SHOW_FIELD->text(), "5070;5075");
    EXPECT_EQ(picker.L_act_class_bez->text(), " Spraying of powder coatings");
    picker.SB_okClick();
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(XE_5041.text(), "SD1.2.1");
    EXPECT_EQ(shownCombos(), (QStringList{"CB_5070@100", "CB_5075@130"}));

    // The help document must be there, else a box names it instead.
    QTemporaryDir home;
    QDir().mkpath(home.path() + QStringLiteral("/Help"));
    // QFile creates no directories, so Help has to exist first; an empty file is enough, as the
    // handler below does not read it.
    QFile(home.path() + QStringLiteral("/Help/Kelpo_Help.pdf")).open(QIODevice::WriteOnly);
    const QByteArray oldHome = qgetenv("KELPO_HOME");
    qputenv("KELPO_HOME", home.path().toUtf8());
    QString opened, destination;
    // The handler takes the place of the viewer and captures opened and destination by reference,
    // so it has to be reset before these go out of scope.
    kelpo::setOpenPdfHandler([&](const QString& path, const QString& dest) {
        opened = path;
        destination = dest;
        return true;
    });
    picker.SB_HilfeClick();
    kelpo::setOpenPdfHandler({});
    qputenv("KELPO_HOME", oldHome);
    EXPECT_TRUE(opened.endsWith("/Help/Kelpo_Help.pdf")) << opened.toStdString();
    EXPECT_EQ(destination, "SCREEN5041");
}

} // namespace
