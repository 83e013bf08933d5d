/*
 * Creates Firebird database files from SQL scripts kept in the program's resources, and changes
 * existing ones: adds institutes and users, sets passwords, repairs after interrupted writes. A
 * create runs through createFrom, which builds the file under a temporary name, applies the
 * scripts in a fixed order and renames the result at the end. The changes to existing databases
 * first attach through attachToMain, which adds missing tables, then check and write within one
 * transaction committed last. Refusals come as exceptions with a text for the administrator. Ids
 * of users depend on the number stored in each database, so both creation and addUser guard its
 * ranges.
 */
#include "core/KelpoAdmin.h"

#include "core/BulkWriteMark.h"
#include "core/DatabaseNumber.h"
#include "core/DbErrors.h"
#include "core/MainSchemaUpgrade.h"
#include "core/UserNameKey.h"

#include "core/PasswordCheck.h"
#include "core/SqlScript.h"
#include "platform/AdminCredentials.h"
#include "platform/FbStatement.h"
#include "platform/NamedFile.h"
#include "platform/TerminationSignals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <stdexcept>
#include <unistd.h>

namespace kelpo {

namespace {

// The signal stays for the caller's own end (an event loop reads it).
void throwIfTerminated()
{
    // Polled before the file is made, between script statements and once more just before the
    // rename. The words "nothing was created" hold because the caller, createFrom, removes its
    // temporary file when this exception passes through.
    if (const int sig = TerminationSignals::requested())
        throw TerminationRequested(sig, std::string("interrupted by ") + TerminationSignals::name(sig)
                                            + "; nothing was created");
}

// A resource that cannot be opened is an error and not an empty script; an empty text would
// silently leave out part of the schema.
QString readResource(const QString& name)
{
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing schema resource " + name.toStdString());
    return QString::fromUtf8(f.readAll());
}

// Every attach and create of this code takes its login from here, so the two cannot differ in user
// or character set.
fb::ConnectParams paramsFor(const QString& file)
{
    fb::ConnectParams p;
    p.database = file;
    p.user = adminUser();
    p.password = adminPassword();
    p.charset = QStringLiteral("UTF8");
    return p;
}

// Runs the script statement by statement. stopOnSignal belongs to a database under construction,
// since the message of throwIfTerminated speaks of nothing having been created; applyScript works
// on an existing attachment and passes false.
void applyStatements(fb::Attachment& att, const QString& script, bool stopOnSignal)
{
    for (const QString& stmt : splitSqlScript(script)) {
        if (stopOnSignal)
            throwIfTerminated();
        try {
            att.executeImmediate(stmt);
        } catch (const fb::Error& e) {
            // The server's message alone does not tell which statement of a long script failed, so
            // the first 200 characters of it are added. Both error codes are carried over for
            // callers that decide by them.
            throw fb::Error(e.message() + QStringLiteral("\nin: ") + stmt.left(200), e.sqlcode(), e.gdscode());
        }
    }
}

// Shared by removeStaleTemporaries, which searches for this mark, and createFrom, which builds the
// name with it. The process id must follow directly, because the search reads all that comes after
// the mark as a number.
const QString kCreating = QStringLiteral(".creating-");

// A database under construction lives as "<name>.creating-<pid>" beside its
// final name. One whose process is gone was left by a killed create.
void removeStaleTemporaries(const QString& folder, const QString& name)
{
    const QString prefix = name + kCreating;
    const QStringList found = QDir(folder).entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& f : found) {
        // For "kelpo.fdb.creating-4711" the rest is "4711" and the owner is process 4711. A rest
        // that is no number was not named by createFrom and stays. Zero and negative numbers must
        // not reach kill(), which would take them for process groups.
        bool numeric = false;
        const qint64 pid = f.mid(prefix.size()).toLongLong(&numeric);
        if (!numeric || pid <= 0)
            continue;
        // Signal 0 sends nothing and just asks whether the process exists. Only ESRCH proves it
        // gone; EPERM means it runs under another user, so its file stays. A file with our own id
        // cannot belong to another running process, and createFrom calls this before it makes its
        // own, so it is a leftover too.
        if (pid == ::getpid() || (::kill(pid_t(pid), 0) != 0 && errno == ESRCH))
            QFile::remove(folder + QLatin1Char('/') + f);
    }
}

// Gives the finished file its final name, never replacing a file that
// appeared there meanwhile.
void renameNoReplace(const QString& from, const QString& to)
{
    // The kernel checks for the target and renames in one step. A separate test for existence
    // before a plain rename would leave a gap in which another program's file could be
    // overwritten.
    const QByteArray a = QFile::encodeName(from), b = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0)
        return;
    if (errno == EINVAL || errno == ENOSYS) {
        // File systems without the no-replace rename: a hard link fails the same way on an existing name.
        if (::link(a.constData(), b.constData()) == 0) {
            ::unlink(a.constData());
            return;
        }
    }
    // After a failed fallback errno is the one link() set, no longer that of renameat2, so an
    // existing target ends here on both ways. No other call may come between the failure and this
    // test, or errno could change.
    if (errno == EEXIST)
        throw std::runtime_error("file exists already: " + to.toStdString());
    throw std::runtime_error("cannot rename " + from.toStdString() + " to " + to.toStdString() + ": "
                             + std::strerror(errno));
}

