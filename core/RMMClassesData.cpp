/*
 * Loads, replaces and deletes the ST_4100 rows of a measure and reads the RMM_CLASS catalogue with
 * its pictures. Loading fills objects by column name, while saving turns them back into value rows
 * whose order must match the column list. Reads run on NDM->IBSQL1 and writes on NDM->IBSQL2,
 * except the delete that takes a statement from the caller's scope. Operations on ST_4100 that run
 * under guarded report a database error through their result; catalogue reads run under
 * propagating and let it reach the caller.
 */
#include "core/RMMClassesData.h"

#include "core/RMMData.h"

#include "core/NDM.h"
#include "core/RowValues.h"
#include "core/WriteScope.h"
#include "core/WMyStr_SQL.h"
#include "platform/FbStatement.h"

#include <QLocale>
#include <QVariantList>
#include <algorithm>
#include <stdexcept>

using namespace kelpo::rowvalues;

namespace {

// The order is shared with controlValues: the insert names its columns from this list and takes
// the values by position. A new column needs its place in both, and a read in load_RMM; otherwise
// the next save, which deletes and reinserts the rows, would lose its content.
const QStringList kControlColumns{
    "ST_4101_MID",        "ST_4102_PNO",          "ST_4103_LID",          "ST_4104_LCID",
    "ST_4110_LC_ID_NO",   "ST_4120_LC_CODE",      "ST_4122_LC_CLASS",     "ST_4125_LC_SUBCLASS",
    "ST_4127_LC_SUBSUBCLASS", "ST_4130_VOL_FLOW", "ST_4131_UNIT",         "ST_4135_RECIRC",
    "ST_4140_FILTER_YN",  "ST_4141_EFF_VENT",     "ST_4142_FILTER_CLASS", "ST_4143_FILTER_GROUP",
    "ST_4144_OP_AIRFLOW", "ST_4170_REM"};

// Both catalogue queries select this list, and readEntry fetches by name, so each name it asks for
// has to stand here.
const QStringList kCatalogueColumns{"RMM_RID",       "RMM_LANG",       "RMM_CODE",      "RMM_CLASS",
                                    "RMM_SUBCLASS",  "RMM_SUBSUBCLASS", "RMM_LEVEL",    "RMM_VALID",
                                    "RMM_TITEL",     "RMM_DEFINITION", "RMM_HELP_LINK", "RMM_PICT_ID",
                                    "RMM_PIC_FILETYP", "RMM_SHOW_VENT"};

// A number column as the row's text: plain decimal digits with "." and as
// many digits as the value needs to come back unchanged.
QString numberText(const fb::Statement& st, const char* column)
{
    // NULL becomes an empty text and so stays apart from a stored 0, which becomes "0".
    const QVariant v = st.value(QLatin1String(column));
    if (v.isNull())
        return QString();
    // The format 'f' rules out exponent notation, and the shortest form adds no padding: a stored
    // 2.50 reads as "2.5".
    return QString::number(v.toDouble(), 'f', QLocale::FloatingPointShortest);
}

// One row as it is stored, in the order of kControlColumns. save_RMM writes these values and
// savedImage compares them, so a field added here takes part in both. mLfdNr and mIMAGE are left
// out: changing them is no change to save.
QVariantList controlValues(const TRMMClassesData& c)
{
    return {c.mST_4101_MID,
            code(c.mST_4102_PNO),
            c.mST_4103_LID,
            c.mST_4104_LCID,
            c.mST_4110_LC_ID_NO,
            textOrNull(c.mST_4120_LC_CODE),
            textOrNull(c.mST_4122_LC_CLASS),
            textOrNull(c.mST_4125_LC_SUBCLASS),
            textOrNull(c.mST_4127_LC_SUBSUBCLASS),
            kelpo::sqlNumberValue(c.mST_4130_VOL_FLOW),
            code(c.mST_4131_UNIT),
            code(c.mST_4135_RECIRC),
            code(c.mST_4140_FILTER_YN),
            code(c.mST_4141_EFF_VENT),
            textOrNull(c.mST_4142_FILTER_CLASS),
            textOrNull(c.mST_4143_FILTER_GROUP),
            kelpo::sqlNumberValue(c.mST_4144_OP_AIRFLOW),
            textOrNull(c.mST_4170_REM)};
}

// Missing numbers become 0 here, not -1 as for the codes of a local control, so a reader can't
// tell NULL from 0 in a catalogue entry.
void readEntry(const fb::Statement& st, TRMM& e)
{
    e.mRMM_RID = intOrZero(st, "RMM_RID");
    e.mRMM_LANG = intOrZero(st, "RMM_LANG");
    e.mRMM_CODE = text(st, "RMM_CODE");
    e.mRMM_CLASS = text(st, "RMM_CLASS");
    e.mRMM_SUBCLASS = text(st, "RMM_SUBCLASS");
    e.mRMM_SUBSUBCLASS = text(st, "RMM_SUBSUBCLASS");
    e.mRMM_LEVEL = intOrZero(st, "RMM_LEVEL");
    e.mRMM_VALID = intOrZero(st, "RMM_VALID");
    e.mRMM_TITEL = text(st, "RMM_TITEL");
    e.mRMM_DEFINITION = text(st, "RMM_DEFINITION");
    e.mRMM_HELP_LINK = text(st, "RMM_HELP_LINK");
    e.mRMM_PICT_ID = intOrZero(st, "RMM_PICT_ID");
    e.mRMM_PIC_FILETYP = text(st, "RMM_PIC_FILETYP");
    e.mRMM_SHOW_VENT = intOrZero(st, "RMM_SHOW_VENT");
}

// Deletes the ST_4100 rows of a series, narrowed by each key that is not 0.
QString deleteRmmSql(int lid, int lcid, int lcidno)
{
    // The series condition is always there, so no combination of zeros reaches another series.
    // Numbers are given per measure, so an lcidno with lid and lcid 0 removes that number from
    // every measure of the series.
    QString sql = QStringLiteral("DELETE FROM ST_4100 WHERE ST_4101_MID = :MID");
    if (lid != 0)
        sql += QStringLiteral(" AND ST_4103_LID = :LID");
    if (lcid != 0)
        sql += QStringLiteral(" AND ST_4104_LCID = :LCID");
    if (lcidno != 0)
        sql += QStringLiteral(" AND ST_4110_LC_ID_NO = :NO");
    return sql;
}

// Must test the same keys for 0 as deleteRmmSql, since a parameter exists in the text only when
// its key is given.
void bindDeleteRmm(fb::Statement& st, int mid, int lid, int lcid, int lcidno)
{
    st.setParam(QStringLiteral("MID"), mid);
    if (lid != 0)
        st.setParam(QStringLiteral("LID"), lid);
    if (lcid != 0)
        st.setParam(QStringLiteral("LCID"), lcid);
    if (lcidno != 0)
        st.setParam(QStringLiteral("NO"), lcidno);
}

} // namespace

