#include "platform/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace kelpo {

namespace {

struct Content {
    QStringList lines;
    QString eol = QStringLiteral("\n");
};

Content load(const QString& fileName)
{
    Content c;
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return c;
    QByteArray raw = f.readAll();
    if (raw.startsWith("\xEF\xBB\xBF"))
        raw.remove(0, 3);
    if (raw.contains("\r\n"))
        c.eol = QStringLiteral("\r\n");

    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(raw);
    if (utf8.hasError())
        text = QString::fromLatin1(raw);

    c.lines = text.split(QLatin1Char('\n'));
    for (QString& l : c.lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    // A final line end leaves an empty last entry that is not a line.
    if (!c.lines.isEmpty() && c.lines.last().isEmpty())
        c.lines.removeLast();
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

} // namespace

IniFile::IniFile(const QString& fileName) : fileName_(fileName) {}

bool IniFile::exists() const
{
    return QFileInfo(fileName_).isFile();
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
    const QString sec = section.trimmed();
    const QString k = key.trimmed();
    if (sec.isEmpty() || k.isEmpty() || hasLineBreak(sec) || hasLineBreak(k) || hasLineBreak(value)
        || sec.contains(QLatin1Char(']')) || k.contains(QLatin1Char('='))
        || k.startsWith(QLatin1Char('[')) || k.startsWith(QLatin1Char(';')))
        return false;

    Content c = load(fileName_);
    int begin, end;
    findSection(c.lines, sec, &begin, &end);
    if (begin < 0) {
        c.lines << QLatin1Char('[') + sec + QLatin1Char(']') << k + QLatin1Char('=') + value;
    } else {
        const int at = findKey(c.lines, begin, end, k, nullptr);
        if (at >= 0) {
            // Keep the key's spelling and indentation as the file has it.
            const QString& line = c.lines[at];
            c.lines[at] = line.left(line.indexOf(QLatin1Char('='))) + QLatin1Char('=') + value;
        } else {
            // After the section's last non-blank line, before the blank
            // lines that separate it from the next section.
            int insertAt = end;
            while (insertAt > begin && c.lines[insertAt - 1].trimmed().isEmpty())
                --insertAt;
            c.lines.insert(insertAt, k + QLatin1Char('=') + value);
        }
    }

    QSaveFile out(fileName_);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray data = (c.lines.join(c.eol) + c.eol).toUtf8();
    if (out.write(data) != data.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

} // namespace kelpo