// The new name is an entry of the folder, so the folder itself must be synced for the rename to
// outlast a power cut. Failures are ignored: at this point the database is complete under its
// final name.
void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Built under a temporary name in the target folder and renamed when
// complete, so that a killed or interrupted create never leaves a partial
// database under the final name.
// Attaches with the administrator login; the usual refusals come back in words.
void attachTo(fb::Attachment& att, const QString& file)
{
    try {
        att.attach(paramsFor(file));
    } catch (const fb::Error& e) {
        // The order goes from the specific to the general: a file held by another program, then a
        // local file that is not there, then everything else unchanged with its codes. Names with
        // a colon skip the second test, since they may name a server whose files cannot be looked
        // up here.
        if (heldByAnotherProgram(e))
            throw std::runtime_error("the database " + file.toStdString() +
                                     " is in use by another program (Pkelpo or Kelpo_Exchange); close it and try again");
        // A name the system cannot resolve (a loop of links) has its own words.
        if (!file.contains(QLatin1Char(':')) && !QFileInfo::exists(file) && notAFileReason(file).isEmpty())
            throw std::runtime_error("there is no database " + file.toStdString());
        throw;
    }
}

// An existing main database to work on: a table an older one lacks is
// added first, as the programs add it. Returns the tables added.
QStringList attachToMain(fb::Attachment& att, const QString& file)
{
    // Unlike attachTo alone, this can change the database. Use attachTo for databases that are
    // merely to be read, as checkNumberIsFree does.
    attachTo(att, file);
    return mainschema::addMissingTables(att);
}

// The database's own institute becomes `institute` in place of the demo one.
void setLocalInstitute(fb::Attachment& att, int institute, const QString& name)
{
    // All steps share one transaction, because the old institute number is read from ZRINFO again
    // and again until the last statement replaces it. If 7 is stored there and 42 is given, each
    // subselect yields 7 up to that point.
    fb::Transaction tr(att);
    tr.start();
    fb::Statement st(tr);
    // The second condition also removes a seeded row that already bears the new number, so that
    // the INSERT below does not meet an existing institute of that id.
    st.setSql(QStringLiteral("DELETE FROM UM_0500_INSTITUTE WHERE UM_0501_IID IN (SELECT ZRI_INSTITUTE FROM ZRINFO) "
                             "OR UM_0501_IID = :ID"));
    st.setParam(QStringLiteral("ID"), institute);
    st.execute();
    st.setSql(QStringLiteral("INSERT INTO UM_0500_INSTITUTE (UM_0501_IID, UM_0502_INSTITUTE) VALUES (:ID, :NAME)"));
    st.setParam(QStringLiteral("ID"), institute);
    st.setParam(QStringLiteral("NAME"), name);
    st.execute();
    // The master rows the set-up seeds for its own institute (devices,
    // their import masks, studies, premises) belong to the new one, so
    // that its pages list them.
    static const char* const kOwnRows[][2] = {
        {"ST_0800", "ST_0801_IID"},
        {"BAS_0900", "ST_0901_IID"},
        {"BAS_0550", "BAS_0552_INST"},
        {"BAS_1100", "BAS_1103_IID"},
    };
    // Table and column names cannot be statement parameters, so they are put into the text; they
    // come from the fixed list above and not from input. The number itself stays a parameter.
    for (const auto& [table, column] : kOwnRows) {
        st.setSql(QStringLiteral("UPDATE %1 SET %2 = :ID WHERE %2 IN (SELECT ZRI_INSTITUTE FROM ZRINFO)")
                      .arg(QLatin1String(table), QLatin1String(column)));
        st.setParam(QStringLiteral("ID"), institute);
        st.execute();
    }
    // Must stay the last statement: once ZRINFO holds the new number, the subselects above would
    // no longer find the rows of the old institute.
    st.setSql(QStringLiteral("UPDATE ZRINFO SET ZRI_INSTITUTE = :ID"));
    st.setParam(QStringLiteral("ID"), institute);
    st.execute();
    tr.commit();
}

