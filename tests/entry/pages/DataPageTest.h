#pragma once
// A data page of the entry window on the fixture series, with the texts of
// language 1 loaded (captions, messages, field labels) and the navigation
// tree of an opened series.
#include "core/NDM.h"
#include "core/Uebersetzer.h"
#include "tests/support/PageFixture.h"

namespace testsupport {

class DataPageTest : public PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        saved80000_ = liste_uebersetzungen_80000;
        saved90000_ = liste_uebersetzungen_90000;
        savedLanguages_ = {sprache_aktuell, sprache_geladen};
        sprache_aktuell = sprache_geladen = 1;
        TUebersetzer texts;
        liste_uebersetzungen_80000 = texts.ermittel_Liste(&NDM->IBTable_label, 1, 80000);
        liste_uebersetzungen_90000 = texts.ermittel_Liste(&NDM->IBTable_label, 1, 90000);
        series.treemaker->initTree(*services.navigation.model());
        series.treemaker->addMeasurementChilds(*services.navigation.model());
    }

    void TearDown() override
    {
        liste_uebersetzungen_80000 = saved80000_;
        liste_uebersetzungen_90000 = saved90000_;
        sprache_aktuell = savedLanguages_.first;
        sprache_geladen = savedLanguages_.second;
        PageFixture::TearDown();
    }

    // Every insert into the table fails from now on, as a refusing trigger
    // makes it.
    void refuseInserts(const QString& table)
    {
        SupportWrites own;
        NDM->IBDb1.executeImmediate(QStringLiteral("CREATE EXCEPTION E_REFUSED 'refused by the test'"));
        NDM->IBDb1.executeImmediate(QStringLiteral("CREATE TRIGGER T_REFUSE FOR %1 BEFORE INSERT AS "
                                                   "BEGIN EXCEPTION E_REFUSED; END")
                                        .arg(table));
    }

    bool errorShown() const
    {
        for (const auto& m : msgs.shown)
            if (m.text.contains(QLatin1String("refused by the test")))
                return true;
        return false;
    }

    kelpo::TreeNode* navNode(int tag) const { return services.navigation.model()->findByTag(tag); }

private:
    TResultarray saved80000_;
    TResultarray saved90000_;
    std::pair<int, int> savedLanguages_;
};

} // namespace testsupport
