/*
 * Lets the user choose a catalogue product and adds it to the series' materials. The choice comes
 * from a query object shared through NDM; its fourth column becomes the id, which is checked
 * against the list, added in memory and then saved inside writeSeries, so a refused write has to
 * undo the step in memory.
 */
#include "entry/ProductLookup.h"

#include "core/MaterialsData.h"
#include "core/NDM.h"
#include "entry/TSeriesState.h"
#include "entry/pages/EntryPage.h"
#include "entry/pages/EntryServices.h"

#include <utility>

namespace kelpo {

ProductLookup lookupProduct(TSeriesState& series, EntryServices& services, const QString& nameTitle,
                            const QString& tradeTitle,
                            const QString& versionTitle, const QString& idTitle)
{
    TIBLookupQuery& q = NDM->IBLookupQuery1;
    q.setSQL(QStringLiteral("Select ST_7116_Prodname,ST_7117_Tradedname,ST_7118_Prodversion,ST_7107_Productid "
                            "from BAS_7100 where ST_7112_Parent is null order by ST_7116_Prodname"));
    // Titles and widths follow the column order of the select; the id must stay fourth, since it
    // is read back as Values.at(3).
    q.Titles = QStringList{nameTitle, tradeTitle, versionTitle, idTitle};
    q.DispWidth = QStringList{QStringLiteral("40"), QStringLiteral("40"), QStringLiteral("20"), QStringLiteral("20")};
    // Titled as the page's button; the shared query's other callers keep theirs.
    const QString before = std::exchange(q.Caption, EntryPage::caption80000(85));
    const bool chosen = q.execute();
    q.Caption = before;
    if (!chosen || q.Values.size() < 4)
        return ProductLookup::Cancelled;
    bool ok = false;
    const qint64 id = q.Values.at(3).trimmed().toLongLong(&ok);
    if (!ok)
        return ProductLookup::Cancelled;
    if (TMaterialsData::pruefeobvorhanden(series.liste_Materials, id)) {
        EntryPage::meldung(EntryPage::message(42), 1, 0, 0, 1);
        return ProductLookup::AlreadyThere;
    }
    TMaterialsList& list = series.liste_Materials;
    // The old length is the undo mark: a refused write cuts the list back to it, which relies on
    // addMaterial appending.
    const size_t stored = list.size();
    TMaterialsData::addMaterial(list, id, series.messserieNr.toInt());
    if (!services.writeSeries([&] { TMaterialsData::savematerials(list); })) {
        // Nothing was stored: the list keeps showing what is stored.
        list.resize(stored);
        return ProductLookup::Refused;
    }
    return ProductLookup::Added;
}

} // namespace kelpo
