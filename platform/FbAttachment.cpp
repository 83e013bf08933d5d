/*
 * Manages one Firebird attachment through the client library's C interface: attaching, creating,
 * detaching, dropping, and converting text to and from the connection's character set. Failures
 * arrive as status vectors and are turned into Error objects. A broken link only marks the
 * attachment as lost; the dead handle stays until the next connect or disconnect clears it away.
 * Before a handle is given up, the statements kept on it are dropped, and on closing, the open
 * transactions are ended too.
 */
#include "platform/FbInternal.h"
#include "platform/FbStatement.h"
#include "platform/FbStatementImpl.h"
#include "platform/FbTransaction.h"
#include "platform/NamedFile.h"

#include <QStringList>
#include <array>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace fb {

namespace {

// The kind of failure from every engine code of the status vector.
Error::Kind kindOf(const ISC_STATUS* status)
{
    // The flags are collected over the whole vector, because the telling code may stand behind a
    // more general one.
    bool unreachable = false, lost = false, login = false;
    for (const ISC_STATUS* p = status; *p != isc_arg_end;) {
        const ISC_STATUS type = *p++;
        if (type == isc_arg_cstring) {
            // A counted string takes two slots, length and pointer, where the other types take
            // one. Skipping only one would shift every later pair and read a pointer as a type.
            p += 2;
            continue;
        }
        const ISC_STATUS code = *p++;
        if (type != isc_arg_gds)
            continue;
        switch (code) {
        case isc_net_connect_err:
        case isc_net_connect_listen_err:
        case isc_net_lookup_err:
        case isc_net_event_connect_timeout:
            unreachable = true;
            break;
        case isc_network_error:
        case isc_net_read_err:
        case isc_net_write_err:
        case isc_lost_db_connection:
        case isc_conn_lost:
        case isc_att_shutdown:
        case isc_net_server_shutdown:
            lost = true;
            break;
        case isc_login:
            login = true;
            break;
        default:
            break;
        }
    }
    // The order matters when several codes come together: isc_network_error followed by
    // isc_net_connect_err sets both flags and counts as Unreachable, not as LinkLost.
    if (unreachable)
        return Error::Kind::Unreachable;
    if (lost)
        return Error::Kind::LinkLost;
    return login ? Error::Kind::LoginRefused : Error::Kind::Other;
}

Error errorOf(const ISC_STATUS* status)
{
    QStringList parts;
    char buf[1024];
    // fb_interpret moves this pointer on with each message, so a copy is used and `status` still
    // points to the start for the calls below.
    const ISC_STATUS* p = status;
    while (fb_interpret(buf, sizeof buf, &p) > 0)
        parts << QString::fromUtf8(buf);
    const int sqlcode = isc_sqlcode(status);
    const long gds = status[1];
    return Error(parts.join(QLatin1Char('\n')), sqlcode, gds, kindOf(status));
}

} // namespace

void raise(const ISC_STATUS* status)
{
    throw errorOf(status);
}

void check(const ISC_STATUS* status)
{
    // A vector starting with 1 and a nonzero code is an error; 1 followed by 0 means success.
    if (status[0] == 1 && status[1] != 0)
        raise(status);
}

// Unlike the plain form, this names the database in the error and marks the attachment as lost
// when the link broke. The handle itself is kept, so connected() stays true until dropDeadHandle()
// runs.
void raise(const ISC_STATUS* status, Attachment& att)
{
    Error e = errorOf(status);
    e.setDatabase(att.params().database);
    // Every later call on the dead handle would fail the same way: the next
    // transaction start attaches anew.
    if (e.kind() == Error::Kind::LinkLost && att.connected())
        att.impl()->lost = true;
    throw e;
}

void check(const ISC_STATUS* status, Attachment& att)
{
    if (status[0] == 1 && status[1] != 0)
        raise(status, att);
}