// Another database of the institute, as the administrator names it: the
// new one's number must be neither its number nor the range of its users.
void checkNumberIsFree(const QString& other, int institute, int number)
{
    // Three things make a number taken: the other database bears it, holds a user id in its range,
    // or holds a user of this institute whose last two digits belong to it. The first failure is
    // reported. The transaction is read-only and the attach adds no tables, so the other database
    // stays as it is.
    fb::Attachment att;
    attachTo(att, other);
    fb::Transaction tr(att, fb::Transaction::Mode::ReadOnly);
    tr.start();
    fb::Statement st(tr);
    const std::string name = other.toStdString();
    // The exchange template and exchange files hold the same tables, but no
    // institute of their own.
    int itsInstitute = 0;
    if (mainschema::tableExists(st, QStringLiteral("ZRINFO"))) {
        st.setSql(QStringLiteral("SELECT FIRST 1 ZRI_INSTITUTE FROM ZRINFO"));
        st.execute();
        // A missing table, an empty one and a NULL all end as 0, which the test below refuses as
        // no main database.
        itsInstitute = st.fetch() && !st.isNull(0) ? st.value(0).toInt() : 0;
        st.close();
    }
    if (itsInstitute <= 0)
        throw std::runtime_error("the database " + name + " is no main database: it names no institute of its own "
                                 "(the exchange template and exchange files name none)");
    if (itsInstitute != institute)
        throw std::runtime_error("the database " + name + " is a database of institute " +
                                 std::to_string(itsInstitute) + ", not of institute " + std::to_string(institute));
    const int itsNumber = databasenumber::read(st);
    if (itsNumber == number)
        throw std::runtime_error("the database number " + std::to_string(number) + " is taken: " + name +
                                 " is database " + std::to_string(number) + " of institute " +
                                 std::to_string(institute) + "; give another --database");
    // User ids of an institute start at its number times kUserIdsPerInstitute, so with 100000
    // institute 42 begins at 4200000. The lower bound lies one below the first running number, as
    // in the search of addUser.
    const qint64 base = qint64(institute) * KelpoAdmin::kUserIdsPerInstitute;
    st.setSql(QStringLiteral("SELECT MIN(UM_0701_USERID) FROM UM_0700_USERS WHERE UM_0701_USERID BETWEEN ? AND ?"));
    st.setParam(0, base + databasenumber::firstRunning(number) - 1);
    st.setParam(1, base + databasenumber::lastRunning(number));
    st.execute();
    // MIN over no rows still gives one row, holding NULL. The fetch alone therefore says nothing;
    // the test for NULL tells whether a user was found.
    if (st.fetch() && !st.isNull(0))
        throw std::runtime_error("the database number " + std::to_string(number) + " is taken: " + name +
                                 " holds the user id " + st.text(0).trimmed().toStdString() +
                                 ", which lies in the range of that number; give another --database");
    st.close();
    // Its users would make the new one's users' measurement numbers.
    const int firstPart = databasenumber::firstUserPart(number), lastPart = databasenumber::lastUserPart(number);
    // Ids outside the range tested before can still clash here. Database 1 hands out the parts 10
    // to 19, so a user 4200014 of the institute, with 4200014 mod 100 = 14, blocks that number
    // wherever the rest of the id lies. The CAST gives the parameter a type, which the server
    // needs inside MOD.
    st.setSql(QStringLiteral("SELECT MIN(UM_0701_USERID) FROM UM_0700_USERS WHERE UM_0702_INSTITUTEID = ? "
                             "AND MOD(UM_0701_USERID, CAST(? AS INTEGER)) BETWEEN ? AND ?"));
    st.setParam(0, institute);
    st.setParam(1, KelpoAdmin::kUserParts);
    st.setParam(2, firstPart);
    st.setParam(3, lastPart);
    st.execute();
    if (st.fetch() && !st.isNull(0))
        throw std::runtime_error("the database number " + std::to_string(number) + " is taken: " + name +
                                 " holds the user id " + st.text(0).trimmed().toStdString() + " of institute " +
                                 std::to_string(institute) +
                                 ", whose last two digits (the user's part of new measurement numbers) are among "
                                 "those of that number (" +
                                 QStringLiteral("%1 to %2")
                                     .arg(firstPart, 2, 10, QLatin1Char('0'))
                                     .arg(lastPart, 2, 10, QLatin1Char('0'))
                                     .toStdString() +
                                 "); give another --database");
    st.close();
    tr.commit();
}

// A main database (not the exchange template) stores its number.
struct MainDatabase {
    // The default value stands for the exchange template: createFrom then leaves out the main-only
    // scripts and stores no number.
    bool main = false;
    int number = 0;
};

