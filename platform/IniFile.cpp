#include "platform/IniFile.h"

#include "platform/NamedFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringDecoder>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelpo {

namespace {

// Windows-1252 in 0x80..0x9F (the rest of its upper half is Latin-1); the
// five unassigned bytes map to the control characters of the same number.
const char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString fromCp1252(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        const uchar b = uchar(ch);
        out += (b >= 0x80 && b < 0xA0) ? QChar(kCp1252High[b - 0x80]) : QChar(b);
    }
    return out;
}

// False when a character has no Windows-1252 byte.
bool toCp1252(const QString& text, QByteArray* out)
{
    out->clear();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out->append(char(u));
            continue;
        }
        int i = 0;
        while (i < 32 && kCp1252High[i] != u)
            ++i;
        if (i == 32)
            return false;
        out->append(char(0x80 + i));
    }
    return true;
}

// The file as read: every line's own bytes and line end are kept, so that a
// write changes only the line it writes, in the file's own encoding (UTF-8,
// or Windows-1252 for files of older ANSI tools that are not UTF-8).
struct Content {
    QByteArray bom;
    QList<QByteArray> raw;    // each line's bytes without its end
    QList<QByteArray> ends;   // "\r\n", "\n", or "" for a last line without one
    QStringList lines;        // decoded
    bool cp1252 = false;
    QByteArray eol = "\n";    // for added lines

    QString decode(const QByteArray& bytes) const
    {
        return cp1252 ? fromCp1252(bytes) : QString::fromUtf8(bytes);
    }
    bool encode(const QString& text, QByteArray* out) const
    {
        if (cp1252)
            return toCp1252(text, out);
        *out = text.toUtf8();
        return true;
    }
    void insert(int at, const QByteArray& bytes)
    {
        // A last line without its end gets one before a line follows it.
        if (at == raw.size() && at > 0 && ends[at - 1].isEmpty())
            ends[at - 1] = eol;
        raw.insert(at, bytes);
        ends.insert(at, eol);
        lines.insert(at, decode(bytes));
    }
    QByteArray bytes() const
    {
        QByteArray out = bom;
        for (int i = 0; i < raw.size(); ++i)
            out += raw[i] + ends[i];
        return out;
    }
};

Content load(const QString& fileName)
{
    Content c;
    SmallFile f = readSmallFile(fileName, IniFile::kMaxBytes);
    if (!f.found)
        return c;
    QByteArray data = std::move(f.bytes);
    if (data.startsWith("\xEF\xBB\xBF")) {
        c.bom = data.left(3);
        data.remove(0, 3);
    }
    if (data.contains("\r\n"))
        c.eol = "\r\n";
    // Decoding the whole file once tells whether it is UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString whole = utf8(data);
    c.cp1252 = utf8.hasError() && c.bom.isEmpty();

    qsizetype start = 0;
    while (start < data.size()) {
        qsizetype nl = data.indexOf('\n', start);
        QByteArray line, end;
        if (nl < 0) {
            line = data.mid(start);
            start = data.size();
        } else {
            line = data.mid(start, nl - start);
            end = "\n";
            start = nl + 1;
        }
        if (!end.isEmpty() && line.endsWith('\r')) {
            line.chop(1);
            end = "\r\n";
        }
        c.raw << line;
        c.ends << end;
        c.lines << c.decode(line);
    }
    return c;
}

bool isComment(const QString& line)
{
    return line.trimmed().startsWith(QLatin1Char(';'));
}

// "[Name]" gives Name; false for every other line.
bool sectionName(const QString& line, QString* name)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return false;
    int close = t.indexOf(QLatin1Char(']'));
    if (close < 0)
        close = t.size();
    *name = t.mid(1, close - 1).trimmed();
    return true;
}

