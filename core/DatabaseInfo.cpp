#include "core/DatabaseInfo.h"

#include "core/NDM.h"
#include "core/RowValues.h"
#include "platform/FbError.h"
#include "platform/Messenger.h"

namespace kelpo {

namespace {

QString dateText(const QVariant& v)
{
    const QDate d = v.toDate();
    return v.isNull() || !d.isValid() ? QString() : d.toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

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
            if (fileDate != row.programDate) {
                row.programDate = fileDate;
                fb::Statement& w = NDM->IBSQL2;
                TNDM::begin(w, QStringLiteral("UPDATE ZRINFO SET ZRI_PROG_DAT = :PROG_DAT"));
                w.setParam(QStringLiteral("PROG_DAT"), programFileDate);
                w.execute();
                TNDM::finish(w);
            }
        }
        TNDM::finish(st);
    } catch (const fb::Error& e) {
        st.close();
        TNDM::rollbackQuietly(NDM->IBTransaction2);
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
        out.clear();
    }
    return out;
}

} // namespace kelpo
