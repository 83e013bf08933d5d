#include "core/BulkWriteMark.h"

#include "platform/FbError.h"
#include "platform/FbStatement.h"
#include "platform/FbTransaction.h"
#include "platform/HostInfo.h"
#include "platform/Messenger.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QRegularExpression>
#include <QRandomGenerator>

#include <algorithm>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelpo {

namespace {

const char kPrefix[] = "KelpoBulkWrite.";

// The database of a mark (the engine's id of its file, else its name as
// attached), as its line starts.
QByteArray databaseOf(fb::Attachment& att)
{
    QByteArray id;
    try {
        id = att.fileId();
    } catch (const fb::Error&) {
    }
    if (id.isEmpty())
        id = "name:" + att.params().database.toUtf8();
    return "bulk-write " + id.toHex() + ' ';
}

// Only plain names enter a statement's text.
bool plainName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_$]{0,62}$"));
    return plain.match(name).hasMatch();
}

std::function<void(const QString&)>& noticeSink()
{
    static std::function<void(const QString&)> sink;
    return sink;
}

void tell(const QString& text)
{
    if (noticeSink())
        noticeSink()(text);
}

// Whether this attachment is the only one on the database besides the
// engine's own (garbage collector, cache writer). A user that is neither
// the owner nor an administrator sees only its own attachments: then it
// cannot tell, and counts as not alone.
struct Company {
    bool mayTell = false;   // the login sees every attachment (owner or administrator)
    qlonglong others = 0;   // the other user attachments it sees
    QString login;
    bool alone() const { return mayTell && others == 0; }
};

Company companyOnDatabase(fb::Attachment& att)
{
    Company c;
    fb::Transaction tr(att, fb::Transaction::Mode::ReadOnly);
    tr.start();
    fb::Statement st(tr);
    st.setSql(QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE COALESCE(MON$SYSTEM_FLAG, 0) = 0 "
        "AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION), "
        "IIF(CURRENT_USER = 'SYSDBA' OR CURRENT_ROLE = 'RDB$ADMIN' "
        "OR CURRENT_USER = (SELECT TRIM(MON$OWNER) FROM MON$DATABASE), 1, 0), TRIM(CURRENT_USER) "
        "FROM RDB$DATABASE"));
    st.execute();
    if (st.fetch()) {
        c.others = st.value(0).toLongLong();
        c.mayTell = st.value(1).toInt() == 1;
        c.login = st.value(2).toString();
    }
    st.close();
    tr.commit();
    return c;
}

// Marks already told as waiting in this process: said once, not at every attach.
QSet<QByteArray>& toldWaiting()
{
    static QSet<QByteArray> told;
    return told;
}

QString waitingText(const QStringList& tables, const Company& c, const QString& database)
{
    const bool one = tables.size() == 1;
    QString text = QStringLiteral("The %1 %2 %3 for the repair of %4 indexes after an interrupted write; until "
                                  "then, reads of %5 can be slow. ")
                       .arg(one ? QStringLiteral("table") : QStringLiteral("tables"), tables.join(QStringLiteral(", ")),
                            one ? QStringLiteral("waits") : QStringLiteral("wait"),
                            one ? QStringLiteral("its") : QStringLiteral("their"),
                            one ? QStringLiteral("it") : QStringLiteral("them"));
    const QString command = QStringLiteral("kelpo-admin repair %1").arg(database);
    if (!c.mayTell)
        text += QStringLiteral("The login %1 may not run that repair: the owner of the database or an "
                               "administrator runs it, with every program on the database closed, by the "
                               "command: %2")
                    .arg(c.login, command);
    else
        text += QStringLiteral("The repair runs only while no other program is attached to the database, and "
                               "%1 other %2 open now. It runs by itself when a program of this folder opens the "
                               "database while no other program uses it; or close every program on the database "
                               "and run: %3")
                    .arg(c.others)
                    .arg(c.others == 1 ? QStringLiteral("attachment is") : QStringLiteral("attachments are"), command);
    return text;
}

struct Index {
    QString name;
    QString firstColumn;   // empty for an index on an expression
};

QList<Index> activeIndexes(fb::Attachment& att, const QString& table)
{
    QList<Index> indexes;
    fb::Transaction tr(att, fb::Transaction::Mode::ReadOnly);
    tr.start();
    fb::Statement st(tr);
    st.setSql(QStringLiteral("SELECT TRIM(I.RDB$INDEX_NAME), TRIM(S.RDB$FIELD_NAME) FROM RDB$INDICES I "
                             "LEFT JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
                             "AND S.RDB$FIELD_POSITION = 0 WHERE I.RDB$RELATION_NAME = ? "
                             "AND COALESCE(I.RDB$INDEX_INACTIVE, 0) = 0 ORDER BY 1"));
    st.setParam(0, table);
    st.execute();
    while (st.fetch())
        indexes.push_back({st.value(0).toString(), st.value(1).toString()});
    st.close();
    tr.commit();
    return indexes;
}

