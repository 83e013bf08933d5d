#include "exchange/ExchangeSetup.h"

#include "core/DatabaseName.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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
    s.workingCopy = s.programFolder + QStringLiteral("Temporary/KelpoTEMPExchange.fdb");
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
    if (colon > 0 && (slash < 0 || colon < slash))
        return databaseName.mid(colon + 1);
    return databaseName;
}

QString canonicalPath(const QString& path)
{
    const QFileInfo fi(path);
    if (fi.exists())
        return fi.canonicalFilePath();
    const QString folder = QFileInfo(fi.absolutePath()).canonicalFilePath();
    if (folder.isEmpty())
        return QDir::cleanPath(fi.absoluteFilePath());
    return folder + QLatin1Char('/') + fi.fileName();
}

bool sameFile(const QString& a, const QString& b)
{
    return canonicalPath(a) == canonicalPath(b);
}

bool replaceFile(const QString& source, const QString& target, QString* error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = in.errorString();
        return false;
    }
    QSaveFile out(target);
    // The rename is what replaces the file; no writing through to it.
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly)) {
        if (error)
            *error = out.errorString();
        return false;
    }
    QByteArray buf;
    while (!in.atEnd()) {
        buf = in.read(1 << 20);
        if (buf.isEmpty() && in.error() != QFileDevice::NoError)
            break;
        if (out.write(buf) != buf.size()) {
            if (error)
                *error = out.errorString();
            out.cancelWriting();
            return false;
        }
    }
    if (in.error() != QFileDevice::NoError) {
        if (error)
            *error = in.errorString();
        out.cancelWriting();
        return false;
    }
    // commit() flushes the data to disk before the rename.
    if (!out.commit()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    return true;
}

} // namespace exchange