namespace {

// 0x80..0x9F of windows-1252; 0 marks the five unassigned positions.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

short charsetId(const QString& name)
{
    if (name.compare(QLatin1String("UTF8"), Qt::CaseInsensitive) == 0)
        return 4;
    if (name.compare(QLatin1String("WIN1252"), Qt::CaseInsensitive) == 0)
        return 53;
    // Any other name yields 0, and encode() and decode() then treat the text as UTF-8.
    return 0;
}

// An item is tag, length, bytes: "abc" is stored as the tag, 3 and the three letters. The length
// is a single byte, so a value must not exceed 255 bytes.
void addDpbString(QByteArray& dpb, char tag, const QByteArray& v)
{
    dpb.append(tag);
    dpb.append(char(v.size()));
    dpb.append(v);
}

// The client library would cut a login at 255 bytes (its length byte) and a
// name at a NUL: such a login or name is refused rather than silently cut.
void checkParams(const ConnectParams& p)
{
    const struct {
        const QString& value;
        const char* what;
    } texts[] = {{p.database, "database name"}, {p.user, "user name"}, {p.password, "password"}};
    for (const auto& t : texts) {
        if (t.value.contains(QChar(0)))
            throw Error(QStringLiteral("The %1 holds a NUL character.").arg(QLatin1String(t.what)));
    }
    // Counted in UTF-8 bytes, not characters: 128 letters "ä" make 256 bytes and are refused.
    if (p.user.toUtf8().size() > 255 || p.password.toUtf8().size() > 255)
        throw Error(QStringLiteral("The user name or password of the connection is longer than 255 bytes."));
    // A file on this computer is looked at as the system resolves it before
    // the client library expands the name (which it does without end through
    // a loop of links); "host:path" names a server's file, not ours.
    const qsizetype colon = p.database.indexOf(QLatin1Char(':'));
    // A colon behind a slash is part of a path: "/data/a:b.fdb" has its slash at 0 and its colon
    // at 7 and is checked as a local file, while in "host:/data/x.fdb" the colon at 4 comes before
    // the slash at 5.
    const qsizetype slash = p.database.indexOf(QLatin1Char('/'));
    if (colon < 0 || (slash >= 0 && slash < colon)) {
        if (const QString why = kelpo::notAFileReason(p.database); !why.isEmpty())
            throw Error(QStringLiteral("The database %1 %2.").arg(p.database, why));
    }
}

// The embedded engine keeps its lock files in /tmp/firebird. Where another
// user owns that folder (a Firebird server, another login), nobody else can
// open a database there; such a user gets a lock folder of their own.
void chooseLockFolder()
{
    // The environment belongs to the whole process, so the choice is made once, before the first
    // attach or create.
    static std::once_flag once;
    std::call_once(once, [] {
        if (qEnvironmentVariableIsSet("FIREBIRD_LOCK"))
            return;
        const char* shared = "/tmp/firebird";
        // A folder that does not exist yet, or one this user can fully use, leaves the default in
        // force.
        if (::access(shared, F_OK) != 0 || ::access(shared, R_OK | W_OK | X_OK) == 0)
            return;
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        const QByteArray own = (runtime.isEmpty() ? QStringLiteral("/tmp/firebird-%1").arg(::getuid())
                                                  : runtime + QStringLiteral("/firebird"))
                                   .toLocal8Bit();
        ::mkdir(own.constData(), 0700);
        // The result of mkdir is not needed, since the folder may exist from an earlier run. lstat
        // does not follow links, so a symbolic link fails the directory test.
        struct stat st {};
        // Only a folder of our own, never one another user placed there.
        if (::lstat(own.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid())
            qputenv("FIREBIRD_LOCK", own);
    });
}

} // namespace

Attachment::Attachment() : d_(std::make_unique<Impl>()) {}

Attachment::~Attachment()
{
    // disconnect() can throw when the detach fails, and an exception leaving a destructor would
    // end the program.
    try {
        disconnect();
    } catch (...) {
    }
}

bool Attachment::connected() const { return d_->db != 0; }

// Lost means that a handle still exists but its link is dead; after a disconnect this is false.
bool Attachment::lost() const { return d_->db != 0 && d_->lost; }

void Attachment::dropDeadHandle() noexcept
{
    if (!d_->db)
        return;
    // The server is gone: its side of the attachment went with it. The
    // detach only frees the client's handle; its error says nothing new.
    d_->dropKeptStatements();
    ISC_STATUS_ARRAY st;
    // Loops over a copy, so the list of open transactions may change while they are being ended.
    for (Transaction* t : std::vector<Transaction*>(d_->open))
        t->ended();
    isc_detach_database(st, &d_->db);
    // Cleared by hand, because a detach that fails may leave the handle set.
    d_->db = 0;
    d_->lost = false;
}

// Does nothing on a live attachment and replaces a lost one. On failure it throws and leaves no
// handle behind.
void Attachment::connect()
{
    if (lost()) {
        dropDeadHandle();
        // Wanted back: should this attach fail, the next use tries again.
        reopenOnUse_ = true;
    }
    if (connected())
        return;
    checkParams(params_);
    chooseLockFolder();
    win1252_ = params_.charset.compare(QLatin1String("WIN1252"), Qt::CaseInsensitive) == 0;
    d_->charset = charsetId(params_.charset);
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    if (!params_.user.isEmpty())
        addDpbString(dpb, isc_dpb_user_name, params_.user.toUtf8());
    if (!params_.password.isEmpty())
        addDpbString(dpb, isc_dpb_password, params_.password.toUtf8());
    if (!params_.charset.isEmpty())
        addDpbString(dpb, isc_dpb_lc_ctype, params_.charset.toLatin1());
    dpb.append(char(isc_dpb_sql_dialect));
    dpb.append(char(4));
    const qint32 dialect = params_.dialect;
    // The item is written by hand as tag, length 4 and the four bytes of the number, since
    // addDpbString() is meant for text.
    dpb.append(reinterpret_cast<const char*>(&dialect), 4);
    if (!params_.databaseTriggers) {
        dpb.append(char(isc_dpb_no_db_triggers));
        dpb.append(char(1));
        dpb.append(char(1));
    }
    if (params_.localEngineOnly)
        addDpbString(dpb, isc_dpb_config, QByteArrayLiteral("Providers=Engine12"));
    // The name travels in UTF-8 so that folders with non-ASCII names work.
    dpb.append(char(isc_dpb_utf8_filename));
    // Length zero: the presence of the tag alone switches the option on.
    dpb.append(char(0));

    const QByteArray name = params_.database.toUtf8();
    ISC_STATUS_ARRAY st;
    // The client library expects a zero handle for a new attach. The member is set only after
    // success, so a failure leaves the object unconnected.
    isc_db_handle h = 0;
    isc_attach_database(st, short(name.size()), name.constData(), &h, short(dpb.size()), dpb.constData());
    if (st[0] == 1 && st[1]) {
        Error e = errorOf(st);
        e.setDatabase(params_.database);
        throw e;
    }
    d_->db = h;
    d_->lost = false;
    // Counts each successful attach or create, so a new attachment can be told from an earlier one
    // even if the handle value is the same.
    ++d_->serial;
    reopenOnUse_ = false;
    // The callback receives this attachment and may cause another attach; the flag keeps that one
    // from starting the callback a second time.
    if (afterAttach_ && !inAfterAttach_) {
        inAfterAttach_ = true;
        afterAttach_(*this);
        inAfterAttach_ = false;
    }
}

// Closes the present attachment first, then leaves the object attached to the new database. The
// callback of connect() is not run here.
void Attachment::create(const ConnectParams& p, const QString& defaultCharset, int pageSize)
{
    disconnect();
    checkParams(p);
    chooseLockFolder();
    params_ = p;
    win1252_ = params_.charset.compare(QLatin1String("WIN1252"), Qt::CaseInsensitive) == 0;
    d_->charset = charsetId(params_.charset);
    // Doubles quotes inside the value so that it stays one SQL literal: O'Neil becomes 'O''Neil'.
    auto quote = [](QString s) { return QLatin1Char('\'') + s.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\''); };
    QString sql = QStringLiteral("CREATE DATABASE %1").arg(quote(p.database));
    if (!p.user.isEmpty())
        sql += QStringLiteral(" USER %1").arg(quote(p.user));
    if (!p.password.isEmpty())
        sql += QStringLiteral(" PASSWORD %1").arg(quote(p.password));
    sql += QStringLiteral(" PAGE_SIZE %1").arg(pageSize);
    if (!defaultCharset.isEmpty())
        sql += QStringLiteral(" DEFAULT CHARACTER SET %1").arg(defaultCharset);
    const QByteArray text = sql.toUtf8();
    ISC_STATUS_ARRAY st;
    // Both handles start at zero because no database exists to attach to; the statement itself
    // fills in the database handle.
    isc_db_handle h = 0;
    isc_tr_handle tr = 0;
    isc_dsql_execute_immediate(st, &h, &tr, 0, text.constData(), ushort(params_.dialect), nullptr);
    check(st);
    d_->db = h;
    d_->lost = false;
    ++d_->serial;
}

