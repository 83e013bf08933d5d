/*
 * Reads single rows of three master tables into records of text fields, which serve as both the
 * search key and the result. Each look-up copies its keys into locals, runs a bound query inside
 * guarded, clears the whole record and fills it from the first row fetched. Because clearing takes
 * the keys along, a caller has to set them again before the next look-up. Mask and unit look-ups
 * share one statement and transaction of NDM; the code list has its own pair.
 */
#include "timeseries/ImportRecords.h"

#include "timeseries/ImportDb.h"
#include "timeseries/ReadingValues.h"

// One shared object: each look-up overwrites the result of the one before, so take what is needed
// before asking for another unit.
TWMyDIM_OB DimLookup;

namespace {

QString column(const fb::Statement& st, const char* name)
{
    return st.text(st.columnIndex(QLatin1String(name)));
}

} // namespace

void TWMyBAS_0900_OB::iniALL()
{
    ST_0920_MASKCODE.clear();
    ST_0901_IID.clear();
    ST_0922_VALID.clear();
    ST_0950_MASK_XML.clear();
    ST_0925_VERSDATE.clear();
    ST_0921_MASKTYP.clear();
    ST_0904_DID.clear();
}

// The result tells nothing about a row being found; look at the loaded fields for that. With an
// empty key the record keeps what it held before.
bool TWMyBAS_0900_OB::get900SetFromDB()
{
    if (ST_0904_DID.isEmpty() || ST_0920_MASKCODE.isEmpty())
        return false;
    fb::Statement& st = NDM->IBSQL1;
    kelpo::importdb::guarded(NDM->IBTransaction1, QStringLiteral("Error BAS_0900 OB "), [&] {
        // Converted inside guarded, so that a key that is no number also rolls back and surfaces
        // as EmyDBfehler.
        const QVariant did = kelpo::readings::intValue(ST_0904_DID);
        const QVariant code = kelpo::readings::intValue(ST_0920_MASKCODE);
        TNDM::begin(st, QStringLiteral("SELECT ST_0901_IID, ST_0921_MASKTYP, ST_0922_VALID, ST_0925_VERSDATE, "
                                       "ST_0950_MASK_XML FROM BAS_0900 "
                                       "WHERE ST_0904_DID = :DID AND ST_0920_MASKCODE = :CODE"));
        st.setParam(QStringLiteral("DID"), did);
        st.setParam(QStringLiteral("CODE"), code);
        st.execute();
        // Cleared only once the query has run: a failure up to here leaves the record as it was,
        // and no row leaves it empty, keys included.
        iniALL();
        if (st.fetch()) {
            ST_0901_IID = column(st, "ST_0901_IID");
            ST_0921_MASKTYP = column(st, "ST_0921_MASKTYP");
            ST_0922_VALID = column(st, "ST_0922_VALID");
            ST_0925_VERSDATE = column(st, "ST_0925_VERSDATE");
            ST_0950_MASK_XML = column(st, "ST_0950_MASK_XML");
        }
        TNDM::finish(st);
    });
    return true;
}

void TWMyBASICDATA_OB::iniALL()
{
    BD_VALID.clear();
    BD_LANG.clear();
    BD_CHANGE_DATE.clear();
    BD_UPACT.clear();
    BD_FIELD_NO.clear();
    BD_DEFAULT.clear();
    BD_SORT.clear();
    BD_DESCRIPTION.clear();
    BD_CODE_NR.clear();
    BD_HELPLINK.clear();
}

