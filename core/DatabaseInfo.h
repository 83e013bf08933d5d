#pragma once
// What the start window and the entry window read of the database itself:
// the institute it belongs to (ZRINFO joined with its institute, with the
// version and the dates of the last updates) and the list of languages.
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace kelpo {

struct InstituteRow {
    bool found = false;        // false when ZRINFO has no row joined to an institute
    int institute = 9999;      // ZRI_INSTITUTE; 9999 without a row
    int country = 0;           // UM_0508_COUNTRY
    QString name;              // UM_0502_INSTITUTE
    QString version;           // ZRI_VERSION
    QString masterDataDate;    // ZRI_STAMM_DAT, dd.MM.yyyy
    QString programDate;       // ZRI_PROG_DAT after the update below, dd.MM.yyyy
};

struct LanguageItem {
    int code = 0;              // BD_CODE_NR
    QString name;              // BD_DESCRIPTION
};

class DatabaseInfo {
public:
    // The institute row. When the stored program date differs from
    // `programFileDate` (compared as dd.MM.yyyy), every ZRINFO row gets that
    // date, as recordVersion writes. A database error rolls back, shows
    // "Database Error: " and the message, and gives nothing.
    static std::optional<InstituteRow> readInstitute(const QDate& programFileDate);
    // The valid languages (field 100) named in `language`, in their sort
    // order. A database error rolls back, shows "DB-Error : " and the
    // message, and gives an empty list.
    static QList<LanguageItem> languages(int language);

    // Records the program version in the installation's ZRINFO rows, only
    // in a row that holds another one. A row that another program writes
    // at this moment (a workstation starting beside this one) is waited for
    // and read again, never a failure: when it stays held past
    // `rowWaitMs`, nothing is written and false is returned. Any other
    // database error is thrown.
    static bool recordVersion(const QString& version);
    // Why the start window could not read what it shows (the institute, its
    // texts, its users) from the open database; empty when it can.
    static QString startReadError();
    static int rowWaitMs;
};

} // namespace kelpo