// Makes one database file: refuses bad targets, clears leftovers, builds under the temporary name,
// renames. The final name appears only after every script and the last signal check have
// succeeded; on any exception during the build the temporary file is dropped and the error goes on
// to the caller. An institute of 0 keeps the one the scripts set up.
void createFrom(const QString& file, bool seed, MainDatabase made, int institute = 0,
                const QString& instituteName = QString())
{
    // Comes first, because everything after it treats the name as a local path.
    if (KelpoAdmin::namesServerDatabase(file))
        throw std::runtime_error(
            file.toStdString() + " names a database on a server; kelpo-admin creates a local file only: create it "
            "here (kelpo-admin create /tmp/kelpo.fdb), copy it into the server's database folder and give it to the "
            "server's user (chown firebird:firebird kelpo.fdb), as the README's server mode says");
    // exists() follows a link and says no for one that points nowhere, hence the separate test for
    // a link.
    const QFileInfo target(file);
    if (target.exists() || target.isSymLink())
        throw std::runtime_error("file exists already: " + file.toStdString());
    const QString folder = target.absolutePath();
    if (const QString why = notAFileReason(file); !why.isEmpty())
        throw std::runtime_error("the database " + file.toStdString() + " " + why.toStdString() + ".");
    // Folders are the administrator's to make, with the owner and rights they need.
    if (!QFileInfo(folder).isDir())
        throw std::runtime_error("there is no folder " + folder.toStdString() + "; create it first");
    removeStaleTemporaries(folder, target.fileName());
    // The temporary file lies in the target's own folder, because neither a rename nor a hard link
    // can cross file systems. The process id keeps two creates running at once apart.
    const QString temp = folder + QLatin1Char('/') + target.fileName() + kCreating + QString::number(::getpid());

    fb::Attachment att;
    try {
        throwIfTerminated();
        att.create(paramsFor(temp));
        // The database holds confidential series: its owner's alone.
        if (::chmod(QFile::encodeName(temp).constData(), S_IRUSR | S_IWUSR) != 0)
            throw std::runtime_error("cannot make " + temp.toStdString() + " private: " + std::strerror(errno));
        // The order of the steps is fixed: tables first, then the tables of main databases, then
        // the seed rows that fill them, and last the institute and number that replace or complete
        // what the scripts wrote. A signal is looked for before each statement.
        for (const QString& s : KelpoAdmin::schemaScripts())
            applyStatements(att, readResource(s), true);
        if (made.main)
            for (const QString& s : KelpoAdmin::mainOnlyScripts())
                applyStatements(att, readResource(s), true);
        if (seed)
            for (const QString& s : KelpoAdmin::demoSeedScripts())
                applyStatements(att, readResource(s), true);
        // Reads the old institute from ZRINFO and moves the seeded rows, so it has to follow all
        // scripts.
        if (institute > 0)
            setLocalInstitute(att, institute, instituteName);
        if (made.main)
            databasenumber::store(att, made.number);
        // The attachment must be closed before the file changes its name under the server. The
        // signal check after it is the last possible one: once renamed, the database exists and
        // the message would be wrong.
        att.disconnect();
        throwIfTerminated();
        renameNoReplace(temp, target.absoluteFilePath());
    } catch (...) {
        // Leave no half-made database behind.
        if (att.connected()) {
            // A failure of the drop is swallowed so that the administrator sees the error that
            // stopped the create, not one from cleaning up. The removal after it covers a file the
            // drop left and the case where the attachment was already closed.
            try {
                att.drop();
            } catch (...) {
            }
        }
        QFile::remove(temp);
        throw;
    }
    syncFolder(folder);
}

} // namespace

bool KelpoAdmin::namesServerDatabase(const QString& name)
{
    // "host:path", "host/port:path", a protocol prefix or a Windows share.
    static const QRegularExpression server(
        QStringLiteral("^(?:(?:inet[46]?|wnet|xnet)://|\\\\\\\\|[^/:\\\\]+(?:/[^/:]+)?:)"),
        QRegularExpression::CaseInsensitiveOption);
    return server.match(name).hasMatch();
}

// The name sort is the order of execution, so a script's name decides what it can build on. Names
// starting with 8 or 9 are left to mainOnlyScripts and demoSeedScripts; one of them listed here
// would run for the exchange template too.
QStringList KelpoAdmin::schemaScripts()
{
    QStringList names = QDir(QStringLiteral(":/schema")).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    QStringList out;
    for (const QString& n : names)
        if (!n.startsWith(QLatin1String("9")) && !n.startsWith(QLatin1String("8")))
            out << QStringLiteral(":/schema/") + n;
    return out;
}

