/*
 * Reads and updates the facts about the database that a program start needs: the institute row,
 * the recorded version and program date, and the list of languages. Writes to ZRINFO go through
 * recordInZrinfo, which uses short transactions of its own and retries on row conflicts. The reads
 * in readInstitute and languages use the shared statements of NDM, so their error paths close the
 * statement and roll back its transaction before the messenger tells the user. startReadError
 * instead hands the error text back to its caller.
 */
#include "core/DatabaseInfo.h"

#include "core/MasterRows.h"
#include "core/NDM.h"
#include "core/RowValues.h"
#include "platform/FbError.h"
#include "platform/Messenger.h"

#include <QDeadlineTimer>
#include <QThread>

namespace kelpo {

namespace {

// NULL and invalid dates both give an empty text, so readInstitute can compare dates as texts.
QString dateText(const QVariant& v)
{
    const QDate d = v.toDate();
    return v.isNull() || !d.isValid() ? QString() : d.toString(QStringLiteral("dd.MM.yyyy"));
}

// Sets `column` (a name of ours) of the ZRINFO rows that hold another value,
// in a transaction of its own that never waits on a row: a conflict ends it
// and the next try reads the rows again, so two programs starting at once
// both go on (the later one finds the value written or writes its own).
bool recordInZrinfo(const QString& column, const QVariant& value)
{
    const QDeadlineTimer deadline(DatabaseInfo::rowWaitMs);
    for (;;) {
        // A new transaction for each try: the retry must see what the other program has committed
        // meanwhile.
        fb::Transaction tr(NDM->IBDb1, fb::Transaction::Mode::ReadWrite, fb::Transaction::Lock::NoWait);
        try {
            tr.start();
            fb::Statement st(tr);
            // IS DISTINCT FROM also catches a NULL column, which <> would pass over. Rows that
            // already hold the value are not touched, so repeating the call writes nothing. The
            // column name is put into the text because SQL takes parameters for values only.
            st.setSql(QStringLiteral("UPDATE ZRINFO SET %1 = :V WHERE %1 IS DISTINCT FROM :V").arg(column));
            st.setParam(QStringLiteral("V"), value);
            st.execute();
            st.close();
            tr.commit();
            return true;
        } catch (const fb::Error& e) {
            TNDM::rollbackQuietly(tr);
            // Only row conflicts are worth another try; other errors go to the caller at once.
            if (!isRowConflict(e))
                throw;
        }
        // Checked after the try, so at least one attempt is made even with a wait of 0.
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
}

} // namespace

// In milliseconds; the limit for all tries of one write together, not for each.
int DatabaseInfo::rowWaitMs = 10000;

// False when the rows stayed in conflict until the deadline; other database errors are thrown as
// fb::Error.
bool DatabaseInfo::recordVersion(const QString& version)
{
    return recordInZrinfo(QStringLiteral("ZRI_VERSION"), version);
}

// Returns the text of the first error, or an empty text when all three queries ran.
QString DatabaseInfo::startReadError()
{
    try {
        fb::Transaction tr(NDM->IBDb1, fb::Transaction::Mode::ReadOnly);
        tr.start();
        for (const char* sql : {"SELECT FIRST 1 ZRI_INSTITUTE, UM_0502_INSTITUTE FROM ZRINFO "
                                "JOIN UM_0500_INSTITUTE ON ZRI_INSTITUTE = UM_0501_IID",
                                "SELECT FIRST 1 FN_FELD, FN_IDENTIFIER FROM N_FELDNAMEN",
                                "SELECT FIRST 1 UM_0701_USERID, UM_0711_USERNAME FROM UM_0700_USERS"}) {
            fb::Statement st(tr);
            st.setSql(QString::fromLatin1(sql));
            st.execute();
            // The result is ignored: an empty table passes, since only the ability to read is
            // tested.
            st.fetch();
            st.close();
        }
        tr.commit();
    } catch (const fb::Error& e) {
        return e.message();
    }
    return QString();
}

// Without a value the read failed and the user was told; a row with `found` false means that the
// query ran but gave no row.
std::optional<InstituteRow> DatabaseInfo::readInstitute(const QDate& programFileDate)
{
    InstituteRow row;
    fb::Statement& st = NDM->IBSQL1;
    try {
        TNDM::begin(st, QStringLiteral("SELECT ZRI_INSTITUTE, ZRI_VERSION, ZRI_STAMM_DAT, ZRI_PROG_DAT, "
                                       "ZRI_VERSION_STRUCT, ZRI_VERSION_STRUCT_DATE, ZRI_REM, "
                                       "UM_0502_INSTITUTE, UM_0508_COUNTRY "
                                       "FROM ZRINFO JOIN UM_0500_INSTITUTE ON ZRI_INSTITUTE = UM_0501_IID"));
        st.execute();
        if (st.fetch()) {
            row.found = true;
            row.institute = st.value(0).toInt();
            row.version = st.text(1);
            row.masterDataDate = dateText(st.value(2));
            row.programDate = dateText(st.value(3));
            row.name = st.text(7);
            row.country = st.value(8).toInt();
            const QString fileDate = programFileDate.toString(QStringLiteral("dd.MM.yyyy"));
            // The write runs in its own transaction while this read is still open. If it gives up
            // on a conflict, the row keeps the date that was read; if it throws, the whole read
            // counts as failed.
            if (fileDate != row.programDate && recordInZrinfo(QStringLiteral("ZRI_PROG_DAT"), programFileDate))
                row.programDate = fileDate;
        }
        TNDM::finish(st);
    } catch (const fb::Error& e) {
        st.close();
        TNDM::rollbackQuietly(NDM->IBTransaction1);
        Messenger::instance().error(QStringLiteral("Database Error: ") + e.message());
        return std::nullopt;
    }
    return row;
}

QList<LanguageItem> DatabaseInfo::languages(int language)
{
    QList<LanguageItem> out;
    fb::Statement& st = NDM->IBSQL_svz;
    try {
        loadRows(st,
                 QStringLiteral("SELECT BD_CODE_NR, BD_DESCRIPTION FROM BASICDATATABLE "
                                "WHERE BD_VALID = 0 AND BD_FIELD_NO = 100 AND BD_LANG = :LANG ORDER BY BD_SORT"),
                 {{QStringLiteral("LANG"), language}},
                 [&](const fb::Statement& row) { out << LanguageItem{row.value(0).toInt(), row.text(1)}; });
    } catch (const fb::Error& e) {
        st.close();
        TNDM::rollbackQuietly(NDM->IBTransaction_svz);
        Messenger::instance().error(QStringLiteral("DB-Error : ") + e.message());
        // Drops the languages gathered before the error, so callers get the full list or none.
        out.clear();
    }
    return out;
}

} // namespace kelpo