// ---------------------------------------------------------------------------
// TRMMClassesData
// ---------------------------------------------------------------------------

std::unique_ptr<TRMMClassesList> TRMMClassesData::load_RMM(int MID, int LID, int LCID)
{
    auto list = std::make_unique<TRMMClassesList>();
    fb::Statement& st = NDM->IBSQL1;
    const bool ok = guarded(st, [&] {
        TNDM::begin(st, QStringLiteral("SELECT %1 FROM ST_4100 WHERE ST_4101_MID = :MID AND ST_4103_LID = :LID "
                                       "AND ST_4104_LCID = :LCID ORDER BY ST_4110_LC_ID_NO")
                            .arg(kControlColumns.join(", ")));
        st.setParam(QStringLiteral("MID"), MID);
        st.setParam(QStringLiteral("LID"), LID);
        st.setParam(QStringLiteral("LCID"), LCID);
        kelpo::readRows(st, [&](const fb::Statement& st) {
            auto c = std::make_unique<TRMMClassesData>();
            // The WHERE clause already fixes the series, so the argument equals the column's
            // value.
            c->mST_4101_MID = MID;
            // Codes keep NULL as -1, which controlValues writes back as NULL; reading them with
            // intOrZero would turn "no answer" into 0 at the next save.
            c->mST_4102_PNO = codeOrMinusOne(st, "ST_4102_PNO");
            c->mST_4103_LID = intOrZero(st, "ST_4103_LID");
            c->mST_4104_LCID = intOrZero(st, "ST_4104_LCID");
            c->mST_4110_LC_ID_NO = intOrZero(st, "ST_4110_LC_ID_NO");
            c->mST_4120_LC_CODE = text(st, "ST_4120_LC_CODE");
            c->mST_4122_LC_CLASS = text(st, "ST_4122_LC_CLASS");
            c->mST_4125_LC_SUBCLASS = text(st, "ST_4125_LC_SUBCLASS");
            c->mST_4127_LC_SUBSUBCLASS = text(st, "ST_4127_LC_SUBSUBCLASS");
            c->mST_4130_VOL_FLOW = numberText(st, "ST_4130_VOL_FLOW");
            c->mST_4131_UNIT = codeOrMinusOne(st, "ST_4131_UNIT");
            c->mST_4135_RECIRC = codeOrMinusOne(st, "ST_4135_RECIRC");
            c->mST_4140_FILTER_YN = codeOrMinusOne(st, "ST_4140_FILTER_YN");
            c->mST_4141_EFF_VENT = codeOrMinusOne(st, "ST_4141_EFF_VENT");
            c->mST_4142_FILTER_CLASS = text(st, "ST_4142_FILTER_CLASS");
            c->mST_4143_FILTER_GROUP = text(st, "ST_4143_FILTER_GROUP");
            c->mST_4144_OP_AIRFLOW = numberText(st, "ST_4144_OP_AIRFLOW");
            c->mST_4170_REM = text(st, "ST_4170_REM");
            // The position in the list, counted from 1 before the element is added. It differs
            // from the stored number where there are gaps: stored numbers 1 and 3 get positions 1
            // and 2.
            c->mLfdNr = int(list->size()) + 1;
            list->push_back(std::move(c));
        });
    });
    // Rows read before the error are dropped. Null therefore means a failed read, while a measure
    // without local controls gives an empty list.
    if (!ok)
        return nullptr;
    return list;
}