QStringList KelpoAdmin::mainOnlyScripts()
{
    // Scripts starting with "8": tables no exchange file holds.
    QStringList names = QDir(QStringLiteral(":/schema")).entryList({QStringLiteral("8*.sql")}, QDir::Files, QDir::Name);
    QStringList out;
    for (const QString& n : names)
        out << QStringLiteral(":/schema/") + n;
    return out;
}

QStringList KelpoAdmin::demoSeedScripts()
{
    // Seed files start with "9" and apply in name order after the schema.
    QStringList names = QDir(QStringLiteral(":/schema")).entryList({QStringLiteral("9*.sql")}, QDir::Files, QDir::Name);
    QStringList out;
    for (const QString& n : names)
        out << QStringLiteral(":/schema/") + n;
    return out;
}

// Each statement runs on its own, and the first failure ends the script with an exception; the
// ones before it are not undone here.
void KelpoAdmin::applyScript(fb::Attachment& att, const QString& script)
{
    applyStatements(att, script, false);
}

// Institute 1005 in year 24 would begin its numbers with 24 x 1000 + 1005 = 25005, the same as
// institute 5 in year 25 with 25 x 1000 + 5. The limit keeps the institute from spilling into the
// year.
void KelpoAdmin::checkInstituteId(int id)
{
    if (id <= 0)
        throw std::runtime_error("the institute id must be a positive number");
    // A measurement number begins with (year mod 100) * 1000 + institute.
    if (id >= kInstituteIdLimit)
        throw std::runtime_error(
            "the institute id must be below " + std::to_string(kInstituteIdLimit) +
            ": a measurement number begins with (year mod 100) x 1000 + institute, so institute " +
            std::to_string(id) + " would make the numbers that institute " +
            std::to_string(id % kInstituteIdLimit) + " makes " +
            std::to_string(id / kInstituteIdLimit) + " year(s) later");
}

// Blanks are cut for the test alone; callers store the name as it was given, with any blanks
// around it.
void KelpoAdmin::checkInstitute(int id, const QString& name)
{
    checkInstituteId(id);
    if (name.trimmed().isEmpty())
        throw std::runtime_error("the institute name must not be empty");
}

// Passes no institute, so the one set up by the scripts stays, and the database gets the number 0.
void KelpoAdmin::createMainDatabase(const QString& file, bool withDemoSeed)
{
    createFrom(file, withDemoSeed, {true, 0});
}

// All checks run before createFrom touches the disk, so a refused number leaves no file behind.
// The seed is applied in every case, because setLocalInstitute then hands its master rows to the
// new institute.
void KelpoAdmin::createMainDatabase(const QString& file, int institute, const QString& instituteName, int database,
                                    const QStringList& otherDatabases)
{
    checkInstitute(institute, instituteName);
    databasenumber::check(database);
    for (const QString& other : otherDatabases)
        checkNumberIsFree(other, institute, database);
    createFrom(file, true, {true, database}, institute, instituteName);
}

// Without seed and with the default MainDatabase, the file receives the common schema alone.
void KelpoAdmin::createExchangeTemplate(const QString& file)
{
    createFrom(file, false, {});
}

void KelpoAdmin::addInstitute(const QString& file, int id, const QString& name)
{
    checkInstitute(id, name);
    fb::Attachment att;
    attachToMain(att, file);
    fb::Transaction tr(att);
    tr.start();
    fb::Statement st(tr);
    // Asked beforehand so that the refusal can name the institute that holds the id. An exception
    // here leaves before anything is inserted.
    st.setSql(QStringLiteral("SELECT UM_0502_INSTITUTE FROM UM_0500_INSTITUTE WHERE UM_0501_IID = :ID"));
    st.setParam(QStringLiteral("ID"), id);
    st.execute();
    if (st.fetch())
        throw std::runtime_error("an institute " + std::to_string(id) + " exists already (" +
                                 st.text(0).toStdString() + ")");
    st.setSql(QStringLiteral("INSERT INTO UM_0500_INSTITUTE (UM_0501_IID, UM_0502_INSTITUTE) VALUES (:ID, :NAME)"));
    st.setParam(QStringLiteral("ID"), id);
    st.setParam(QStringLiteral("NAME"), name);
    st.execute();
    tr.commit();
}

