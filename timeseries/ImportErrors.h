#pragma once
// The failures of the raw-data import: a statement of the import's records
// failed (EmyDBfehler), the import mask lacks or garbles what the import
// needs (EmyMASKfehler), the raw file does not fit the mask (EmyFilefehler).
// Each carries the message the user sees and nothing more.
#include <QString>
#include <stdexcept>

class EmyImportError : public std::runtime_error {
public:
    explicit EmyImportError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

class EmyDBfehler : public EmyImportError {
public:
    using EmyImportError::EmyImportError;
};

class EmyMASKfehler : public EmyImportError {
public:
    using EmyImportError::EmyImportError;
};

class EmyFilefehler : public EmyImportError {
public:
    using EmyImportError::EmyImportError;
};
