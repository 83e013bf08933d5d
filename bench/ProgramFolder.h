#pragma once
// A program folder as the exchange program finds it, for the exchange
// benchmarks: kelpo.ini, the main database, the template and the exchange file.
#include "bench/AlternatingRounds.h"

#include <QDir>
#include <QFile>
#include <QString>

namespace benchrounds {

// A private copy of `file` at `to`, replacing what was there.
inline QString copyOf(const QString& file, const QString& to)
{
    QFile::remove(to);
    require(QFile::copy(file, to), "cannot copy " + file.toStdString());
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
    return to;
}

struct ProgramFolder {
    QString home;
    QString main() const { return home + QStringLiteral("/database/kelpo.fdb"); }
    QString templ() const { return home + QStringLiteral("/KelpoExchange/KelpoDBxchange.fdb"); }
    QString exchangeFile() const { return home + QStringLiteral("/KelpoExchange/KELPODBEXCHANGE.FDB"); }
};

inline ProgramFolder makeProgramFolder(const QString& home, const QString& templ)
{
    ProgramFolder p{home};
    for (const char* sub : {"/database", "/KelpoExchange", "/Temporary"})
        QDir().mkpath(home + QLatin1String(sub));
    QFile ini(home + QStringLiteral("/kelpo.ini"));
    require(ini.open(QIODevice::WriteOnly) && ini.write("[KELPO]\r\nAnalytic=true\r\n") > 0, "cannot write kelpo.ini");
    copyOf(templ, p.templ());
    return p;
}

} // namespace benchrounds