void Attachment::disconnect()
{
    // A deliberate close withdraws the wish to reattach, so reopenIfWanted() leaves the attachment
    // closed.
    reopenOnUse_ = false;
    if (!connected())
        return;
    if (lost()) {
        dropDeadHandle();
        return;
    }
    // A close never commits work that was not finished.
    for (Transaction* t : std::vector<Transaction*>(d_->open)) {
        // A failed rollback is passed over so that the remaining transactions still get theirs.
        try {
            t->rollback();
        } catch (const Error&) {
        }
    }
    // Asked again, because one of the rollbacks may have been the first call to notice the broken
    // link.
    if (lost()) {
        dropDeadHandle();
        return;
    }
    d_->dropKeptStatements();
    ISC_STATUS_ARRAY st;
    isc_detach_database(st, &d_->db);
    if (st[0] == 1 && st[1]) {
        // A broken link still leaves us detached.
        d_->db = 0;
        raise(st);
    }
    d_->db = 0;
}

bool Attachment::ping()
{
    // Cleared before the test, so one request leads to one check.
    checkLink_ = false;
    if (!connected() || lost())
        return false;
    const char item = isc_info_attachment_id;
    char res[32] = {};
    ISC_STATUS_ARRAY st;
    isc_database_info(st, &d_->db, 1, &item, sizeof res, res);
    if (st[0] == 1 && st[1]) {
        // Called for its side effect of marking a broken link as lost; the exception is not wanted
        // here. An error of another kind also gives false but leaves the attachment unmarked.
        try {
            raise(st, *this);
        } catch (const Error&) {
        }
        return false;
    }
    return true;
}

