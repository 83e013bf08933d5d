#pragma once
// Errors of the Firebird layer carry the server's message and SQLCODE.
#include <QString>
#include <stdexcept>

namespace fb {

class Error : public std::runtime_error {
public:
    // What kind of failure the engine reported, from every code of its status.
    enum class Kind {
        Other,
        LinkLost,       // an open connection to the server broke (server stopped, network gone)
        Unreachable,    // no connection could be made: unknown host, nothing listening on the port
        LoginRefused,   // the server refused the user name or password
    };

    Error(const QString& message, int sqlcode = 0, long gdscode = 0, Kind kind = Kind::Other)
        : std::runtime_error(message.toStdString()), message_(message), sqlcode_(sqlcode), gdscode_(gdscode),
          kind_(kind) {}
    const QString& message() const { return message_; }
    int sqlcode() const { return sqlcode_; }
    long gdscode() const { return gdscode_; }
    Kind kind() const { return kind_; }
    // The server cannot be reached now: the link broke or cannot be made.
    bool serverUnreachable() const { return kind_ == Kind::LinkLost || kind_ == Kind::Unreachable; }
    // The database name of the attachment the error came from (empty when unknown).
    const QString& database() const { return database_; }
    void setDatabase(const QString& name) { database_ = name; }

private:
    QString message_;
    int sqlcode_;
    long gdscode_;
    Kind kind_;
    QString database_;
};

} // namespace fb
