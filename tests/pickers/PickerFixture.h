/*
 * Gives picker tests a common start and end plus helpers to change rows and read the tree. SetUp
 * fills the global text lists and language numbers, and TearDown empties them again, so one test's
 * language cannot reach the next. The tree helpers work on the pre-order index of a node, the same
 * count that nodeAt() and absoluteIndexOf() use.
 */
#pragma once
// Picker tests: the demo database with the texts of language 1 loaded, the
// pickers' language set and the search state of each class fresh.
#include "core/NDM.h"
#include "core/Uebersetzer.h"
#include "pickers/frmStammBaum.h"
#include "tests/support/DbTestHelpers.h"
#include "tests/support/ProgramWriteGuard.h"

#include <QDir>
#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace testsupport {

class PickerTest : public NdmDbTest {
protected:
    void SetUp() override
    {
        NdmDbTest::SetUp();
        TUebersetzer loader;
        liste_uebersetzungen_90000 = loader.ermittel_Liste(&NDM->IBTable_label, 1, 90000);
        liste_uebersetzungen_80000 = loader.ermittel_Liste(&NDM->IBTable_label, 1, 80000);
        liste_uebersetzungen_formular = loader.ermittel_Liste(&NDM->IBTable_label, 1, 700);
        // Pickers load the tree rows of this language; a number without rows gives an empty tree.
        sprache_geladen = 1;
        sprache_aktuell = 1;
        // As in the program: no write of a series' rows without its claim.
        guardProgramWrites();
    }
    void TearDown() override
    {
        unguardProgramWrites();
        liste_uebersetzungen_80000.clear();
        liste_uebersetzungen_90000.clear();
        liste_uebersetzungen_formular.clear();
        sprache_geladen = 0;
        sprache_aktuell = 0;
        NdmDbTest::TearDown();
    }

    static void exec(const QString& sql)
    {
        // Lives until the function returns and so spans begin, execute and finish; the write guard
        // is on from SetUp onwards.
        SupportWrites own;
        TNDM::begin(NDM->IBSQL2, sql);
        NDM->IBSQL2.execute();
        TNDM::finish(NDM->IBSQL2);
    }

    static QString message(int k) { return liste_uebersetzungen_90000.value(k).text; }

    // The picker's nodes in pre-order as "level|text".
    static QStringList nodes(const TfrmStammBaum& p)
    {
        QStringList out;
        for (int i = 0; i < p.nodeCount(); ++i)
            out << QString::number(TfrmStammBaum::levelOf(p.nodeAt(i))) + QLatin1Char('|') + p.nodeAt(i)->text(0);
        return out;
    }
    static int selectedIndex(const TfrmStammBaum& p) { return p.absoluteIndexOf(p.tv->currentItem()); }
    // Compares the whole node text and returns the first match in pre-order; without a match it
    // records a failure and returns nullptr.
    static QTreeWidgetItem* nodeByText(const TfrmStammBaum& p, const QString& text)
    {
        for (int i = 0; i < p.nodeCount(); ++i)
            if (p.nodeAt(i)->text(0) == text)
                return p.nodeAt(i);
        ADD_FAILURE() << "no node " << text.toStdString();
        return nullptr;
    }

    // Without KELPO_TEST_ARTIFACTS in the environment no picture is written and the test goes on.
    static void saveArtifact(QWidget* w, const QString& name)
    {
        const QByteArray dir = qgetenv("KELPO_TEST_ARTIFACTS");
        if (dir.isEmpty())
            return;
        QDir().mkpath(QString::fromLocal8Bit(dir));
        EXPECT_TRUE(w->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name));
    }
};

} // namespace testsupport
