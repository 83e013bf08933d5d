/*
 * Reads code lists and single texts from the database and hands them out as plain strings, so
 * callers hold no cursor. The list readers for a single selection differ only in SQL, bound
 * values, default column and error box; they share one helper that runs the query and collects its
 * rows. One further reader splits a single sorted result into a list per field. All of them work
 * on two shared statements of NDM, so each result is read to its end, or as far as needed, before
 * the method returns. The lookup by code works on a finished list and touches no database.
 */
#include "core/BasicDataTable.h"

#include "core/DbErrors.h"
#include "core/Helpers.h"
#include "core/NDM.h"
#include "core/ValueError.h"
#include "core/WMyStr_SQL.h"
#include "platform/FbError.h"

#include <stdexcept>

namespace {

enum class ErrorBox { Loader, Data };

void showError(ErrorBox box, const QString& message)
{
    if (box == ErrorBox::Loader)
        kelpo::showLoaderDatabaseError(message);
    else
        kelpo::showDatabaseError(message);
}

// Values are bound by name, so the map's key order need not match the order in the SQL. The
// statement must already have its text, which is why callers run this after TNDM::begin.
void bindAll(fb::Statement& q, const QVariantMap& params)
{
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.setParam(it.key(), it.value());
}

// Appends a "text=code" line; a row marked as default (the last one wins)
// moves the header to it.
void appendCodeLine(QStringList& list, const QString& text, const QString& code, bool isDefault)
{
    // The header must already be in the list, since the position is counted without it: with the
    // header and two entries the size is 3, so a default in the second entry gives 3 - 2 = 1, its
    // 0-based position.
    list << text + QLatin1Char('=') + code;
    if (isDefault)
        list[0] = QString::number(list.size() - 2);
}

// Runs a selection whose column 0 is the text, column 1 the code and, when
// defaultColumn >= 0, that column marks the default row with "1". The list is
// the header and one "text=code" line per row; the transaction stays open.
QStringList readCodeList(fb::Statement& q, const QString& sql, const QVariantMap& params,
                         int defaultColumn, ErrorBox box)
{
    QStringList list;
    try {
        TNDM::begin(q, sql);
        bindAll(q, params);
        q.execute();
        // The exception is not an fb::Error, so the handler below does not see it; the transaction
        // is therefore rolled back here, before the throw.
        if (q.columnCount() < 2) {
            TNDM::rollbackQuietly(q.transaction());
            throw std::out_of_range("a code list needs a text and a code column");
        }
        // Added only once the query has run: a selection without rows gives a list holding just
        // "-1", while a database error gives a list without even a header.
        list << QStringLiteral("-1");
        while (q.fetch())
            appendCodeLine(list, q.text(0), q.text(1),
                           defaultColumn >= 0 && q.text(defaultColumn) == QLatin1String("1"));
        q.close();
    } catch (const fb::Error& e) {
        TNDM::rollbackQuietly(q.transaction());
        showError(box, e.message());
        // Rows read before the error are dropped, so a caller never gets a partial list.
        return QStringList();
    }
    return list;
}

} // namespace

QStringList TBasicDataTable::BS_SVZ_Bez_liste(int feld, int gueltig, int sprache)
{
    return readCodeList(NDM->IBSQL_svz,
                        QStringLiteral("SELECT BD_DESCRIPTION, BD_CODE_NR, BD_DEFAULT FROM BASICDATATABLE"
                                       " WHERE BD_VALID = :VALID AND BD_LANG = :LANG AND BD_FIELD_NO = :FELD"
                                       " ORDER BY BD_SORT, BD_CODE_NR"),
                        {{QStringLiteral("VALID"), gueltig},
                         {QStringLiteral("LANG"), sprache},
                         {QStringLiteral("FELD"), feld}},
                        2, ErrorBox::Loader);
}

QHash<int, QStringList> TBasicDataTable::BS_SVZ_alle_Listen(int gueltig, int sprache, bool* ok)
{
    // One sorted read instead of one per field: each read sorts on its own.
    fb::Statement& q = NDM->IBSQL_svz;
    QHash<int, QStringList> lists;
    *ok = false;
    try {
        TNDM::begin(q, QStringLiteral("SELECT BD_FIELD_NO, BD_DESCRIPTION, BD_CODE_NR, BD_DEFAULT FROM BASICDATATABLE"
                                      " WHERE BD_VALID = :VALID AND BD_LANG = :LANG"
                                      " ORDER BY BD_FIELD_NO, BD_SORT, BD_CODE_NR"));
        q.setParam(QStringLiteral("VALID"), gueltig);
        q.setParam(QStringLiteral("LANG"), sprache);
        q.execute();
        // Points into the hash, where an insertion may move the elements; it is therefore taken
        // anew at each change of field and not used past the next insertion.
        QStringList* list = nullptr;
        int field = 0;
        while (q.fetch()) {
            const int f = q.value(0).toInt();
            // The null test starts the first list even when the first field number is 0, the
            // initial value of field. Rows for fields 5, 5, 7 start lists at the first and third
            // row. This relies on BD_FIELD_NO leading the sort order: a field coming back later
            // would get a second header in the middle of its list.
            if (!list || f != field) {
                field = f;
                list = &lists[f];
                *list << QStringLiteral("-1");
            }
            appendCodeLine(*list, q.text(1), q.text(2), q.text(3) == QLatin1String("1"));
        }
        q.close();
    } catch (const fb::Error& e) {
        TNDM::rollbackQuietly(q.transaction());
        showError(ErrorBox::Loader, e.message());
        return {};
    }
    *ok = true;
    return lists;
}

