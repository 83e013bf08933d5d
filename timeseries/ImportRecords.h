#pragma once
// The three small records through which the import reads its master tables:
// an import mask of a device (BAS_0900), a code-list entry (BASICDATATABLE)
// and a unit (DIMENS). Every column is held as text; the constructor clears.
// A failing read rolls back and raises EmyDBfehler.
#include "core/WMyStr_SQL.h"

#include <QString>

class TWMyBAS_0900_OB : public TWMyStr_SQL {
public:
    TWMyBAS_0900_OB() { iniALL(); }
    void iniALL();

    QString ST_0920_MASKCODE;
    QString ST_0901_IID;
    QString ST_0922_VALID;
    QString ST_0950_MASK_XML;
    QString ST_0925_VERSDATE;
    QString ST_0921_MASKTYP;
    QString ST_0904_DID;

    // The mask of device ST_0904_DID with code ST_0920_MASKCODE; the other
    // properties stay empty when there is none. False, without reading, when
    // a key is empty: true means only that both keys were given.
    bool get900SetFromDB();
};

class TWMyBASICDATA_OB : public TWMyStr_SQL {
public:
    TWMyBASICDATA_OB() { iniALL(); }
    void iniALL();

    QString BD_VALID;
    QString BD_LANG;
    QString BD_CHANGE_DATE;
    QString BD_UPACT;
    QString BD_FIELD_NO;
    QString BD_DEFAULT;
    QString BD_SORT;
    QString BD_DESCRIPTION;
    QString BD_CODE_NR;
    QString BD_HELPLINK;

    // The text of entry (BD_FIELD_NO, BD_CODE_NR, BD_LANG); empty when a key
    // is empty or there is no such entry. The keys are cleared by the read,
    // so a caller sets them again before every call.
    QString getDesciptByFCL();
};

class TWMyDIM_OB : public TWMyStr_SQL {
public:
    TWMyDIM_OB() { iniALL(); }
    void iniALL();

    QString DIM_VALID;
    QString DIM_TEXT;
    QString DIM_STANDARD;
    QString DIM_LANG;
    QString DIM_CODE;
    QString DIM_STAND_CODE;
    QString DIM_TRANSLATION;
    QString DIM_DIMGROUP;
    QString DIM_DIM;

    // Looks the unit DIM_DIM (right-trimmed) up among the units of language
    // 1; false when DIM_DIM is empty or names none. Clears every property
    // first, DIM_DIM included.
    bool getDIMFromDIMDB();
};

// The program's one unit look-up of the import.
extern TWMyDIM_OB DimLookup;
