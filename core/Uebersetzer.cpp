/*
 * Loads one numbered group of control texts in one language from the database into a list indexed
 * by the offset from the group number, and defines the process-wide lists and language state.
 */
#include "core/Uebersetzer.h"

#include "core/DbErrors.h"
#include "core/NDM.h"
#include "platform/FbError.h"

std::shared_ptr<IUebersetzer> uebersetzer;

TResultarray liste_uebersetzungen_80000;
TResultarray liste_uebersetzungen_90000;
TResultarray liste_uebersetzungen_formular;

int sprache_aktuell = 1;
int sprache_geladen = 0;

TResultarray TUebersetzer::ermittel_Liste(TIBTable* /*daten*/, int sprache, int formular)
{
    // Set before the query, so it names the language asked for even when the load fails.
    mSprache = sprache;
    const int upper = formular + (formular < 1000 ? 100 : 1000);
    fb::Statement& q = NDM->IBSQL_svz;
    TResultarray result;
    try {
        TNDM::begin(q, QStringLiteral(
            "SELECT FN_FELD, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK"
            " FROM N_FELDNAMEN"
            " WHERE FN_FELD > :LO AND FN_FELD < :HI AND FN_LANGUAGE = :LANG"
            " ORDER BY FN_FELD"));
        q.setParam(QStringLiteral("LO"), formular - 1);
        q.setParam(QStringLiteral("HI"), upper);
        q.setParam(QStringLiteral("LANG"), sprache);
        q.execute();
        // Ascending, so that the primary key serves the order: a sort would
        // copy every wide text row once more.
        while (q.fetch()) {
            const int k = q.value(0).toInt() - formular;
            // For group 80000 the query covers 80000 to 80999, and row 80012 gives k = 12 and a
            // list of 13 entries. Numbers skipped on the way stay as default entries.
            if (k >= result.size())
                result.resize(k + 1);
            TListeUebersetzungen& e = result[k];
            e.index = k;
            e.text = q.text(1);
            e.helptext = q.text(2);
            const int grade = q.isNull(3) ? 0 : q.value(3).toInt();
            e.bold = (grade == 1 || grade == 2) ? grade : 0;
            e.help_link = q.text(4);
        }
        TNDM::finish(q);
    } catch (const fb::Error& e) {
        TNDM::rollbackQuietly(q.transaction());
        kelpo::showLoaderDatabaseError(e.message());
        return TResultarray();
    }
    return result;
}
