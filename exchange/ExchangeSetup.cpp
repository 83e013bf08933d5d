/*
 * Turns the program folder and its kelpo.ini into the one set of paths and names that the exchange
 * program works with, and cuts a host off a database name.
 */
#include "exchange/ExchangeSetup.h"

#include "core/DatabaseName.h"
#include "exchange/ExchangeFile.h"
#include "platform/IniFile.h"

namespace exchange {

ExchangeSetup exchangeSetup(const QString& programFolder)
{
    ExchangeSetup s;
    s.programFolder = kelpo::programFolderWithSeparator(programFolder);
    const kelpo::IniFile ini(s.programFolder + QStringLiteral("kelpo.ini"));
    const kelpo::DatabaseSetup db = kelpo::databaseSetupFromSettings(programFolder, ini);
    s.mainDatabase = db.databaseName;
    s.analytic = db.analytic;
    s.serverMode = db.serverMode;
    const QString iniFile = s.programFolder + QStringLiteral("kelpo.ini");
    s.refusedSetting = kelpo::refusedSettingMessage(db, iniFile);
    // One message at most is kept: a refused value comes first, and the missing host is looked for
    // only when nothing was refused.
    if (s.refusedSetting.isEmpty())
        s.refusedSetting = kelpo::missingHostMessage(db, iniFile);
    s.workingCopy = s.programFolder + QStringLiteral("Temporary/") + workingCopyName();
    s.exchangeFolder = s.programFolder + QStringLiteral("KelpoExchange/");
    s.exchangeName = QStringLiteral("KELPODBEXCHANGE.FDB");
    s.templateFile = s.exchangeFolder + QStringLiteral("KelpoDBxchange.fdb");
    return s;
}

QString localPathOf(const QString& databaseName)
{
    // "host:/path" or "host:C:\path"; a plain path has no colon before its first "/".
    const int colon = int(databaseName.indexOf(QLatin1Char(':')));
    const int slash = int(databaseName.indexOf(QLatin1Char('/')));
    // "srv:/data/a.fdb" has its colon at 3 and its slash at 4, so "/data/a.fdb" is left.
    // "/data/a:b.fdb" has its slash at 0, before the colon, and stays whole.
    if (colon > 0 && (slash < 0 || colon < slash))
        return databaseName.mid(colon + 1);
    return databaseName;
}

} // namespace exchange