// An empty key returns an empty text but leaves the fields of the previous read standing, so rely
// on the returned text and not on BD_DESCRIPTION.
QString TWMyBASICDATA_OB::getDesciptByFCL()
{
    if (BD_FIELD_NO.isEmpty() || BD_CODE_NR.isEmpty() || BD_LANG.isEmpty())
        return QString();
    fb::Statement& st = NDM->IBSQL_svz;
    kelpo::importdb::guarded(NDM->IBTransaction_svz, QStringLiteral("Error BASICDATATTABLE_OB "), [&] {
        const QVariant field = kelpo::readings::intValue(BD_FIELD_NO);
        const QVariant code = kelpo::readings::intValue(BD_CODE_NR);
        const QVariant lang = kelpo::readings::intValue(BD_LANG);
        TNDM::begin(st, QStringLiteral("SELECT BD_VALID, BD_SORT, BD_DEFAULT, BD_DESCRIPTION, BD_HELPLINK, BD_UPACT, "
                                       "BD_CHANGE_DATE FROM BASICDATATABLE "
                                       "WHERE BD_FIELD_NO = :FIELD AND BD_CODE_NR = :CODE AND BD_LANG = :LANG"));
        st.setParam(QStringLiteral("FIELD"), field);
        st.setParam(QStringLiteral("CODE"), code);
        st.setParam(QStringLiteral("LANG"), lang);
        st.execute();
        iniALL();
        if (st.fetch()) {
            BD_VALID = column(st, "BD_VALID");
            BD_SORT = column(st, "BD_SORT");
            BD_DEFAULT = column(st, "BD_DEFAULT");
            BD_DESCRIPTION = column(st, "BD_DESCRIPTION");
            BD_HELPLINK = column(st, "BD_HELPLINK");
            BD_UPACT = column(st, "BD_UPACT");
            BD_CHANGE_DATE = column(st, "BD_CHANGE_DATE");
        }
        TNDM::finish(st);
    });
    // Still empty from iniALL when no row was fetched, so a missing entry needs no case of its
    // own.
    return BD_DESCRIPTION;
}

void TWMyDIM_OB::iniALL()
{
    DIM_VALID.clear();
    DIM_TEXT.clear();
    DIM_STANDARD.clear();
    DIM_LANG.clear();
    DIM_CODE.clear();
    DIM_STAND_CODE.clear();
    DIM_TRANSLATION.clear();
    DIM_DIMGROUP.clear();
    DIM_DIM.clear();
}

// Unlike the other two look-ups, this one clears the record even when the key is empty, and its
// result does tell whether a row was found.
bool TWMyDIM_OB::getDIMFromDIMDB()
{
    // This copy is what gets bound and it outlives iniALL. A key of blanks only trims to empty and
    // never reaches the database.
    const QString unit = kelpo::trimRightBlanks(DIM_DIM);
    if (unit.isEmpty()) {
        iniALL();
        return false;
    }
    bool found = false;
    fb::Statement& st = NDM->IBSQL1;
    kelpo::importdb::guarded(NDM->IBTransaction1, QStringLiteral("Error Dimens OB "), [&] {
        TNDM::begin(st, QStringLiteral("SELECT DIM_CODE, DIM_LANG, DIM_DIMGROUP, DIM_DIM, DIM_TEXT, DIM_VALID, "
                                       "DIM_STAND_CODE, DIM_STANDARD, DIM_TRANSLATION FROM DIMENS "
                                       "WHERE DIM_DIM = :UNIT AND DIM_LANG = 1"));
        st.setParam(QStringLiteral("UNIT"), unit);
        st.execute();
        iniALL();
        if (st.fetch()) {
            found = true;
            DIM_CODE = column(st, "DIM_CODE");
            DIM_LANG = column(st, "DIM_LANG");
            DIM_DIMGROUP = column(st, "DIM_DIMGROUP");
            // Restores the field that iniALL emptied, now with the spelling stored in the table;
            // after a miss it stays empty.
            DIM_DIM = column(st, "DIM_DIM");
            DIM_TEXT = column(st, "DIM_TEXT");
            DIM_VALID = column(st, "DIM_VALID");
            DIM_STAND_CODE = column(st, "DIM_STAND_CODE");
            DIM_STANDARD = column(st, "DIM_STANDARD");
            DIM_TRANSLATION = column(st, "DIM_TRANSLATION");
        }
        TNDM::finish(st);
    });
    return found;
}
