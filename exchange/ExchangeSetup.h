#pragma once
// Where the exchange program finds its files: the main database by the
// database-name rules of the settings file, the working copy, the default
// exchange file and its empty template below the program folder.
#include <QString>

namespace exchange {

struct ExchangeSetup {
    QString mainDatabase;        // path, or host:path in server mode
    bool analytic = false;       // Analytic reads exactly "true"
    bool serverMode = false;     // Netz reads exactly "1"
    QString programFolder;       // with a final "/"
    QString workingCopy;         // this window's own, always opened locally, in both modes
    QString exchangeFolder;      // folder of the default exchange file, final "/"
    QString exchangeName;        // name of the default exchange file
    QString templateFile;        // empty exchange database of the same schema
    // A setting that cannot be used (a malformed value, or server mode that
    // names no server), said with its file as the entry program says it; empty when none.
    QString refusedSetting;
};

// From kelpo.ini of the program folder (no settings file when it is missing).
ExchangeSetup exchangeSetup(const QString& programFolder);

// The file system path of a database name: a "host:" in front is dropped.
QString localPathOf(const QString& databaseName);

} // namespace exchange