// The indexes of the table that the engine lists as active but cannot use:
// a rebuild whose commit failed leaves an index without its tree (no
// entries at all). A plan that names such an index is then refused, or
// read as one that reads the table in full.
QStringList indexesWithoutEntries(fb::Attachment& att, const QString& table, const QList<Index>& indexes)
{
    QStringList without;
    fb::Transaction tr(att, fb::Transaction::Mode::ReadOnly);
    tr.start();
    for (const Index& index : indexes) {
        if (!plainName(index.name) || !plainName(index.firstColumn))
            continue;
        fb::Statement st(tr);
        st.setSql(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? PLAN (%1 INDEX (%3))")
                      .arg(table, index.firstColumn, index.name));
        bool used = false;
        try {
            used = st.plan().contains(QStringLiteral("INDEX (%1)").arg(index.name));
        } catch (const fb::Error&) {
        }
        if (!used)
            without << index.name;
    }
    tr.commit();
    return without;
}

struct Repair {
    bool done = false;        // every index rebuilt and holding its entries
    QStringList without;      // indexes left without entries
    QString reason;           // the engine's word on the last refusal
};

// Rebuilds every active index of the table, each in a transaction of its
// own that holds the table for protected write and waits for no lock, then
// checks that each index holds its entries. The engine rebuilds an index at
// the commit; when another transaction (of any attachment, this one's too)
// has written the table and not yet ended, that commit fails and leaves the
// index without its tree while still listed as active. The reservation
// refuses such a state at the start instead, the index left as it was.
// The rebuild's own read of the table removes the killed write's rows on
// the way.
Repair rebuildIndexes(fb::Attachment& att, const QString& table)
{
    Repair r;
    if (!plainName(table))
        return r;
    try {
        const QList<Index> indexes = activeIndexes(att, table);
        bool all = true;
        for (const Index& index : indexes) {
            if (!plainName(index.name)) {
                all = false;
                continue;
            }
            try {
                fb::Transaction tr(att, fb::Transaction::Mode::ReadWrite, fb::Transaction::Lock::NoWait);
                tr.reserveForWrite(table);
                tr.start();
                {
                    fb::Statement st(tr);
                    st.setSql(QStringLiteral("ALTER INDEX ") + index.name + QStringLiteral(" ACTIVE"));
                    st.execute();
                }
                tr.commit();
            } catch (const fb::Error& e) {
                all = false;
                r.reason = e.message();
            }
        }
        r.without = indexesWithoutEntries(att, table, indexes);
        r.done = all && r.without.isEmpty();
    } catch (const fb::Error& e) {
        r.reason = e.message();
    }
    return r;
}

QString withoutEntriesText(const QString& table, const Repair& r)
{
    const bool one = r.without.size() == 1;
    QString text = QStringLiteral("The %1 %2 of the table %3 %4 no entries: the rebuild after an interrupted "
                                  "write failed")
                       .arg(one ? QStringLiteral("index") : QStringLiteral("indexes"),
                            r.without.join(QStringLiteral(", ")), table,
                            one ? QStringLiteral("holds") : QStringLiteral("hold"));
    const QString reason = r.reason.simplified();
    if (!reason.isEmpty())
        text += QStringLiteral(" (%1)").arg(reason);
    QStringList rebuild;
    for (const QString& index : r.without)
        rebuild << QStringLiteral("ALTER INDEX %1 ACTIVE").arg(index);
    text += QStringLiteral(". Until it is rebuilt, every read of %1 reads the whole table and a unique key "
                           "accepts duplicates. The program tries again whenever it opens the database while no "
                           "other program is attached to it. With every program on the database closed, an "
                           "administrator can rebuild it in isql-fb with %2, or by a backup and restore (gbak).")
                .arg(table, rebuild.join(QStringLiteral("; ")));
    return text;
}

} // namespace

