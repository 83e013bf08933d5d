#pragma once
// Names a program takes from its settings or its command line (the
// settings file itself, a database file), checked as the system resolves
// them before anything opens them: a loop of symbolic links sends the
// database client into an endless expansion, and a named pipe or a device
// blocks or never ends a read.
#include <QByteArray>
#include <QString>

namespace kelpo {

// Why `path` cannot be opened as a file of its own, in words that follow
// its name ("passes through a loop of symbolic links", "is a named pipe
// (FIFO), not a file", "lies below /srv/db, which is a file, not a
// folder", ...); empty when it names a regular file or nothing yet (a file
// still to be made).
QString notAFileReason(const QString& path);

// A small file read whole: only a regular file of at most `limit` bytes,
// opened without waiting, so that a named pipe or a device never holds the
// read up.
struct SmallFile {
    bool found = false;   // a regular file was read
    QByteArray bytes;
    QString refused;      // why it was not read, after its name (its kind, or the system's reason
                          // why it cannot be opened or read); empty when read or missing
};
SmallFile readSmallFile(const QString& path, qint64 limit);

} // namespace kelpo