// "key=value": the key without its surrounding blanks, the value as written.
bool keyValue(const QString& line, QString* key, QString* value)
{
    if (isComment(line))
        return false;
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    *key = line.left(eq).trimmed();
    if (value)
        *value = line.mid(eq + 1);
    return !key->isEmpty();
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Line range [begin, end) of the body of the first section of that name;
// begin is -1 when there is no such section.
void findSection(const QStringList& lines, const QString& section, int* begin, int* end)
{
    *begin = -1;
    *end = -1;
    QString name;
    for (int i = 0; i < lines.size(); ++i) {
        if (!sectionName(lines[i], &name))
            continue;
        if (*begin >= 0) {
            *end = i;
            return;
        }
        if (sameName(name, section.trimmed()))
            *begin = i + 1;
    }
    if (*begin >= 0)
        *end = lines.size();
}

int findKey(const QStringList& lines, int begin, int end, const QString& key, QString* value)
{
    QString k;
    for (int i = begin; i < end; ++i)
        if (keyValue(lines[i], &k, value) && sameName(k, key.trimmed()))
            return i;
    return -1;
}

bool hasLineBreak(const QString& s)
{
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

QString systemReason(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// The file's new content under its name, or why not ("cannot be written:
// No space left on device"). The content goes whole into a new file beside
// the one the name leads to and reaches the disk before that file takes the
// name: a failure at any step leaves the old file as it was. A link keeps
// leading to the file; the file keeps its mode and, where allowed, its owner.
QString replaceWhole(const QString& fileName, const QByteArray& data)
{
    QByteArray target = QFile::encodeName(fileName);
    struct stat old {};
    const bool existed = ::stat(target.constData(), &old) == 0;
    if (existed) {
        char resolved[PATH_MAX];
        if (!::realpath(target.constData(), resolved))
            return QStringLiteral("cannot be written: %1").arg(systemReason(errno));
        target = resolved;
    }
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
    const QByteArray base = target.mid(slash + 1);

    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = folder + "/." + base + '.' + QByteArray::number(QRandomGenerator::system()->generate(), 36) + ".new";
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return QStringLiteral("cannot be written: %1").arg(systemReason(errno));
    int err = 0;
    if (existed) {
        // Another user's file stays that user's where the system allows it.
        [[maybe_unused]] const int owned = ::fchown(fd, old.st_uid, old.st_gid);
        if (::fchmod(fd, old.st_mode & 07777) != 0)
            err = errno;
    }
    for (qsizetype done = 0; !err && done < data.size();) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            err = n < 0 ? errno : EIO;
        else
            done += n;
    }
    if (!err && ::fsync(fd) != 0)
        err = errno;
    if (::close(fd) != 0 && !err && errno != EINTR)
        err = errno;
    if (!err && ::rename(temp.constData(), target.constData()) != 0)
        err = errno;
    if (err) {
        ::unlink(temp.constData());
        return QStringLiteral("cannot be written: %1").arg(systemReason(err));
    }
    // The new name itself reaches the disk.
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return QString();
}

} // namespace

IniFile::IniFile(const QString& fileName) : fileName_(fileName) {}

bool IniFile::exists() const
{
    return QFileInfo(fileName_).isFile();
}

QString IniFile::refusal() const
{
    return readSmallFile(fileName_, kMaxBytes).refused;
}

QString IniFile::readString(const QString& section, const QString& key,
                            const QString& defaultValue) const
{
    const Content c = load(fileName_);
    int begin, end;
    findSection(c.lines, section, &begin, &end);
    if (begin < 0)
        return defaultValue;
    QString value;
    if (findKey(c.lines, begin, end, key, &value) < 0)
        return defaultValue;
    if (value.contains(QChar(0)))
        throw IniFile::BadValue(QStringLiteral("The settings file %1 holds a NUL character in the value of %2 "
                                               "in section [%3].")
                                    .arg(fileName_, key.trimmed(), section.trimmed()));
    return value;
}

bool IniFile::sectionExists(const QString& section) const
{
    const Content c = load(fileName_);
    int begin, end;
    findSection(c.lines, section, &begin, &end);
    return begin >= 0;
}

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    const Content c = load(fileName_);
    int begin, end;
    findSection(c.lines, section, &begin, &end);
    return begin >= 0 && findKey(c.lines, begin, end, key, nullptr) >= 0;
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    return writeStrings(section, {{key, value}});
}

bool IniFile::writeStrings(const QString& section, const QList<std::pair<QString, QString>>& values)
{
    writeError_.clear();
    const QString sec = section.trimmed();
    if (sec.isEmpty() || hasLineBreak(sec) || sec.contains(QChar(0)) || sec.contains(QLatin1Char(']'))) {
        writeError_ = QStringLiteral("cannot take the section name [%1]").arg(section);
        return false;
    }
    for (const auto& [key, value] : values) {
        const QString k = key.trimmed();
        if (k.isEmpty() || hasLineBreak(k) || k.contains(QChar(0)) || k.contains(QLatin1Char('='))
            || k.startsWith(QLatin1Char('[')) || k.startsWith(QLatin1Char(';'))) {
            writeError_ = QStringLiteral("cannot take the key name %1").arg(key);
            return false;
        }
        if (hasLineBreak(value) || value.contains(QChar(0))) {
            writeError_ = QStringLiteral("cannot take the value of %1: it holds a line break or a NUL").arg(k);
            return false;
        }
    }

    // A name that is no settings file is not replaced by one.
    if (const QString why = refusal(); !why.isEmpty()) {
        writeError_ = why;
        return false;
    }
    Content c = load(fileName_);
    for (const auto& [key, value] : values) {
        const QString k = key.trimmed();
        QByteArray encodedValue, encodedName;
        if (!c.encode(value, &encodedValue) || !c.encode(k, &encodedName)) {
            writeError_ = QStringLiteral("cannot hold the value of %1 in its encoding (Windows-1252)").arg(k);
            return false;
        }
        int begin, end;
        findSection(c.lines, sec, &begin, &end);
        if (begin < 0) {
            QByteArray header;
            if (!c.encode(QLatin1Char('[') + sec + QLatin1Char(']'), &header)) {
                writeError_ = QStringLiteral("cannot hold the section name [%1] in its encoding (Windows-1252)").arg(sec);
                return false;
            }
            const int at = int(c.raw.size());
            c.insert(at, header);
            c.insert(at + 1, encodedName + '=' + encodedValue);
        } else if (const int at = findKey(c.lines, begin, end, k, nullptr); at >= 0) {
            // Keep the key's spelling and indentation as the file has them.
            const QByteArray& line = c.raw[at];
            c.raw[at] = line.left(line.indexOf('=')) + '=' + encodedValue;
            c.lines[at] = c.decode(c.raw[at]);
        } else {
            // After the section's last non-blank line, before the blank
            // lines that separate it from the next section.
            int insertAt = end;
            while (insertAt > begin && c.lines[insertAt - 1].trimmed().isEmpty())
                --insertAt;
            c.insert(insertAt, encodedName + '=' + encodedValue);
        }
    }
    writeError_ = replaceWhole(fileName_, c.bytes());
    return writeError_.isEmpty();
}

} // namespace kelpo
