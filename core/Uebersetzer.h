#pragma once
// Control texts by language: the loader of one text group from N_FELDNAMEN,
// the three process-wide text lists and the language state.
//
// A group n holds the texts numbered n .. n+999 (n .. n+99 for n below 1000);
// entry k of a list is text n + k. The windows load the groups they need and
// then put the texts on their controls (controls/TranslateControls.h).
#include <QString>
#include <QVector>
#include <memory>

struct TIBTable;

// One text of a group.
struct TListeUebersetzungen {
    int index = 0;          // k, the entry's position in its group
    QString text;           // caption, label or message
    QString helptext;       // the hint
    int bold = 0;           // 1 or 2 from FN_GRADE, else 0
    QString help_link;      // non-empty when the field has a help destination
};

// Indexed by k; as long as the highest number found - group + 1, numbers
// without a row give empty entries; a group without rows gives no entries.
using TResultarray = QVector<TListeUebersetzungen>;

class IUebersetzer {
public:
    virtual ~IUebersetzer() = default;
    virtual int getSprache() = 0;
    // Loads group `formular` in language `sprache`. `daten` is the module's
    // IBTable_label, which the loader does not read through. A database error
    // shows the loader's error box and gives an empty list.
    virtual TResultarray ermittel_Liste(TIBTable* daten, int sprache, int formular) = 0;
};

class TUebersetzer : public IUebersetzer {
public:
    int getSprache() override { return mSprache; }
    TResultarray ermittel_Liste(TIBTable* daten, int sprache, int formular) override;

    int mSprache = 0;   // language of the last load
};

// The process-wide loader, created with the entry window.
extern std::shared_ptr<IUebersetzer> uebersetzer;

// The three process-wide lists, each replaced whole on every load.
extern TResultarray liste_uebersetzungen_80000;    // buttons, menus, tree nodes
extern TResultarray liste_uebersetzungen_90000;    // messages, box captions
extern TResultarray liste_uebersetzungen_formular; // the group loaded last

// Language in use (code of field 100) and the language the lists were last
// loaded in; 0 asks for a reload at the next showing of the start window.
extern int sprache_aktuell;
extern int sprache_geladen;
