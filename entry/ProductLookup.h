#pragma once
// The product look-up of the materials page: the institute's catalogue
// products (BAS_7100, not their ingredients) in the look-up dialog; the
// chosen product and its ingredients join the series' materials and are
// stored at once.
#include <QString>

class TSeriesState;

namespace kelpo {

class EntryServices;

enum class ProductLookup { Cancelled, AlreadyThere, Added, Refused };

// Column titles: the captions of the product name, trade name, version and
// product number labels of the pages. Message 42 when the series has the
// product already. The write runs under the series' claim (`services`):
// when it is refused the materials stay as they were (Refused). The caller
// reloads the materials page after Added.
ProductLookup lookupProduct(TSeriesState& series, EntryServices& services, const QString& nameTitle,
                            const QString& tradeTitle,
                            const QString& versionTitle, const QString& idTitle);

} // namespace kelpo
