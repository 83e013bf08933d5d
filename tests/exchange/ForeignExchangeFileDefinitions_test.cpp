// Exchange files with a definition the template lacks: each is refused by
// name before it runs.
#include "tests/exchange/ExchangeFileSafety.h"

namespace {

using namespace xtest::safety;
using xtest::message;
using xtest::rows;
using xtest::Site;

// Each case runs its statements on one file, either an exchange file that holds a series or the
// template itself, and hands that file to expectRefusedAsForeign with the words the refusal must
// use for the object. No case leans on the one before it.
TEST_F(ExchangeFileSafetyTest, EveryDefinitionTheTemplateLacksIsRefusedByName)
{
    struct Case {
        const char* name;
        QStringList ddl;
        const char* object;
        bool inTemplate;   // put into the template, with no exchange file yet
    };
    // The two domain cases run the same two statements but expect different names: in the exchange
    // file the refusal names "domain WHO", in the template the column, "column ST_0000.ADDED_BY of
    // domain WHO".
    const Case cases[] = {
        {"a view", {QStringLiteral("CREATE VIEW SERIES_OF_7 AS SELECT * FROM ST_0000 WHERE ST_0002_INSTITUTEID = 7")},
         "view SERIES_OF_7", false},
        {"a view named like a series table", {QStringLiteral("CREATE VIEW ST_99999 AS SELECT * FROM ST_0000")},
         "view ST_99999", false},
        {"a computed column",
         {QStringLiteral("ALTER TABLE ST_3000 ADD TWICE COMPUTED BY (ST_3001_MID * 2)")},
         "computed column ST_3000.TWICE", false},
        {"a computed column with a sub-select",
         {QStringLiteral("ALTER TABLE ST_0000 ADD INSTITUTES COMPUTED BY ((SELECT COUNT(*) FROM UM_0500_INSTITUTE))")},
         "computed column ST_0000.INSTITUTES", false},
        {"a CHECK constraint",
         {QStringLiteral("ALTER TABLE ST_3000 ADD CONSTRAINT ONLY_SMALL CHECK (ST_3001_MID < 100000)")},
         "CHECK constraint ONLY_SMALL on ST_3000", false},
        {"a domain with a CHECK and a DEFAULT CURRENT_USER",
         {QStringLiteral("CREATE DOMAIN WHO AS VARCHAR(63) DEFAULT CURRENT_USER CHECK (VALUE <> '')"),
          QStringLiteral("ALTER TABLE ST_0000 ADD ADDED_BY WHO")},
         "domain WHO", false},
        {"a DEFAULT CURRENT_USER on a column of the template",
         {QStringLiteral("ALTER TABLE ST_0000 ALTER COLUMN ST_0036_CALVERSION SET DEFAULT CURRENT_USER")},
         "column ST_0000.ST_0036_CALVERSION with a default", false},
        {"the domain in the template",
         {QStringLiteral("CREATE DOMAIN WHO AS VARCHAR(63) DEFAULT CURRENT_USER CHECK (VALUE <> '')"),
          QStringLiteral("ALTER TABLE ST_0000 ADD ADDED_BY WHO")},
         "column ST_0000.ADDED_BY of domain WHO", true},
        {"a view in the template", {QStringLiteral("CREATE VIEW ST_99999 AS SELECT * FROM ST_0000")}, "view ST_99999",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A template case leaves its definition in the template, so each round starts from a fresh
        // copy. The exchange file goes too, and only the cases on the exchange file make one
        // again.
        Site::copy(xtest::exchangeTemplate(), site.templateFile());
        QFile::remove(site.exchangeFile());
        if (!c.inTemplate)
            exchangeFileWithSeries();
        const QString file = c.inTemplate ? site.templateFile() : site.exchangeFile();
        // The order in the list counts: the domain WHO has to exist before the second statement
        // can give a column that type.
        for (const QString& sql : c.ddl)
            xtest::ddl(file, sql);
        expectRefusedAsForeign(file, QLatin1String(c.object));
    }
    // The last case has put its view into the template, so the plain one is copied back.
    Site::copy(xtest::exchangeTemplate(), site.templateFile());
}

} // namespace
