#pragma once
// Where the exchange program finds its files: the main database by the
// database-name rules of the settings file, the working copy, the default
// exchange file and its empty template below the program folder. Pure except
// for the file helpers at the end.
#include <QString>

namespace exchange {

struct ExchangeSetup {
    QString mainDatabase;        // path, or host:path in server mode
    bool analytic = false;       // Analytic reads exactly "true"
    bool serverMode = false;     // Netz reads exactly "1"
    QString programFolder;       // with a final "/"
    QString workingCopy;         // always opened locally, in both modes
    QString exchangeFolder;      // folder of the default exchange file, final "/"
    QString exchangeName;        // name of the default exchange file
    QString templateFile;        // empty exchange database of the same schema
};

// From kelpo.ini of the program folder (no settings file when it is missing).
ExchangeSetup exchangeSetup(const QString& programFolder);

// The file system path of a database name: a "host:" in front is dropped.
QString localPathOf(const QString& databaseName);

// Links resolved and the exact case of the file system; a file that does not
// exist yet is named through the canonical path of its folder.
QString canonicalPath(const QString& path);
// The same canonical path, or the same file by device and inode (a hard link).
bool sameFile(const QString& a, const QString& b);

// Replaces target by a copy of source: written to a temporary file in the
// target's folder, flushed to disk and renamed over the target, so that the
// target is either the old file or the whole new one. On failure the target
// is left as it was and error holds the system's text of the cause.
bool replaceFile(const QString& source, const QString& target, QString* error);

} // namespace exchange