namespace {

// The first character that makes a name or password unusable, as a message.
std::string refusedCharacter(const QString& text, const char* what)
{
    // Decoders put U+FFFD in place of bytes they cannot read, so its presence is taken as a sign
    // of damaged input, even if it was typed. An empty result of this function means the text is
    // usable.
    if (!text.isValidUtf16() || text.contains(QChar::ReplacementCharacter))
        return std::string(what) + " is not valid UTF-8";
    // A loop of its own ahead of the next one: line feed, carriage return and U+0085 are control
    // characters too and would otherwise be reported by code. U+2028 and U+2029 are not, and the
    // second loop would let them pass.
    for (const QChar c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator || c == QChar(0x85))
            return std::string(what) + " holds a line break";
    }
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control) {
            // A tab gives "U+0009". A QChar has at most four hex digits, so the text needs seven
            // bytes with its end mark and fits the buffer.
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", unsigned(c.unicode()));
            return std::string(what) + " holds a control character (" + code + ")";
        }
    }
    return {};
}

} // namespace

void KelpoAdmin::validateUserName(const QString& name)
{
    const std::string bad = refusedCharacter(name, "the user name");
    if (!bad.empty())
        throw std::runtime_error(bad);
    if (name.trimmed().isEmpty())
        throw std::runtime_error("the user name must not be empty");
    // Counts UTF-16 units of the name as typed, including blanks around it that addUser later cuts
    // off.
    if (name.size() > kMaxUserNameLength)
        throw std::runtime_error("the user name is longer than " + std::to_string(kMaxUserNameLength)
                                 + " characters");
}

// Nothing is trimmed: blanks belong to the password, and one of blanks alone is accepted. The
// length is that of the UTF-8 form, in which "ä" counts as two bytes.
void KelpoAdmin::validatePassword(const QString& password)
{
    const std::string bad = refusedCharacter(password, "the password");
    if (!bad.empty())
        throw std::runtime_error(bad);
    if (password.isEmpty())
        throw std::runtime_error("the password must not be empty");
    if (password.toUtf8().size() > kMaxPasswordBytes)
        throw std::runtime_error("the password is longer than " + std::to_string(kMaxPasswordBytes) + " bytes");
}

QString KelpoAdmin::decodeUtf8(const QByteArray& bytes, const char* what)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoding happens when the result is turned into a QString here, so hasError() has an
    // answer only after this line. QString::fromUtf8 would replace bad bytes without a word.
    const QString text = utf8(bytes);
    if (utf8.hasError())
        throw std::runtime_error(std::string(what) + " is not valid UTF-8");
    return text;
}

