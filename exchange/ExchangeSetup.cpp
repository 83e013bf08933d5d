#include "exchange/ExchangeSetup.h"

#include "core/DatabaseName.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace exchange {

ExchangeSetup exchangeSetup(const QString& programFolder)
{
    ExchangeSetup s;
    s.programFolder = kelpo::programFolderWithSeparator(programFolder);
    const kelpo::IniFile ini(s.programFolder + QStringLiteral("kelpo.ini"));
    const kelpo::DatabaseSetup db = kelpo::databaseSetupFromSettings(programFolder, ini);
    s.mainDatabase = db.databaseName;
    s.analytic = db.analytic;
    s.serverMode = db.serverMode;
    s.workingCopy = s.programFolder + QStringLiteral("Temporary/KelpoTEMPExchange.fdb");
    s.exchangeFolder = s.programFolder + QStringLiteral("KelpoExchange/");
    s.exchangeName = QStringLiteral("KELPODBEXCHANGE.FDB");
    s.templateFile = s.exchangeFolder + QStringLiteral("KelpoDBxchange.fdb");
    return s;
}

QString localPathOf(const QString& databaseName)
{
    // "host:/path" or "host:C:\path"; a plain path has no colon before its first "/".
    const int colon = int(databaseName.indexOf(QLatin1Char(':')));
    const int slash = int(databaseName.indexOf(QLatin1Char('/')));
    if (colon > 0 && (slash < 0 || colon < slash))
        return databaseName.mid(colon + 1);
    return databaseName;
}

QString canonicalPath(const QString& path)
{
    const QFileInfo fi(path);
    if (fi.exists())
        return fi.canonicalFilePath();
    const QString folder = QFileInfo(fi.absolutePath()).canonicalFilePath();
    if (folder.isEmpty())
        return QDir::cleanPath(fi.absoluteFilePath());
    return folder + QLatin1Char('/') + fi.fileName();
}

bool sameFile(const QString& a, const QString& b)
{
    if (canonicalPath(a) == canonicalPath(b))
        return true;
    // A hard link or a second mount of the same file has a path of its own.
    struct stat sa {}, sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

namespace {

QString systemError(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

bool writeAll(int fd, const char* data, ssize_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

bool replaceFile(const QString& source, const QString& target, QString* error)
{
    // The file system's own error texts ("No space left on device"), not Qt's.
    auto fail = [error](int err) {
        if (error)
            *error = systemError(err);
        return false;
    };
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return fail(errno);
    // A link is replaced at its target, as the user keeps the file there.
    const QString real = canonicalPath(target);
    const QFileInfo info(real);
    QByteArray temp = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                                        QStringLiteral(".XXXXXX"));
    const int out = ::mkostemp(temp.data(), O_CLOEXEC);
    if (out < 0) {
        const int err = errno;
        ::close(in);
        return fail(err);
    }
    auto abandon = [&](int err) {
        ::close(in);
        ::close(out);
        ::unlink(temp.constData());
        return fail(err);
    };
    struct stat old {};
    if (::stat(QFile::encodeName(real).constData(), &old) == 0) {
        ::fchmod(out, old.st_mode & 07777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(out, 0666 & ~mask);
    }
    std::vector<char> buf(1 << 20);
    for (;;) {
        const ssize_t n = ::read(in, buf.data(), buf.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return abandon(errno);
        if (n == 0)
            break;
        if (!writeAll(out, buf.data(), n))
            return abandon(errno ? errno : EIO);
    }
    // Every byte on the disk before the rename makes it the file.
    if (::fsync(out) != 0)
        return abandon(errno);
    ::close(in);
    if (::close(out) != 0) {
        const int err = errno;
        ::unlink(temp.constData());
        return fail(err);
    }
    if (::rename(temp.constData(), QFile::encodeName(real).constData()) != 0) {
        const int err = errno;
        ::unlink(temp.constData());
        return fail(err);
    }
    const int dir = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

} // namespace exchange
