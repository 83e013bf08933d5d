#pragma once
// Values of the series rows on their way to and from the database, shared by
// the header, location, worker and attachment classes. Rows hold texts; what
// is bound is the typed value the text's SQL literal would have stored, and
// what is loaded is the display text of the column.
#include "core/DbErrors.h"
#include "core/NDM.h"
#include "core/WMyStr_SQL.h"
#include "platform/FbError.h"
#include "platform/FbStatement.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace kelpo {

// An id given as the decimal digits it holds (blanks around allowed).
// Anything else, the empty text included, raises ValueError.
qlonglong idValue(const QString& text);
// The same, with NULL for a blank text (an id column that may be NULL).
QVariant optionalIdValue(const QString& text);

// An id given as a ready literal ("12", "'12'"): a whole number, never NULL.
qlonglong literalIdValue(const QString& literal);
// The same for a nullable id column: the literal NULL gives NULL.
QVariant optionalLiteralIdValue(const QString& literal);

// A row text written as SqlTextOrNull(text, false) into a column of `kind`:
// NULL when blank, a text column gets the text unchanged, a number, date or
// time column the value the server reads from the quoted text (a text that
// is none raises ValueError).
QVariant quotedTextValue(const QString& text, SqlKind kind);

// A column as a row text: "" for NULL, numbers with ".", dates dd.MM.yyyy,
// times HH:mm:ss. The zero date-time 30.12.1899 of a date or timestamp
// column loads as "" too.
QString loadedText(const fb::Statement& st, int column);

// The failure road of a data method: runs `work`; a database error or a value
// that does not convert rolls `tr` back, shows the database-error box and
// gives false. Any other exception rolls back too and passes on.
template <class Work>
bool guardedDb(fb::Transaction& tr, Work&& work)
{
    try {
        work();
        return true;
    } catch (const fb::Error& e) {
        TNDM::rollbackQuietly(tr);
        showDatabaseError(e.message());
    } catch (const ValueError& e) {
        TNDM::rollbackQuietly(tr);
        showDatabaseError(e.message());
    } catch (...) {
        TNDM::rollbackQuietly(tr);
        throw;
    }
    return false;
}

// The rows of one series: runs `sql` (its parameter :MID) and reads each
// column, in the order of `columns`, into the row field that column names;
// each row gets the series number and its running number. nullptr after a
// database error (the box has been shown).
template <class Row, class Columns>
std::unique_ptr<std::vector<std::unique_ptr<Row>>> loadSeriesRows(
    fb::Transaction& tr, fb::Statement& st, const QString& sql, int MID, const Columns& columns,
    QString Row::*midField)
{
    auto list = std::make_unique<std::vector<std::unique_ptr<Row>>>();
    const bool ok = guardedDb(tr, [&] {
        TNDM::begin(st, sql);
        st.setParam(QStringLiteral("MID"), MID);
        st.execute();
        while (st.fetch()) {
            auto row = std::make_unique<Row>();
            int i = 0;
            for (const auto& c : columns)
                row.get()->*(c.field) = loadedText(st, i++);
            row.get()->*midField = QString::number(MID);
            row->mLFD_NR = int(list->size()) + 1;
            list->push_back(std::move(row));
        }
        TNDM::finish(st);
    });
    if (!ok)
        return nullptr;
    return list;
}

} // namespace kelpo