// Checks everything first, then picks the id, stores the user, clears old roles and grants the new
// ones, and returns the id. The id joins three rules: a running number in the range of this
// database, larger than those already used there, and ending in two digits that no user of the
// institute has.
int KelpoAdmin::addUser(const QString& file, int institute, const QString& typedName, const QString& password,
                        const QStringList& roles)
{
    validateUserName(typedName);
    // Blanks around a name are no part of it: the start window would list a look-alike.
    const QString name = typedName.trimmed();
    validatePassword(password);
    fb::Attachment att;
    attachToMain(att, file);
    // Called on the attachment before this method opens its own transaction, ahead of the name
    // check that goes by the same rule.
    usernamekey::ensureKey(att);
    fb::Transaction tr(att);
    tr.start();
    fb::Statement st(tr);

    checkInstituteId(institute);
    st.setSql(QStringLiteral("SELECT COUNT(*) FROM UM_0500_INSTITUTE WHERE UM_0501_IID = :ID"));
    st.setParam(QStringLiteral("ID"), institute);
    st.execute();
    st.fetch();
    if (st.value(0).toInt() == 0)
        throw std::runtime_error("no institute " + std::to_string(institute));

    usernamekey::checkNameIsFree(st, name);

    // Roles are compared exactly, including case, and one unknown role refuses the whole call
    // before any row is written.
    QStringList validRoles;
    st.setSql(QStringLiteral("SELECT DISTINCT ROLENAME FROM ROLES ORDER BY ROLENAME"));
    st.execute();
    while (st.fetch())
        validRoles << st.text(0);
    for (const QString& role : roles)
        if (!validRoles.contains(role))
            throw std::runtime_error("no role " + role.toStdString() + "; the roles are: " +
                                     validRoles.join(QStringLiteral(", ")).toStdString());

    // Product ids are made from user ids and travel between sites: a user id
    // is the institute times 100000 plus a running number in the range of
    // this database's number (another database of the institute has
    // another), continuing after every user the database holds in that
    // range.
    const int database = databasenumber::read(st);
    const int first = databasenumber::firstRunning(database), last = databasenumber::lastRunning(database);
    // Covers the users of every institute, since MOD drops the institute part: with 4200012 and
    // 700015 in the range, the highest running number is 15 and the search starts at 16. An id at
    // the lower bound, first - 1, leads to first, which is the start anyway.
    st.setSql(QStringLiteral("SELECT MAX(MOD(UM_0701_USERID, CAST(:N AS INTEGER))) FROM UM_0700_USERS "
                             "WHERE MOD(UM_0701_USERID, CAST(:N AS INTEGER)) BETWEEN :FIRST AND :LAST"));
    st.setParam(QStringLiteral("N"), kUserIdsPerInstitute);
    st.setParam(QStringLiteral("FIRST"), first - 1);
    st.setParam(QStringLiteral("LAST"), last);
    st.execute();
    qint64 running = first;
    if (st.fetch() && !st.isNull(0))
        running = std::max<qint64>(running, st.value(0).toLongLong() + 1);
    st.close();
    // The last two digits of a user id are the user's part of new
    // measurement numbers: two users of one institute never share them, and
    // this database hands out only the parts of its number, which no other
    // database of the institute hands out.
    QSet<int> taken;
    // Goes by the institute column and not by the range, so a user whose id came from another
    // database counts with its last two digits as well.
    st.setSql(QStringLiteral("SELECT MOD(UM_0701_USERID, CAST(:P AS INTEGER)) FROM UM_0700_USERS "
                             "WHERE UM_0702_INSTITUTEID = :INST"));
    st.setParam(QStringLiteral("P"), kUserParts);
    st.setParam(QStringLiteral("INST"), institute);
    st.execute();
    while (st.fetch())
        taken.insert(st.value(0).toInt());
    const int firstPart = databasenumber::firstUserPart(database), lastPart = databasenumber::lastUserPart(database);
    auto twoDigits = [](int part) { return QStringLiteral("%1").arg(part, 2, 10, QLatin1Char('0')).toStdString(); };
    // This test must precede the search for a free number below: with every part of this database
    // taken, that loop would find no end.
    bool partLeft = false;
    for (int part = firstPart; part <= lastPart; ++part)
        partLeft = partLeft || !taken.contains(part);
    if (!partLeft)
        throw std::runtime_error("database " + std::to_string(database) + " of institute " +
                                 std::to_string(institute) +
                                 " has no user part left: the last two digits of a user id are the user's part of "
                                 "new measurement numbers, each database of an institute hands out parts of its own "
                                 "(database 0: 01 to 09, database n: n0 to n9), and users of institute " +
                                 std::to_string(institute) + " here hold " + twoDigits(firstPart) + " to " +
                                 twoDigits(lastPart) + " already");
    // With parts 10 to 19 for this database and 10 to 12 taken, a running number ending in 20
    // moves on to the next one ending in 13. Numbers passed over are left unused.
    auto free = [&](qint64 r) {
        const int part = int(r % kUserParts);
        return databasenumber::holdsUserPart(database, part) && !taken.contains(part);
    };
    while (!free(running))
        ++running;
    const qint64 wide = qint64(institute) * kUserIdsPerInstitute + running;
    // The search does not look at the upper end of the range, and stepping over taken parts can
    // carry it past last, so the bounds are tested afterwards.
    if (running > last || wide > std::numeric_limits<qint32>::max())
        throw std::runtime_error("institute " + std::to_string(institute) + " has no user id left in database " +
                                 std::to_string(database) + ": a user id is the institute times " +
                                 std::to_string(kUserIdsPerInstitute) + " plus a running number from " +
                                 std::to_string(first) + " to " + std::to_string(last) +
                                 ", after every user the database holds in that range, and must stay below "
                                 "2147483648");
    const int id = int(wide);

    // The check value is made from the raw salt bytes, while the column holds them as Base64;
    // whoever checks a password must decode the column first.
    const QByteArray salt = randomSalt();
    st.setSql(QStringLiteral(
        "INSERT INTO UM_0700_USERS (UM_0701_USERID, UM_0702_INSTITUTEID, UM_0711_USERNAME, UM_0712_UPPERUSERNAME, "
        "UM_0720_USERPASSWORD, UM_0721_PASSWORDSALT) VALUES (:ID, :INST, :NAME, :UPPER, :PW, :SALT)"));
    st.setParam(QStringLiteral("ID"), id);
    st.setParam(QStringLiteral("INST"), institute);
    st.setParam(QStringLiteral("NAME"), name);
    st.setParam(QStringLiteral("UPPER"), name.toUpper());
    st.setParam(QStringLiteral("PW"), passwordCheckValue(salt, password));
    st.setParam(QStringLiteral("SALT"), QString::fromLatin1(salt.toBase64()));
    st.execute();

    // Roles go by user name, which is this user's alone; rows that a removed
    // user of this name (by the name rule) left behind are not the new one's.
    QStringList leftOver;
    // The names are gathered first and deleted afterwards, because the one statement object cannot
    // fetch and run the DELETE at the same time. Names are compared by their common form, but each
    // row is deleted by its stored spelling.
    st.setSql(QStringLiteral("SELECT DISTINCT USERNAME FROM USERSINROLES"));
    st.execute();
    while (st.fetch())
        if (usernamekey::sameNameForm(st.text(0)) == usernamekey::sameNameForm(name))
            leftOver << st.text(0);
    st.setSql(QStringLiteral("DELETE FROM USERSINROLES WHERE USERNAME = :U"));
    for (const QString& old : leftOver) {
        st.setParam(QStringLiteral("U"), old);
        st.execute();
    }
    // A role given twice matches the row just written and adds no second one.
    st.setSql(QStringLiteral("UPDATE OR INSERT INTO USERSINROLES (USERNAME, ROLENAME) VALUES (:U, :R) "
                             "MATCHING (USERNAME, ROLENAME)"));
    for (const QString& role : roles) {
        st.setParam(QStringLiteral("U"), name);
        st.setParam(QStringLiteral("R"), role);
        st.execute();
    }
    // User, removed leftovers and roles take effect together; an error before this point leaves
    // none of them committed.
    tr.commit();
    return id;
}

