/*
 * Reads and locks shared master rows for a save, and words the refusal when another workstation
 * was faster. lockedMasterRow turns the engine's conflict errors into MasterRowChanged, which the
 * caller can also raise itself after comparing the values returned here with those read earlier.
 */
#include "core/MasterRows.h"

#include "core/RowValues.h"
#include "platform/FbError.h"
#include "platform/FbStatement.h"

namespace kelpo {

bool isRowConflict(const fb::Error& e)
{
    constexpr long kDeadlock = 335544336;        // isc_deadlock
    constexpr long kLockConflict = 335544345;    // isc_lock_conflict
    constexpr long kUpdateConflict = 335544451;  // isc_update_conflict
    // The SQL code is a second way to recognise a deadlock when the engine code is none of the
    // three.
    return e.gdscode() == kDeadlock || e.gdscode() == kLockConflict || e.gdscode() == kUpdateConflict ||
           e.sqlcode() == -913;
}

QStringList masterRowValues(const fb::Statement& st, const QStringList& columns)
{
    QStringList values;
    for (const QString& c : columns)
        values << loadedText(st, st.columnIndex(c));
    return values;
}

std::optional<QStringList> lockedMasterRow(fb::Transaction& tr, const QString& table, const QString& keyColumn,
                                           const QVariant& key, const QStringList& columns, const QString& what)
{
    fb::Statement st(tr);
    // WITH LOCK holds the row until the transaction ends, so closing the statement below does not
    // release it.
    st.setSql(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :KEY WITH LOCK")
                  .arg(columns.join(QStringLiteral(", ")), table, keyColumn));
    st.setParam(QStringLiteral("KEY"), key);
    std::optional<QStringList> row;
    try {
        st.execute();
        if (st.fetch())
            row = masterRowValues(st, columns);
    } catch (const fb::Error& e) {
        // Other database errors pass unchanged; only a conflict becomes a refusal.
        if (!isRowConflict(e))
            throw;
        throw MasterRowChanged{what};
    }
    st.close();
    return row;
}

QString masterRowChangedText(const MasterRowChanged& changed, const QString& remedy)
{
    QString text = QStringLiteral("%1 was changed on another workstation after it was read here. Nothing was "
                                  "saved, so that their change is not overwritten; what you typed stays on the "
                                  "screen.")
                       .arg(changed.what);
    // The name comes in mid-sentence form: "the product" becomes "The product".
    text[0] = text[0].toUpper();
    if (!remedy.isEmpty())
        text += QLatin1Char(' ') + remedy;
    return text;
}

} // namespace kelpo