// Returns the engine's identifier of the database file, or an empty array when not connected or
// when the reply is not of the expected form. A failed request throws.
QByteArray Attachment::fileId()
{
    if (!connected())
        return QByteArray();
    const char item = fb_info_db_file_id;
    char res[256] = {};
    ISC_STATUS_ARRAY st;
    if (isc_database_info(st, &d_->db, 1, &item, sizeof res, res))
        raise(st, *this);
    if (res[0] != item)
        return QByteArray();
    // The reply is the item byte, a length of two bytes with the low byte first, then the data.
    // Those three leading bytes leave room for at most 253 of the 256.
    const int len = int(isc_vax_integer(res + 1, 2));
    if (len <= 0 || len > int(sizeof res) - 3)
        return QByteArray();
    return QByteArray(res + 3, len);
}

void Attachment::reopenIfWanted()
{
    // Must come before the test below, since the ping is what may mark the link as lost.
    if (checkLink_)
        ping();
    // The second case covers a reattach that failed earlier: the dead handle is gone, but the wish
    // to have it back remains.
    if (lost() || (!connected() && reopenOnUse_))
        connect();
}

void Attachment::drop()
{
    if (!connected())
        return;
    d_->dropKeptStatements();
    ISC_STATUS_ARRAY st;
    isc_drop_database(st, &d_->db);
    // Throws before the handle is cleared, so after a refused drop the object still counts as
    // connected.
    check(st);
    d_->db = 0;
}

// Spares the one statement given, so a caller can clear the others and go on with its own; null
// spares none.
void Attachment::Impl::dropKeptStatements(const Statement* except)
{
    for (Statement* s : keepers)
        if (s != except)
            s->dropKept();
}

void Attachment::executeImmediate(const QString& sql)
{
    if (!connected())
        throw Error(QStringLiteral("database not connected"));
    // A kept statement can hold a table in use and so block a change to its structure.
    d_->dropKeptStatements();
    Transaction tr(*this);
    tr.start();
    // Runs after the start, as it is handed the transaction, and before the statement, so that an
    // exception from it prevents the execution.
    guardImmediateWrite(*this, sql, tr);
    const QByteArray text = encode(sql);
    ISC_STATUS_ARRAY st;
    isc_dsql_execute_immediate(st, &d_->db, static_cast<isc_tr_handle*>(tr.handlePtr()), 0, text.constData(),
                               ushort(params_.dialect), nullptr);
    check(st, *this);
    tr.commit();
}

// Characters that windows-1252 lacks become a question mark; encodable() tells beforehand whether
// that would happen.
QByteArray Attachment::encode(const QString& s) const
{
    if (!win1252_)
        return s.toUtf8();
    QByteArray out;
    out.reserve(s.size());
    for (QChar c : s) {
        const char16_t u = c.unicode();
        // These ranges have the same numbers in Unicode and windows-1252. The gap from 0x80 to
        // 0x9F goes through the table: the euro sign U+20AC stands at index 0 and becomes byte
        // 0x80.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.append(char(u));
            continue;
        }
        int code = -1;
        for (int i = 0; i < 32; ++i)
            if (kCp1252High[i] == u && u != 0)
                code = 0x80 + i;
        out.append(code >= 0 ? char(code) : '?');
    }
    return out;
}

// Applies the same ranges and table as encode() and must be changed along with it. In UTF-8 every
// text passes.
bool Attachment::encodable(const QString& s) const
{
    if (!win1252_)
        return true;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
            continue;
        bool found = false;
        for (int i = 0; i < 32 && !found; ++i)
            found = kCp1252High[i] == u && u != 0;
        if (!found)
            return false;
    }
    return true;
}

// The reverse of encode(): byte 0x80 becomes the euro sign. A byte in one of the unassigned
// positions, such as 0x81, becomes the character with the same number.
QString Attachment::decode(const char* data, int len) const
{
    if (!win1252_)
        return QString::fromUtf8(data, len);
    QString out;
    out.reserve(len);
    for (int i = 0; i < len; ++i) {
        // Plain char may be signed; without the cast, bytes from 0x80 up would be negative and
        // miss the table.
        const unsigned char b = static_cast<unsigned char>(data[i]);
        if (b >= 0x80 && b < 0xA0 && kCp1252High[b - 0x80])
            out.append(QChar(kCp1252High[b - 0x80]));
        else
            out.append(QChar(b));
    }
    return out;
}

QString engineVersion()
{
    char text[256] = {};
    isc_get_client_version(text);
    return QString::fromLatin1(text);
}

} // namespace fb