void KelpoAdmin::setPassword(const QString& file, const QString& name, const QString& password, int institute)
{
    validatePassword(password);
    fb::Attachment att;
    attachToMain(att, file);
    fb::Transaction tr(att);
    tr.start();
    fb::Statement st(tr);
    // The same rule as add-user: blanks and case make no other name. A
    // namesake of another institute is a user of its own: never both at once.
    const std::vector<usernamekey::StoredUser> users = usernamekey::usersNamed(st, name, institute);
    if (users.empty())
        throw std::runtime_error("no user " + name.trimmed().toStdString() +
                                 (institute != 0 ? " in institute " + std::to_string(institute) : std::string()));
    // Two causes look alike here and need different advice. Users in several institutes can be
    // told apart by naming one; namesakes within one institute cannot, so one of them has to be
    // renamed.
    if (users.size() > 1) {
        QStringList institutes;
        for (const usernamekey::StoredUser& u : users)
            if (!institutes.contains(QString::number(u.institute)))
                institutes << QString::number(u.institute);
        if (institutes.size() == 1)
            throw std::runtime_error("users named like " + name.trimmed().toStdString() + " exist in institute " +
                                     institutes.front().toStdString() +
                                     " (names differing only in blanks or case); rename all but one first");
        throw std::runtime_error("users named " + name.trimmed().toStdString() + " exist in the institutes " +
                                 institutes.join(QStringLiteral(", ")).toStdString() + "; name one with --institute");
    }
    // Each change makes a fresh salt, so the same password set twice gives different stored
    // values. The row is found by the id and not by the name, so exactly the user chosen above is
    // changed.
    const QByteArray salt = randomSalt();
    st.setSql(QStringLiteral("UPDATE UM_0700_USERS SET UM_0720_USERPASSWORD = :PW, UM_0721_PASSWORDSALT = :SALT "
                             "WHERE UM_0701_USERID = :ID"));
    st.setParam(QStringLiteral("PW"), passwordCheckValue(salt, password));
    st.setParam(QStringLiteral("SALT"), QString::fromLatin1(salt.toBase64()));
    st.setParam(QStringLiteral("ID"), users.front().id);
    st.execute();
    tr.commit();
}

// Tables may have been added even when there is nothing to rebuild or the rebuild fails, so
// addedText leads each outcome, the errors included.
QString KelpoAdmin::repair(const QString& file)
{
    fb::Attachment att;
    const QStringList added = attachToMain(att, file);
    const QString addedText =
        added.isEmpty() ? QString()
                        : QStringLiteral("added the table %1, which the database lacked; ")
                              .arg(added.join(QStringLiteral(", ")));
    const BulkWriteMark::Report report = BulkWriteMark::repair(att, false);
    if (report.waiting.isEmpty())
        return addedText +
               QStringLiteral("nothing waits for a repair: no interrupted write of this database is marked in %1")
                   .arg(BulkWriteMark::folder());
    if (report.repaired.isEmpty() && !report.reason.isEmpty())
        throw std::runtime_error((addedText + report.reason).toStdString());
    // A single failure turns the whole call into an error, even if other indexes were rebuilt; the
    // success text is reached only without failures.
    if (!report.failures.isEmpty())
        throw std::runtime_error((addedText + report.failures.join(QLatin1Char(' '))).toStdString());
    return addedText + QStringLiteral("rebuilt the indexes of %1").arg(report.repaired.join(QStringLiteral(", ")));
}

} // namespace kelpo
