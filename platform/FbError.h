#pragma once
// Errors of the Firebird layer carry the server's message and SQLCODE.
#include <QString>
#include <stdexcept>

namespace fb {

class Error : public std::runtime_error {
public:
    Error(const QString& message, int sqlcode = 0, long gdscode = 0)
        : std::runtime_error(message.toStdString()), message_(message), sqlcode_(sqlcode), gdscode_(gdscode) {}
    const QString& message() const { return message_; }
    int sqlcode() const { return sqlcode_; }
    long gdscode() const { return gdscode_; }

private:
    QString message_;
    int sqlcode_;
    long gdscode_;
};

} // namespace fb