bool TRMMClassesData::save_RMM(const TRMMClassesList& liste, const TRMMData* owner)
{
    // The keys of the delete come from the first element, so an empty list names no measure. To
    // remove all controls of a measure, use delete_RMM.
    if (liste.empty())
        throw std::invalid_argument("save_RMM: no local control to save");
    const TRMMClassesData& first = *liste.front();
    // Only the first element's measure is cleared below. An element of another measure would be
    // inserted beside the rows that measure already has. The premises number isn't compared, as it
    // is no key of the delete.
    for (const auto& c : liste)
        if (c->mST_4101_MID != first.mST_4101_MID || c->mST_4103_LID != first.mST_4103_LID ||
            c->mST_4104_LCID != first.mST_4104_LCID)
            throw std::invalid_argument("save_RMM: local controls of more than one measure");

    fb::Statement& st = NDM->IBSQL2;
    return guarded(st, [&] {
        std::vector<QVariantList> rows;
        for (const auto& c : liste)
            rows.push_back(controlValues(*c));
        // Clearing the measure first makes the list the whole truth: with 1, 2 and 3 stored and 1
        // and 3 in the list, number 2 is gone afterwards.
        TNDM::begin(st, QStringLiteral("DELETE FROM ST_4100 WHERE ST_4101_MID = :MID AND ST_4103_LID = :LID "
                                       "AND ST_4104_LCID = :LCID"));
        st.setParam(QStringLiteral("MID"), first.mST_4101_MID);
        st.setParam(QStringLiteral("LID"), first.mST_4103_LID);
        st.setParam(QStringLiteral("LCID"), first.mST_4104_LCID);
        st.execute();
        // The measure's row goes in before its controls, on the same statement, so that a failure
        // in either undoes both.
        if (owner)
            TRMMData::storeIfMissing(st, *owner);
        // Only the SQL is exchanged, without a new begin, because delete and inserts belong to one
        // transaction. The insert text has to be set after storeIfMissing, which works on the same
        // statement.
        st.setSql(insertSql(QStringLiteral("ST_4100"), kControlColumns));
        kelpo::executeRows(st, rows);
        TNDM::finish(st);
    });
}

QByteArray TRMMClassesData::savedImage(const TRMMClassesList& liste)
{
    // Built from the same values as a save, so take the image right after loading and compare it
    // with a later one to see whether saving is needed.
    return kelpo::rowsImage([&](const auto& add) {
        for (const auto& c : liste)
            add(controlValues(*c));
    });
}

// The result tells whether the statement ran, not whether a row was there: a delete that matches
// nothing is also true.
bool TRMMClassesData::delete_RMM(int mid, int lid, int lcid, int lcidno)
{
    fb::Statement& st = NDM->IBSQL2;
    return guarded(st, [&] {
        TNDM::begin(st, deleteRmmSql(lid, lcid, lcidno));
        bindDeleteRmm(st, mid, lid, lcid, lcidno);
        st.execute();
        TNDM::finish(st);
    });
}

// Not wrapped in guarded, so an exception leaves this method and the caller's scope decides about
// the whole transaction.
void TRMMClassesData::delete_RMM(kelpo::WriteScope& scope, int mid, int lid, int lcid, int lcidno)
{
    fb::Statement& st = scope.statement(deleteRmmSql(lid, lcid, lcidno));
    bindDeleteRmm(st, mid, lid, lcid, lcidno);
    st.execute();
}

TRMMClassesData* TRMMClassesData::findcode(const TRMMClassesList& liste, const QString& code)
{
    // The pointer refers to an element the list still owns; don't delete it or use it after that
    // element is removed.
    return kelpo::firstWhere(liste, [&](const auto& c) { return c.mST_4120_LC_CODE == code; });
}

