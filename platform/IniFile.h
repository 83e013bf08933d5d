#pragma once
// Windows-style settings file (kelpo.ini): "[Section]" lines and "key=value"
// lines. Our own reader/writer, because the program's rules differ from
// QSettings:
//  - section and key names are matched without regard to case and with the
//    blanks around them ignored;
//  - a value is returned exactly as it stands after the first "=" (leading and
//    trailing blanks and quotes kept, only the line end removed), so
//    "Netz= 1" does not read as "1";
//  - a missing section, key or file reads as the default (empty text);
//  - the first occurrence of a section or key wins, as with the Windows API;
//  - lines starting with ";" are comments.
// Every read looks at the file as it is now (like GetPrivateProfileString), so
// two objects on the same file never disagree. A write keeps every other line,
// section and key in its order, creates the file when missing and replaces the
// file atomically (the whole content written and flushed to a new file beside
// it, which then takes the name), so a crash or a full disk never leaves a
// half written settings file. The file is read as UTF-8, falling back to
// Windows-1252 for files written by older ANSI tools; a write changes only the
// bytes of the line it writes (or adds), in the file's own encoding and line
// ends, and keeps every other byte.
#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>
#include <utility>

namespace kelpo {

class IniFile {
public:
    explicit IniFile(const QString& fileName);

    const QString& fileName() const { return fileName_; }
    bool exists() const;

    // A settings file is read only when it is a regular file of at most
    // this size; any other reads as missing and is refused by refusal().
    static constexpr qint64 kMaxBytes = 1024 * 1024;
    // Why the name cannot be read as a settings file, in words that follow
    // its name (a loop of links, a link to nothing, a named pipe, a socket,
    // a device, too long, or the system's reason why it cannot be opened or
    // read); empty when it can, or when there is no file of that name.
    QString refusal() const;

    // A value that holds a NUL character would be cut at it by whoever takes
    // it on (a database name): reading it throws BadValue instead.
    struct BadValue : std::runtime_error {
        explicit BadValue(const QString& message) : std::runtime_error(message.toStdString()) {}
    };

    QString readString(const QString& section, const QString& key,
                       const QString& defaultValue = QString()) const;
    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;

    // Returns false when the file cannot be written, or when a name or the
    // value holds a line break or a NUL (or the key an "=", the section a
    // "]"), which would corrupt the file, or a character that the file's own
    // encoding cannot hold, or when the name is refused (see refusal()); the
    // file is then left as it was, byte for byte, and writeError() says why.
    bool writeString(const QString& section, const QString& key, const QString& value);
    // Several keys of one section in one replacement of the file: all or none.
    bool writeStrings(const QString& section, const QList<std::pair<QString, QString>>& values);
    // Why the last write failed, in words that follow the file's name
    // ("cannot be written: No space left on device"); empty after a write
    // that went through.
    const QString& writeError() const { return writeError_; }

private:
    QString fileName_;
    QString writeError_;
};

} // namespace kelpo
