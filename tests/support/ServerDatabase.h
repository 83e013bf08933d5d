#pragma once
// A copy of a test database in a folder the loopback Firebird server (which
// runs as its own user) may open, for the tests of server mode. They run
// only where the test server's password is given; the server's port is
// KELPO_TEST_SERVER_PORT (3050 when unset).
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

class ServerDatabase {
public:
    // Copies `file` into an open folder as kelpo.fdb.
    explicit ServerDatabase(const QString& file);
    static bool available() { return !password().isEmpty(); }
    static QString password() { return qEnvironmentVariable("KELPO_TEST_SERVER_PASSWORD"); }
    static int port();
    // The server as a client names it: "127.0.0.1/PORT".
    static QString host();
    QString folder() const { return dir_.path(); }
    QString path() const { return dir_.path() + QStringLiteral("/kelpo.fdb"); }
    // The name by which a client reaches it: "127.0.0.1/PORT:path".
    QString name(int port = ServerDatabase::port()) const;

private:
    QTemporaryDir dir_;
};

} // namespace testsupport
