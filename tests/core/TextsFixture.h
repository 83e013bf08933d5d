#pragma once
// The control texts of a test database for the text tests: rows the tests
// write themselves, and the lists loaded as the start window loads them.
#include "core/NDM.h"
#include "core/Uebersetzer.h"
#include "platform/FbStatement.h"
#include "tests/support/DbTestHelpers.h"

#include <QVariant>

namespace textsdb {

class TextsTest : public testsupport::NdmDbTest {
protected:
    void TearDown() override
    {
        liste_uebersetzungen_80000.clear();
        liste_uebersetzungen_90000.clear();
        liste_uebersetzungen_formular.clear();
        NdmDbTest::TearDown();
    }

    void addText(int feld, const QVariant& text, const QVariant& help, const QVariant& grade,
                 const QVariant& link)
    {
        fb::Statement& q = NDM->IBSQL2;
        TNDM::begin(q, QStringLiteral("INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER,"
                                      " FN_HELPTEXT, FN_GRADE, FN_HELP_LINK) VALUES (:F, 1, :T, :H, :G, :L)"));
        q.setParam(QStringLiteral("F"), feld);
        q.setParam(QStringLiteral("T"), text);
        q.setParam(QStringLiteral("H"), help);
        q.setParam(QStringLiteral("G"), grade);
        q.setParam(QStringLiteral("L"), link);
        q.execute();
        TNDM::finish(q);
    }

    static int highest80000()
    {
        return rows(QStringLiteral("SELECT MAX(FN_FELD) FROM N_FELDNAMEN WHERE FN_LANGUAGE = 1 AND FN_FELD BETWEEN 80000 AND 89999"))
            .value(0)
            .toInt();
    }

    // Group 1000 as these tests write it themselves.
    static void emptyGroup1000()
    {
        fb::Statement& q = NDM->IBSQL2;
        TNDM::begin(q, QStringLiteral("DELETE FROM N_FELDNAMEN WHERE FN_FELD BETWEEN 1000 AND 1999"));
        q.execute();
        TNDM::finish(q);
    }

    // The lists as the start window loads them before it translates.
    void loadLists(int formular)
    {
        liste_uebersetzungen_90000 = loader.ermittel_Liste(&NDM->IBTable_label, 1, 90000);
        liste_uebersetzungen_80000 = loader.ermittel_Liste(&NDM->IBTable_label, 1, 80000);
        liste_uebersetzungen_formular = loader.ermittel_Liste(&NDM->IBTable_label, 1, formular);
    }

    TUebersetzer loader;
};

} // namespace textsdb
