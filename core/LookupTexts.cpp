/*
 * Fills the dialog texts from consecutive entries of a loaded list, over the German defaults.
 */
#include "core/LookupTexts.h"

#include "core/Uebersetzer.h"

namespace kelpo {

LookupTexts LookupTexts::current()
{
    LookupTexts t;
    int entry = kFirstEntry;
    auto take = [&entry](QString& text) {
        // The number advances on an empty entry too, so a gap does not shift later texts.
        const QString loaded = liste_uebersetzungen_80000.value(entry++).text;
        if (!loaded.isEmpty())
            text = loaded;
    };
    // The order is the numbering: textSearch reads entry 960, noData 975.
    for (QString* text : {&t.textSearch, &t.reset, &t.otherRows, &t.cancel, &t.back, &t.fullTextKey,
                          &t.fullContentKey, &t.availableFields, &t.textSearchCaption, &t.characters,
                          &t.searchKind, &t.searchKinds[0], &t.searchKinds[1], &t.searchKinds[2],
                          &t.enterCharacters, &t.noData})
        take(*text);
    return t;
}

} // namespace kelpo
