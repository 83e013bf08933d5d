#pragma once
// A value that cannot become what its column needs (a non-numeric text for a
// numeric column, a text that is no date). Raised before any statement runs,
// so the caller can show it in the database-error box and roll back.
#include <QString>
#include <stdexcept>

namespace kelpo {

class ValueError : public std::runtime_error {
public:
    explicit ValueError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

} // namespace kelpo