BulkWriteMark::Report BulkWriteMark::repair(fb::Attachment& att, bool tellUser)
{
    Report report;
    const QString dir = folder();
    const QStringList names =
        QDir(dir).entryList({QString::fromLatin1(kPrefix) + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
    if (names.isEmpty())
        return report;
    const QByteArray database = databaseOf(att);
    // The killed writes' marks of this database, held locked while repaired.
    struct Killed {
        QByteArray path;
        int fd;
        QStringList tables;
    };
    std::vector<Killed> killed;
    QStringList tables;
    for (const QString& n : names) {
        const QByteArray path = QFile::encodeName(dir + QLatin1Char('/') + n);
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held {}, named {};
        // A write at work holds its mark locked; a mark removed meanwhile was a finished write's.
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::lstat(path.constData(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
            char buf[1024];
            const ssize_t got = ::pread(fd, buf, sizeof buf, 0);
            const QByteArray line(buf, int(std::max<ssize_t>(got, 0)));
            if (line.startsWith(database) && line.endsWith('\n')) {
                Killed k{path, fd,
                         QString::fromLatin1(line.mid(database.size()).chopped(1))
                             .split(QLatin1Char(' '), Qt::SkipEmptyParts)};
                for (const QString& table : k.tables)
                    if (!tables.contains(table))
                        tables << table;
                killed.push_back(std::move(k));
                continue;
            }
        }
        ::close(fd);
    }
    if (killed.empty())
        return report;
    report.waiting = tables;

    // A rebuild while another attachment may write the table would leave
    // it without its index: the marks wait for an attach that is alone.
    Company company;
    try {
        company = companyOnDatabase(att);
    } catch (const fb::Error&) {
        // Cannot tell who else is attached: counts as not alone.
        company.login = att.params().user;
    }
    QMap<QString, Repair> repaired;
    if (company.alone()) {
        if (tellUser)
            tell(noticeText(tables));
        for (const QString& table : tables)
            repaired.insert(table, rebuildIndexes(att, table));
        if (tellUser)
            tell(QString());
    } else {
        report.reason = waitingText(tables, company, att.params().database);
    }
    bool untold = false;
    for (const Killed& k : killed) {
        const bool done = std::all_of(k.tables.begin(), k.tables.end(),
                                      [&](const QString& t) { return repaired.value(t).done; });
        if (done) {
            ::unlink(k.path.constData());
        } else if (!company.alone()) {
            // Once per mark and per kind of reason: another login may be told its own.
            const QByteArray key = k.path + (company.mayTell ? "|company" : "|login");
            if (!toldWaiting().contains(key)) {
                toldWaiting().insert(key);
                untold = true;
            }
        }
        ::close(k.fd);
    }
    for (auto it = repaired.cbegin(); it != repaired.cend(); ++it) {
        if (it->done)
            report.repaired << it.key();
        else if (!it->without.isEmpty())
            report.failures << withoutEntriesText(it.key(), *it);
        else
            report.failures << QStringLiteral("The indexes of the table %1 were not rebuilt: %2")
                                   .arg(it.key(), it->reason.simplified());
    }
    if (tellUser) {
        // A repair that cannot run is said once, naming the tables and what to do.
        if (untold && !company.alone())
            Messenger::instance().warning(report.reason);
        for (auto it = repaired.cbegin(); it != repaired.cend(); ++it)
            if (!it->without.isEmpty())
                Messenger::instance().warning(withoutEntriesText(it.key(), *it));
    }
    return report;
}

void BulkWriteMark::repairKilled(fb::Attachment& att)
{
    repair(att, true);
}

void BulkWriteMark::setNotice(std::function<void(const QString& text)> notice)
{
    noticeSink() = std::move(notice);
}

QString BulkWriteMark::noticeText(const QStringList& tables)
{
    return QStringLiteral("Repairing the indexes of %1 left by an interrupted write; "
                          "this can take a minute or more on tables of millions of rows.")
        .arg(tables.join(QStringLiteral(", ")));
}

QString BulkWriteMark::folder()
{
    return programFolder() + QStringLiteral("/Temporary");
}

BulkWriteMark::BulkWriteMark(fb::Attachment& att, const QStringList& tables)
{
    // A write killed while this connection was attached (another program
    // of this folder) is repaired here.
    repairKilled(att);
    const QByteArray line = databaseOf(att) + tables.join(QLatin1Char(' ')).toLatin1() + '\n';
    if (!QDir().mkpath(folder()))
        return;
    for (int attempt = 0; attempt < 10 && fd_ < 0; ++attempt) {
        path_ = QFile::encodeName(folder() + QLatin1Char('/') + QLatin1String(kPrefix) +
                                  QString::number(QRandomGenerator::global()->generate64(), 36));
        fd_ = ::open(path_.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ < 0 && errno != EEXIST)
            return;
    }
    if (fd_ < 0)
        return;
    // Locked before its line is written: a mark without its line is never taken for a killed write.
    if (::flock(fd_, LOCK_EX) != 0 || ::write(fd_, line.constData(), size_t(line.size())) != line.size() ||
        ::fsync(fd_) != 0) {
        ::unlink(path_.constData());
        ::close(fd_);
        fd_ = -1;
    }
}

BulkWriteMark::~BulkWriteMark()
{
    // The name goes while the lock is held: an unlocked mark is always a killed write's.
    if (fd_ >= 0) {
        ::unlink(path_.constData());
        ::close(fd_);
    }
}

} // namespace kelpo
