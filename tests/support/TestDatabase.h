#pragma once
// A fresh embedded database from our schema (and the demo seed) in a
// temporary folder. The first one of a process is made from the scripts;
// later ones are file copies of it, which is much faster.
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

class TestDatabase {
public:
    explicit TestDatabase(bool withSeed = true);
    const QString& path() const { return path_; }
    QString folder() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QString path_;
};

// Creates an empty database (no schema) in a temp folder.
class EmptyDatabase {
public:
    EmptyDatabase();
    const QString& path() const { return path_; }

private:
    QTemporaryDir dir_;
    QString path_;
};

// Connect TNDM (creating it when needed) to a database file.
void connectNdm(const QString& path);
void disconnectNdm();

} // namespace testsupport