QStringList TBasicDataTable::BAS_Bez_liste(const QString& select_text, const QVariantMap& params)
{
    // With -1 as default column, further columns of the caller's selection are ignored and the
    // header stays "-1".
    return readCodeList(NDM->IBSQL_svz, select_text, params, -1, ErrorBox::Loader);
}

QString TBasicDataTable::BAS_Bez(const QString& select_text, const QVariantMap& params)
{
    fb::Statement& q = NDM->IBSQL_svz;
    try {
        TNDM::begin(q, select_text);
        bindAll(q, params);
        q.execute();
        // Only the first row is fetched, so a selection matching several rows needs its own ORDER
        // BY for a definite answer. No row and an empty text look the same to the caller.
        const QString text = q.fetch() ? q.text(0) : QString();
        TNDM::finish(q);
        return text;
    } catch (const fb::Error& e) {
        TNDM::rollbackQuietly(q.transaction());
        kelpo::showLoaderDatabaseError(e.message());
        return QString();
    }
}

QStringList TBasicDataTable::getSample_Strat(int language)
{
    // The selection has no ORDER BY, so the entries come in whatever order the database delivers
    // them.
    return readCodeList(NDM->IBSQL1,
                        QStringLiteral("SELECT RAT_SHORT, RAT_CODE FROM SAMPLE_STRAT"
                                       " WHERE RAT_VALID = 0 AND RAT_LANG = :LANG"),
                        {{QStringLiteral("LANG"), language}}, -1, ErrorBox::Data);
}

QStringList TBasicDataTable::getSample_Carrier(int language)
{
    return readCodeList(NDM->IBSQL1,
                        QStringLiteral("SELECT CAR_SHORT, CAR_CODE FROM SAMPLE_CARRIER"
                                       " WHERE CAR_VALID = 0 AND CAR_LANG = :LANG"),
                        {{QStringLiteral("LANG"), language}}, -1, ErrorBox::Data);
}

QStringList TBasicDataTable::getDimension(int feld, int gueltig, int language)
{
    // Without an ORDER BY, the default's position in the header holds for this list only and must
    // not be carried over to another read.
    return readCodeList(NDM->IBSQL1,
                        QStringLiteral("SELECT VDIM_DIM, VDIM_CODE, VDIM_DEFAULT FROM VIEWFIELDDIMENS"
                                       " WHERE VDIM_FIELD = :FELD AND VDIM_VALID = :VALID"
                                       " AND VDIM_LANG = :LANG"),
                        {{QStringLiteral("FELD"), feld},
                         {QStringLiteral("VALID"), gueltig},
                         {QStringLiteral("LANG"), language}},
                        2, ErrorBox::Data);
}

QStringList TBasicDataTable::getDimensionVDE(int feld, int vde, int gueltig, int language)
{
    return readCodeList(NDM->IBSQL1,
                        QStringLiteral("SELECT VVDIM_DIM, VVDIM_CODE, VVDIM_DEFAULT FROM VIEWVDEDIMENS"
                                       " WHERE VVDIM_FIELD = :FELD AND VVDIM_VDE = :VDE"
                                       " AND VVDIM_VALID = :VALID AND VVDIM_LANG = :LANG"),
                        {{QStringLiteral("FELD"), feld},
                         {QStringLiteral("VDE"), vde},
                         {QStringLiteral("VALID"), gueltig},
                         {QStringLiteral("LANG"), language}},
                        2, ErrorBox::Data);
}

QString TBasicDataTable::getDimensionByCode(const QString& value, int language)
{
    fb::Statement& q = NDM->IBSQL1;
    try {
        // Converted before the statement is begun, so a value that raises ValueError never starts
        // this query.
        const QVariant code = kelpo::sqlIntValue(value);
        TNDM::begin(q, QStringLiteral("SELECT DIM_DIM FROM DIMENS WHERE DIM_CODE = :CODE AND DIM_LANG = :LANG"));
        q.setParam(QStringLiteral("CODE"), code);
        q.setParam(QStringLiteral("LANG"), language);
        q.execute();
        const QString text = q.fetch() ? q.text(0) : QString();
        q.close();
        return text;
    } catch (const fb::Error& e) {
        TNDM::rollbackQuietly(q.transaction());
        kelpo::showDatabaseError(e);
    } catch (const kelpo::ValueError& e) {
        TNDM::rollbackQuietly(q.transaction());
        kelpo::showDatabaseError(e.message());
    }
    // Both handlers end here, so after the error box the caller gets the same empty text as for an
    // unknown code.
    return QString();
}

// Codes are compared as text, not as numbers: with the line "mg=12", "12" finds it and "012" does
// not. An empty value matches the header and returns it, for example "-1".
QString TBasicDataTable::findTextbyValue(const QString& value, const QStringList& liste)
{
    // The header takes part: it has no "=", so its code is empty.
    for (const QString& line : liste)
        if (kelpo::codeOfLine(line) == value)
            return line;
    return QString();
}