int TRMMClassesData::getNextNo(const TRMMClassesList& liste)
{
    // Starting at 0 gives 1 for an empty list. Gaps are not filled: numbers 1 and 3 give 4. Only
    // the list is looked at, so controls added but not yet saved count too.
    int top = 0;
    for (const auto& c : liste)
        top = std::max(top, c->mST_4110_LC_ID_NO);
    return top + 1;
}

QImage TRMMClassesData::getImage(const QString& aST_4120_LC_CODE)
{
    QByteArray bytes;
    fb::Statement& st = NDM->IBSQL1;
    propagating(st, [&] {
        // Entries without picture bytes are skipped before the order applies. If the entry in
        // language 1 has no picture and the one in language 2 has, the picture of language 2 is
        // returned.
        TNDM::begin(st, QStringLiteral("SELECT FIRST 1 P.NP_BLOB FROM RMM_CLASS R "
                                       "JOIN N_PICTURES P ON P.NP_RID = R.RMM_PICT_ID "
                                       "WHERE R.RMM_CODE = :CODE AND P.NP_BLOB IS NOT NULL ORDER BY R.RMM_LANG"));
        st.setParam(QStringLiteral("CODE"), kelpo::trimBlanks(aST_4120_LC_CODE));
        st.execute();
        // Without a row the bytes stay empty, which ends in the null image below.
        if (st.fetch())
            bytes = st.value(0).toByteArray();
        TNDM::finish(st);
    });
    // Bytes that are no picture give no picture, as no bytes do.
    if (bytes.isEmpty())
        return QImage();
    // The image format is recognised from the bytes themselves; the catalogue's RMM_PIC_FILETYP
    // isn't consulted.
    return QImage::fromData(bytes);
}

// ---------------------------------------------------------------------------
// TRMM
// ---------------------------------------------------------------------------

TRMMCatalogue TRMM::getRMM(int language)
{
    TRMMCatalogue list;
    fb::Statement& st = NDM->IBSQL1;
    propagating(st, [&] {
        TNDM::begin(st, QStringLiteral("SELECT %1 FROM RMM_CLASS WHERE RMM_LANG = :LANG ORDER BY RMM_CODE")
                            .arg(kCatalogueColumns.join(", ")));
        st.setParam(QStringLiteral("LANG"), language);
        kelpo::readRows(st, [&](const fb::Statement& st) {
            auto e = std::make_unique<TRMM>();
            readEntry(st, *e);
            list.push_back(std::move(e));
        });
    });
    return list;
}

TRMM TRMM::getRMMbyCode(int language, const QString& code)
{
    // Stays at its defaults when no row is found, so an empty mRMM_CODE tells the caller that the
    // entry doesn't exist.
    TRMM entry;
    fb::Statement& st = NDM->IBSQL1;
    propagating(st, [&] {
        TNDM::begin(st, QStringLiteral("SELECT %1 FROM RMM_CLASS WHERE RMM_LANG = :LANG AND RMM_CODE = :CODE")
                            .arg(kCatalogueColumns.join(", ")));
        st.setParam(QStringLiteral("LANG"), language);
        // Bound as given, while getImage trims its code first, so blanks around the code are not
        // removed here.
        st.setParam(QStringLiteral("CODE"), code);
        st.execute();
        if (st.fetch())
            readEntry(st, entry);
        TNDM::finish(st);
    });
    return entry;
}

QString TRMM::getDefinition(int language, const QString& aST_4120_LC_CODE)
{
    QString definition;
    fb::Statement& st = NDM->IBSQL1;
    propagating(st, [&] {
        // Fetches the one column instead of a whole entry. A missing entry and an entry without a
        // definition can't be told apart by the result.
        TNDM::begin(st, QStringLiteral("SELECT RMM_DEFINITION FROM RMM_CLASS WHERE RMM_LANG = :LANG AND RMM_CODE = :CODE"));
        st.setParam(QStringLiteral("LANG"), language);
        st.setParam(QStringLiteral("CODE"), aST_4120_LC_CODE);
        st.execute();
        if (st.fetch())
            definition = st.text(0);
        TNDM::finish(st);
    });
    return definition;
}

int TRMM::getIndexfromList(const TRMMCatalogue& l, const QString& Searching)
{
    // Searches the loaded catalogue only, without a query, comparing case and blanks exactly.
    // Check for -1 before using the result as an index.
    for (std::size_t i = 0; i < l.size(); ++i)
        if (l[i]->mRMM_CODE == Searching)
            return int(i);
    return -1;
}
