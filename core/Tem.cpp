/*
 * Loads, saves and deletes rows of ST_9000, and looks up method titles and unit conversions.
 * get_TEM fills one TTem per row; valueRow turns it back into the values to store. save_TEM and
 * savedImage both go through valueRow, so an image reflects what a save would write. Number
 * columns carry their loaded value beside the text, from loadNumber to saveNumber. Outside a
 * WriteScope the operations share the statements of NDM: reads use IBSQL1, writes IBSQL2, and the
 * conversion IBStoredProc1 as well.
 */
#include "core/Tem.h"

#include "core/NDM.h"
#include "core/RowValues.h"
#include "core/ValueError.h"
#include "core/WMyStr_SQL.h"
#include "core/WriteScope.h"
#include "platform/FbStatement.h"
#include "platform/FormatSettings.h"

#include <QRegularExpression>
#include <QStringList>
#include <QVariantList>
#include <cmath>

using namespace kelpo::rowvalues;

namespace {

// One list feeds the select, the insert's column list and its parameter names. valueRow returns
// its values without names, in this same order, so a column added, removed or moved here needs the
// same change there, and a new one also a line in get_TEM.
const QStringList kValueColumns{
    "ST_9001_MID",          "ST_9002_MPID",         "ST_9003_SID",           "ST_9004_VID",
    "ST_9005_SORT",         "ST_9010_ANA_TECH",     "ST_9011_ANA_METH",      "ST_9012_ANA_METH_TXT",
    "ST_9013_OWN_ANA_METH", "ST_9018_ANA_SPEC",     "ST_9019_REM_ANA",       "ST_9020_VDE_GRP",
    "ST_9021_VDE_CODE",     "ST_9022_VDE_PLAIN",    "ST_9025_V_MAIN",        "ST_9026_V_QUA",
    "ST_9028_QUA_VALUE",    "ST_9029_QUA_VALUE_UNIT", "ST_9030_LIKELIHOOD",  "ST_9031_SIGN",
    "ST_9032_VALUE",        "ST_9034_VALUE_STR",    "ST_9036_UNIT",          "ST_9040_LOW_95_CLASS",
    "ST_9042_HIGH_95_CLASS", "ST_9044_S",           "ST_9046_LIMIT",         "ST_9047_LIMIT_UNIT",
    "ST_9050_VAL",          "ST_9058_TIME",         "ST_9060_VOL",           "ST_9061_VOL_UNIT",
    "ST_9064_LAB_DES",      "ST_9065_LAB_SIGN",     "ST_9066_LAB_VALUE",     "ST_9067_LAB_VALUE_STR",
    "ST_9068_LAB_UNIT",     "ST_9069_STD_LIKE",     "ST_9070_STD_QUA",       "ST_9071_STD_SIGN",
    "ST_9072_STD_VALUE",    "ST_9074_STD_UNIT",     "ST_9076_STD_LOW_95",    "ST_9077_STD_HIGH_95",
    "ST_9078_STD_S",        "ST_9092_REM"};

// The insert names its parameters after the column numbers (:P9001 ...).
QString valueInsertSql()
{
    // Characters 3 to 6 of a name are its number: "ST_9001_MID" gives ":P9001". This relies on
    // each name starting with "ST_" and four digits, and on no number occurring twice.
    QStringList params;
    for (const QString& c : kValueColumns)
        params << QStringLiteral(":P") + c.mid(3, 4);
    return QStringLiteral("INSERT INTO ST_9000 (%1) VALUES (%2)")
        .arg(kValueColumns.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")));
}

// A decimal id given as text; ValueError when it is none.
int idOf(const QString& text, const char* what)
{
    const QVariant v = kelpo::sqlIntValue(kelpo::trimBlanks(text));
    bool ok = false;
    const int id = v.toInt(&ok);
    // Null is tested on its own, so that no null result can pass as id 0. Under guarded the throw
    // makes the operation fail; in the scoped delete_Tem it reaches the caller.
    if (v.isNull() || !ok)
        throw kelpo::ValueError(QStringLiteral("'%1' is not a valid %2").arg(text, QLatin1String(what)));
    return id;
}

// A number column: the display text and what lies behind it.
QString loadNumber(const fb::Statement& st, const char* column, bool nullShowsZero, TTem::StoredNumber& stored)
{
    const QVariant v = st.value(QLatin1String(column));
    // Both the shown text and the value behind it are kept, for saveNumber to compare. A NULL
    // shown as zero still has a null value here, so a row saved with that text untouched stores
    // NULL again, not 0.
    stored.loaded = true;
    stored.value = v.isNull() ? QVariant() : QVariant(v.toDouble());
    if (v.isNull())
        stored.shown = nullShowsZero ? TTem::numberText(0.0) : QString();
    else
        stored.shown = TTem::numberText(v.toDouble());
    return stored.shown;
}

// The value a number text stores: the loaded value while the text is the one
// the load showed, else the number the text reads as. Empty or "NULL" gives
// NULL; the display separator and a comma are read as the decimal point.
QVariant saveNumber(const QString& textIn, const TTem::StoredNumber& stored)
{
    // The comparison is exact and comes before any trimming. While it holds, the text is not
    // parsed at all: a stored 1/3 goes back as the full double, not as the digits displayed. A
    // text edited and then typed back exactly as shown counts as unchanged too.
    if (stored.loaded && textIn == stored.shown)
        return stored.value;
    QString t = kelpo::trimBlanks(textIn);
    if (t.isEmpty() || t.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return QVariant();
    const QChar sep = kelpo::formatSettings().decimalSeparator;
    if (sep != QLatin1Char('.'))
        t.replace(sep, QLatin1Char('.'));
    // A comma is a decimal point whatever the display separator is, never a thousands mark: "1,5"
    // reads as 1.5 and "1,234" as 1.234, while "1.234,5" becomes "1.234.5" and fails the pattern
    // below.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    // Takes "12", "12.", ".5" and "-1.5e-3"; words such as "inf" or "nan" and blanks between
    // digits do not match. "1e999" matches, but lies beyond the range of a double and is refused
    // by the check after the conversion.
    static const QRegularExpression number(QStringLiteral("^[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?$"));
    bool ok = number.match(t).hasMatch();
    const double d = ok ? t.toDouble(&ok) : 0.0;   // QString::toDouble: C locale
    if (!ok || !std::isfinite(d))
        throw kelpo::ValueError(QStringLiteral("'%1' is not a valid floating point value").arg(textIn));
    return QVariant(d);
}

// The row as the insert stores it, in the order of kValueColumns. The three key ids go in as they
// are, while the other integers pass through code. Throws ValueError when a changed number text is
// no number, so callers build their rows before they touch the database.
QVariantList valueRow(const TTem& t)
{
    return {t.mST_9001_MID,
            code(t.mST_9002_MPID),
            t.mST_9003_SID,
            t.mST_9004_VID,
            code(t.mST_9005_SORT),
            code(t.mST_9010_ANA_TECH),
            code(t.mST_9011_ANA_METH),
            textOrNull(t.mST_9012_ANA_METH_TXT),
            code(t.mST_9013_OWN_ANA_METH),
            code(t.mST_9018_ANA_SPEC),
            textOrNull(t.mST_9019_REM_ANA),
            code(t.mST_9020_VDE_GRP),
            code(t.mST_9021_VDE_CODE),
            textOrNull(t.mST_9022_VDE_PLAIN),
            code(t.mST_9025_V_MAIN),
            code(t.mST_9026_V_QUA),
            saveNumber(t.mST_9028_QUA_VALUE, t.mStored9028),
            code(t.mST_9029_QUA_VALUE_UNIT),
            // A likelihood belongs to a qualitative value only.
            t.mST_9026_V_QUA == 1 ? code(t.mST_9030_LIKELIHOOD) : QVariant(),
            code(t.mST_9031_SIGN),
            saveNumber(t.mST_9032_VALUE, t.mStored9032),
            textOrNull(t.mST_9034_VALUE_STR),
            code(t.mST_9036_UNIT),
            textOrNull(t.mST_9040_LOW_95_CLASS),
            textOrNull(t.mST_9042_HIGH_95_CLASS),
            saveNumber(t.mST_9044_S, t.mStored9044),
            saveNumber(t.mST_9046_LIMIT, t.mStored9046),
            code(t.mST_9047_LIMIT_UNIT),
            code(t.mST_9050_VAL),
            code(t.mST_9058_TIME),
            textOrNull(t.mST_9060_VOL),
            code(t.mST_9061_VOL_UNIT),
            code(t.mST_9064_LAB_DES),
            code(t.mST_9065_LAB_SIGN),
            saveNumber(t.mST_9066_LAB_VALUE, t.mStored9066),
            textOrNull(t.mST_9067_LAB_VALUE_STR),
            code(t.mST_9068_LAB_UNIT),
            code(t.mST_9069_STD_LIKE),
            code(t.mST_9070_STD_QUA),
            code(t.mST_9071_STD_SIGN),
            textOrNull(t.mST_9072_STD_VALUE),
            code(t.mST_9074_STD_UNIT),
            textOrNull(t.mST_9076_STD_LOW_95),
            textOrNull(t.mST_9077_STD_HIGH_95),
            textOrNull(t.mST_9078_STD_S),
            textOrNull(t.mST_9092_REM)};
}

} // namespace

QString TTem::numberText(double value)
{
    return kelpo::displayNumber(value);
}

std::unique_ptr<TTemList> TTem::get_TEM(const QString& mid, const QString& sid, const QString& vid)
{
    // Rows are added while the read runs, so after an error the list may hold part of them; it is
    // then dropped and null returned. An empty list therefore means that the read worked and found
    // nothing.
    auto list = std::make_unique<TTemList>();
    fb::Statement& st = NDM->IBSQL1;
    const bool ok = guarded(st, [&] {
        const int midValue = idOf(mid, "measurement id");
        QString sql = QStringLiteral("SELECT %1 FROM ST_9000 WHERE ST_9001_MID = :MID").arg(kValueColumns.join(", "));
        if (!sid.isEmpty())
            sql += QStringLiteral(" AND ST_9003_SID = :SID");
        if (!vid.isEmpty())
            sql += QStringLiteral(" AND ST_9004_VID = :VID");
        // Ids are converted before the statement begins, so a bad one fails without a query. The 0
        // for an empty id is a filler: its clause is not in the text, and its parameter is not set
        // below.
        const int sidValue = sid.isEmpty() ? 0 : idOf(sid, "sample id");
        const int vidValue = vid.isEmpty() ? 0 : idOf(vid, "value id");
        TNDM::begin(st, sql + QStringLiteral(" ORDER BY ST_9003_SID, ST_9004_VID"));
        st.setParam(QStringLiteral("MID"), midValue);
        if (!sid.isEmpty())
            st.setParam(QStringLiteral("SID"), sidValue);
        if (!vid.isEmpty())
            st.setParam(QStringLiteral("VID"), vidValue);
        kelpo::readRows(st, [&](const fb::Statement& st) {
            auto t = std::make_unique<TTem>();
            // The WHERE clause lets only rows of this series through, so the id needs no reading
            // from the row.
            t->mST_9001_MID = midValue;
            t->mST_9002_MPID = codeOrMinusOne(st, "ST_9002_MPID");
            t->mST_9003_SID = intOrZero(st, "ST_9003_SID");
            t->mST_9004_VID = intOrZero(st, "ST_9004_VID");
            t->mST_9005_SORT = codeOrMinusOne(st, "ST_9005_SORT");
            t->mST_9010_ANA_TECH = codeOrMinusOne(st, "ST_9010_ANA_TECH");
            t->mST_9011_ANA_METH = codeOrMinusOne(st, "ST_9011_ANA_METH");
            t->mST_9012_ANA_METH_TXT = text(st, "ST_9012_ANA_METH_TXT");
            t->mST_9013_OWN_ANA_METH = codeOrMinusOne(st, "ST_9013_OWN_ANA_METH");
            t->mST_9018_ANA_SPEC = codeOrMinusOne(st, "ST_9018_ANA_SPEC");
            t->mST_9019_REM_ANA = text(st, "ST_9019_REM_ANA");
            t->mST_9020_VDE_GRP = codeOrMinusOne(st, "ST_9020_VDE_GRP");
            t->mST_9021_VDE_CODE = codeOrMinusOne(st, "ST_9021_VDE_CODE");
            t->mST_9022_VDE_PLAIN = text(st, "ST_9022_VDE_PLAIN");
            t->mST_9025_V_MAIN = codeOrMinusOne(st, "ST_9025_V_MAIN");
            t->mST_9026_V_QUA = codeOrMinusOne(st, "ST_9026_V_QUA");
            // The one number column that shows NULL as zero; the other four show an empty text.
            t->mST_9028_QUA_VALUE = loadNumber(st, "ST_9028_QUA_VALUE", true, t->mStored9028);
            t->mST_9029_QUA_VALUE_UNIT = codeOrMinusOne(st, "ST_9029_QUA_VALUE_UNIT");
            t->mST_9030_LIKELIHOOD = codeOrMinusOne(st, "ST_9030_LIKELIHOOD");
            t->mST_9031_SIGN = codeOrMinusOne(st, "ST_9031_SIGN");
            t->mST_9032_VALUE = loadNumber(st, "ST_9032_VALUE", false, t->mStored9032);
            t->mST_9034_VALUE_STR = text(st, "ST_9034_VALUE_STR");
            t->mST_9036_UNIT = codeOrMinusOne(st, "ST_9036_UNIT");
            t->mST_9040_LOW_95_CLASS = text(st, "ST_9040_LOW_95_CLASS");
            t->mST_9042_HIGH_95_CLASS = text(st, "ST_9042_HIGH_95_CLASS");
            t->mST_9044_S = loadNumber(st, "ST_9044_S", false, t->mStored9044);
            t->mST_9046_LIMIT = loadNumber(st, "ST_9046_LIMIT", false, t->mStored9046);
            t->mST_9047_LIMIT_UNIT = codeOrMinusOne(st, "ST_9047_LIMIT_UNIT");
            t->mST_9050_VAL = codeOrMinusOne(st, "ST_9050_VAL");
            t->mST_9058_TIME = codeOrMinusOne(st, "ST_9058_TIME");
            t->mST_9060_VOL = text(st, "ST_9060_VOL");
            t->mST_9061_VOL_UNIT = codeOrMinusOne(st, "ST_9061_VOL_UNIT");
            t->mST_9064_LAB_DES = codeOrMinusOne(st, "ST_9064_LAB_DES");
            t->mST_9065_LAB_SIGN = codeOrMinusOne(st, "ST_9065_LAB_SIGN");
            t->mST_9066_LAB_VALUE = loadNumber(st, "ST_9066_LAB_VALUE", false, t->mStored9066);
            t->mST_9067_LAB_VALUE_STR = text(st, "ST_9067_LAB_VALUE_STR");
            t->mST_9068_LAB_UNIT = codeOrMinusOne(st, "ST_9068_LAB_UNIT");
            t->mST_9069_STD_LIKE = codeOrMinusOne(st, "ST_9069_STD_LIKE");
            t->mST_9070_STD_QUA = codeOrMinusOne(st, "ST_9070_STD_QUA");
            t->mST_9071_STD_SIGN = codeOrMinusOne(st, "ST_9071_STD_SIGN");
            t->mST_9072_STD_VALUE = text(st, "ST_9072_STD_VALUE");
            t->mST_9074_STD_UNIT = codeOrMinusOne(st, "ST_9074_STD_UNIT");
            t->mST_9076_STD_LOW_95 = text(st, "ST_9076_STD_LOW_95");
            t->mST_9077_STD_HIGH_95 = text(st, "ST_9077_STD_HIGH_95");
            t->mST_9078_STD_S = text(st, "ST_9078_STD_S");
            t->mST_9092_REM = text(st, "ST_9092_REM");
            list->push_back(std::move(t));
        });
    });
    if (!ok)
        return nullptr;
    return list;
}

QByteArray TTem::savedImage(const TTemList& liste_TEM)
{
    // Works on the values to be stored, not on the members: a likelihood left in a row whose
    // mST_9026_V_QUA is not 1 makes no difference, since valueRow gives NULL for it. Unlike
    // save_TEM, this does not run under guarded.
    return kelpo::rowsImage([&](const auto& add) {
        for (const auto& t : liste_TEM)
            add(valueRow(*t));
    });
}

bool TTem::save_TEM(const TTemList& liste_TEM, const QString& mid, const QString& sid)
{
    fb::Statement& st = NDM->IBSQL2;
    return guarded(st, [&] {
        const int midValue = idOf(mid, "measurement id");
        const int sidValue = idOf(sid, "sample id");
        // All rows are built before the DELETE runs: a number text that does not parse throws
        // here, while the stored values are still untouched.
        std::vector<QVariantList> rows;
        for (const auto& t : liste_TEM)
            rows.push_back(valueRow(*t));

        // mid and sid choose only what is deleted. The inserts use the ids each row carries
        // itself, so the caller must have set these to the same series and sample.
        TNDM::begin(st, QStringLiteral("DELETE FROM ST_9000 WHERE ST_9001_MID = :MID AND ST_9003_SID = :SID"));
        st.setParam(QStringLiteral("MID"), midValue);
        st.setParam(QStringLiteral("SID"), sidValue);
        st.execute();
        // The same statement takes the insert text without a new begin, so the inserts join the
        // transaction of the DELETE, and finish comes only after the last row.
        st.setSql(valueInsertSql());
        kelpo::executeRows(st, rows);
        TNDM::finish(st);
    });
}

void TTem::delete_Tem(const QString& mid, const QString& sid)
{
    fb::Statement& st = NDM->IBSQL2;
    guarded(st, [&] {
        const int midValue = idOf(mid, "measurement id");
        // An empty sid leaves the clause out, which deletes the values of every sample of the
        // series. As in get_TEM, the 0 is then never bound.
        const int sidValue = sid.isEmpty() ? 0 : idOf(sid, "sample id");
        QString sql = QStringLiteral("DELETE FROM ST_9000 WHERE ST_9001_MID = :MID");
        if (!sid.isEmpty())
            sql += QStringLiteral(" AND ST_9003_SID = :SID");
        TNDM::begin(st, sql);
        st.setParam(QStringLiteral("MID"), midValue);
        if (!sid.isEmpty())
            st.setParam(QStringLiteral("SID"), sidValue);
        st.execute();
        TNDM::finish(st);
    });
}

void TTem::delete_Tem(kelpo::WriteScope& scope, const QString& mid, const QString& sid)
{
    // sid always narrows the delete here; an empty one does not widen it to the series as in the
    // overload above. There is no begin or finish, because the transaction belongs to the scope.
    // The fixed text lets a scope that shares its statements reuse the prepared one from series to
    // series.
    const int midValue = idOf(mid, "measurement id");
    const int sidValue = idOf(sid, "sample id");
    fb::Statement& st = scope.statement(
        QStringLiteral("DELETE FROM ST_9000 WHERE ST_9001_MID = :MID AND ST_9003_SID = :SID"));
    st.setParam(QStringLiteral("MID"), midValue);
    st.setParam(QStringLiteral("SID"), sidValue);
    st.execute();
}

QString TTem::getAnalyticShortbyCode(int code)
{
    QString result;
    fb::Statement& st = NDM->IBSQL1;
    guarded(st, [&] {
        // A code may have a row for each language; the order makes FIRST 1 pick the same one each
        // time, that of the lowest AC_LANG.
        TNDM::begin(st, QStringLiteral("SELECT FIRST 1 AC_SHORT FROM ANALYTICAL_CLASS WHERE AC_CODE = :CODE "
                                       "ORDER BY AC_LANG"));
        st.setParam(QStringLiteral("CODE"), code);
        st.execute();
        if (st.fetch())
            result = st.text(0);
        TNDM::finish(st);
    });
    return result;
}

int TTem::getAnalyticCodebyShort(const QString& shortTitle)
{
    int result = 0;
    fb::Statement& st = NDM->IBSQL1;
    const bool ok = guarded(st, [&] {
        // Rows without a code are left out in the query: if one came first, it would be read as 0,
        // which means "none" to the caller, and would hide a later row that has a code.
        TNDM::begin(st, QStringLiteral("SELECT FIRST 1 AC_CODE FROM ANALYTICAL_CLASS WHERE AC_SHORT = :SHORT "
                                       "AND AC_CODE IS NOT NULL ORDER BY AC_LANG"));
        st.setParam(QStringLiteral("SHORT"), shortTitle);
        st.execute();
        if (st.fetch())
            result = intOrZero(st, "AC_CODE");
        TNDM::finish(st);
    });
    // result may already be set when a later step such as finish fails, so it counts only if the
    // whole run succeeded.
    return ok ? result : 0;
}

double TTem::getStandard(int aDimFrom, double aValue)
{
    // Stays null when the unit has no row as well as when its standard code is NULL; both end in
    // -1.0 before the procedure is called.
    QVariant standardUnit;
    fb::Statement& st = NDM->IBSQL1;
    const bool read = guarded(st, [&] {
        TNDM::begin(st, QStringLiteral("SELECT DIMV_STAND_CODE FROM DIMENSTOVDE WHERE DIMV_CODE = :CODE"));
        st.setParam(QStringLiteral("CODE"), aDimFrom);
        st.execute();
        if (st.fetch())
            standardUnit = st.value(0);
        TNDM::finish(st);
    });
    // A unit without a standard unit has no conversion.
    if (!read || standardUnit.isNull())
        return -1.0;

    double result = -1.0;
    fb::Statement& sp = NDM->IBStoredProc1;
    // Runs under propagating, not guarded as the lookup above: an error here reaches the caller
    // instead of turning into -1.0. A unit that is its own standard unit also goes through the
    // procedure.
    propagating(sp, [&] {
        TNDM::begin(sp, QStringLiteral("EXECUTE PROCEDURE GET_DIMENS_TRANS_VALUE(:DIM_FROM, :DIM_TO, :DIM_FROM_VALUE)"));
        sp.setParam(QStringLiteral("DIM_FROM"), aDimFrom);
        sp.setParam(QStringLiteral("DIM_TO"), standardUnit.toInt());
        sp.setParam(QStringLiteral("DIM_FROM_VALUE"), aValue);
        sp.execute();
        if (sp.fetch()) {
            const QVariant ok = sp.value(QStringLiteral("DIM_OK"));
            const QVariant trans = sp.value(QStringLiteral("DIM_TRANS"));
            // The result is taken only when DIM_OK is neither NULL nor -1 and DIM_TRANS holds a
            // value. In the other cases, and when no row comes back, -1.0 stands.
            if (!ok.isNull() && ok.toInt() != -1 && !trans.isNull())
                result = trans.toDouble();
        }
        TNDM::finish(sp);
    });
    return result;
}
