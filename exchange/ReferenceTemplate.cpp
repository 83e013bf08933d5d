/*
 * Supplies the set of definition identities that an exchange file is compared with, from a kept
 * text file when that passes its checks, otherwise from a newly built template database. load()
 * ties the steps together: it opens the folder, tries readKept(), and failing that calls the given
 * maker and hands the result to keep(). The version digest stands in the head of the kept file, so
 * a change in what it covers leads to a rebuild. A cache that cannot be read or written only costs
 * time, while a template that cannot be made or read is a ReferenceError.
 */
#include "exchange/ReferenceTemplate.h"

#include "core/KelpoAdmin.h"
#include "exchange/ExchangeFile.h"
#include "exchange/ExchangeFileCheck.h"
#include "platform/AdminCredentials.h"
#include "platform/FbAttachment.h"
#include "platform/FbError.h"
#include "platform/TerminationSignals.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace exchange {

const char* const ReferenceTemplate::kFileName = "exchange-reference";

namespace {

const QByteArray kFirstLine = "kelpo exchange reference 1";
// Far above what the schema defines; a bigger file is none of ours.
constexpr qint64 kMaxBytes = 8 << 20;

QByteArray sha256(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// Turns a pending signal into an exception, so that the stack unwinds and the temporary folder of
// make() is removed, which ending the process on the spot would leave behind.
void throwIfTerminated()
{
    if (const int sig = kelpo::TerminationSignals::requested())
        throw kelpo::TerminationRequested(sig, std::string("interrupted by ") + kelpo::TerminationSignals::name(sig));
}

// The cache folder when it is the user's own and no one else may write in
// it; -1 otherwise (nothing is then kept or read).
int openOwnFolder(const QString& folder, bool create)
{
    const QByteArray path = QFile::encodeName(folder);
    if (create) {
        // Missing parents get the default rights, only the last folder 0700. The result of mkdir
        // is not looked at: the folder may exist already, and the checks below decide.
        QDir().mkpath(QFileInfo(folder).absolutePath());
        ::mkdir(path.constData(), 0700);
    }
    // The checks run on the opened descriptor and not on the path, so the folder judged here is
    // the one that openat and renameat work in later.
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
        (st.st_mode & (S_IWGRP | S_IWOTH)) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// The kept definitions, when the file is as this program writes it.
std::optional<QSet<QString>> readKept(int folder, const QByteArray& version)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO of this name; the S_ISREG test then turns
    // it away.
    const Fd in(::openat(folder, ReferenceTemplate::kFileName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (in.fd < 0 || ::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & 077) != 0 || st.st_nlink != 1 || st.st_size > kMaxBytes)
        return std::nullopt;
    QByteArray text;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(in.fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        text.append(buf, n);
        // Asked again while reading, because the file may have grown since fstat.
        if (text.size() > kMaxBytes)
            return std::nullopt;
    }
    // The first line, the version, the checksum of the rest, then one definition a line.
    const QByteArray head = kFirstLine + "\nversion " + version + "\nsum ";
    // The head ends in "sum ", so the checksum starts at head.size() and runs to the next line
    // feed. A file of another version already fails here.
    if (!text.startsWith(head))
        return std::nullopt;
    const qsizetype sumEnd = text.indexOf('\n', head.size());
    if (sumEnd < 0)
        return std::nullopt;
    const QByteArray body = text.mid(sumEnd + 1);
    if (text.mid(head.size(), sumEnd - head.size()) != sha256(body) || (!body.isEmpty() && !body.endsWith('\n')))
        return std::nullopt;
    QSet<QString> out;
    // "a\nb\n" splits into "a", "b" and an empty piece after the last line feed, which is skipped.
    for (const QByteArray& line : body.split('\n'))
        if (!line.isEmpty())
            out.insert(QString::fromUtf8(line));
    // An empty set counts as nothing kept: measured against it, each object of a good exchange
    // file would be foreign.
    if (out.isEmpty())
        return std::nullopt;
    return out;
}

// Written whole under a name of its own, then renamed: a reader sees the
// old file or the new one, and a stop leaves neither half.
void keep(int folder, const QByteArray& version, const QSet<QString>& identities)
{
    // A QSet has no fixed order; sorted, the same definitions give the same bytes and the same
    // checksum.
    QStringList sorted(identities.cbegin(), identities.cend());
    std::sort(sorted.begin(), sorted.end());
    QByteArray body;
    for (const QString& s : sorted) {
        // A definition the file cannot hold on one line is not kept at all.
        if (s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r')) || s.isEmpty())
            return;
        body += s.toUtf8() + '\n';
    }
    const QByteArray text = kFirstLine + "\nversion " + version + "\nsum " + sha256(body) + '\n' + body;
    // The random part keeps two programs writing at once apart, and O_EXCL lets the open fail
    // should the name exist after all.
    const QByteArray temp = QByteArray(".") + ReferenceTemplate::kFileName + ".making-" +
                            QByteArray::number(QRandomGenerator::global()->generate64(), 36);
    const int out = ::openat(folder, temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0)
        return;
    // fsync comes before the rename, so that a crash does not leave the final name on a file whose
    // content never reached the disk.
    const bool written = ::fchmod(out, 0600) == 0 && writeAll(out, text.constData(), text.size()) && ::fsync(out) == 0;
    ::close(out);
    // A failure or a pending signal removes the temporary file and leaves an earlier kept file as
    // it was. The signal is thrown only after this, so the throw cannot skip the removal.
    if (!written || kelpo::TerminationSignals::requested() ||
        ::renameat(folder, temp.constData(), folder, ReferenceTemplate::kFileName) != 0)
        ::unlinkat(folder, temp.constData(), 0);
    throwIfTerminated();
}

} // namespace

QString ReferenceTemplate::cacheFolder()
{
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    // A relative XDG_CACHE_HOME is ignored, as the freedesktop base-directory rules say.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.cache");
    return base + QStringLiteral("/kelpo");
}

QByteArray ReferenceTemplate::version()
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const QString& name : kelpo::KelpoAdmin::schemaScripts()) {
        QFile f(name);
        // Name, content and a zero byte go in for each script, so text moved from one script to
        // the next changes the digest. A script that cannot be opened counts by its name alone.
        h.addData(name.toUtf8() + '\n');
        if (f.open(QIODevice::ReadOnly))
            h.addData(f.readAll());
        h.addData(QByteArray("\0", 1));
    }
    h.addData(metadataReading());
    h.addData(fb::engineVersion().toUtf8());
    return h.result().toHex();
}

QSet<QString> ReferenceTemplate::load(const QString& folder, const QByteArray& version,
                                      const std::function<QSet<QString>()>& make)
{
    // When the folder is refused the descriptor is -1: nothing is read or kept, and the
    // definitions are made anew on each call.
    const Fd dir(openOwnFolder(folder, true));
    if (dir.fd >= 0)
        if (std::optional<QSet<QString>> kept = readKept(dir.fd, version))
            return *kept;
    QSet<QString> made = make();
    throwIfTerminated();
    if (dir.fd >= 0)
        keep(dir.fd, version, made);
    return made;
}

QSet<QString> ReferenceTemplate::make(const QString& scratch)
{
    throwIfTerminated();
    // In memory where the machine has it: nothing of it stays.
    const QString memory = QStringLiteral("/dev/shm");
    const QFileInfo shm(memory);
    const QString base = !scratch.isEmpty()                 ? scratch
                         : shm.isDir() && shm.isWritable() ? memory
                                                           : QDir::tempPath();
    QTemporaryDir dir(base + QStringLiteral("/kelpo-code-XXXXXX"));
    if (!dir.isValid())
        throw ReferenceError(QStringLiteral("No temporary folder for the exchange template: ") + dir.errorString());
    const QString made = dir.path() + QStringLiteral("/template.fdb");
    try {
        kelpo::KelpoAdmin::createExchangeTemplate(made);
    } catch (const kelpo::TerminationRequested&) {
        // Caught ahead of the general handler, so that a request to stop reaches the caller as
        // such and not as a ReferenceError.
        throw;
    } catch (const std::exception& e) {
        throw ReferenceError(QStringLiteral("The exchange template could not be made: ") + QString::fromUtf8(e.what()));
    }
    throwIfTerminated();
    try {
        fb::Attachment t;
        fb::ConnectParams p;
        p.database = made;
        p.user = kelpo::adminUser();
        p.password = kelpo::adminPassword();
        p.charset = QStringLiteral("WIN1252");
        p.dialect = 3;
        t.attach(p);
        // The identities are plain strings, so the set outlives the connection and the folder.
        QSet<QString> out = identitiesOf(metadataObjects(t));
        t.disconnect();
        return out;
    } catch (const fb::Error& e) {
        throw ReferenceError(QStringLiteral("The exchange template could not be read: ") + e.message());
    }
}

} // namespace exchange
