/*
 * Attaches to a Firebird database, prepares statements there and turns a described column back
 * into SQL text. RawDb owns the attachment handle; RawStmt takes that handle and a started
 * transaction and owns a statement with one descriptor area for parameters and one for result
 * columns. The areas arrive described but without buffers: the caller sets sqldata and sqlind
 * before it executes or fetches. Failed calls during construction surface as std::runtime_error
 * through Status.
 */
#pragma once
// The reference side of the exchange benchmarks: attachments, statements and
// their descriptor areas straight on the Firebird client API, without our layer.
#include "platform/AdminCredentials.h"

#include <ibase.h>

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace rawfb {

struct Status {
    ISC_STATUS_ARRAY st{};
    void check()
    {
        // An error shows as 1 followed by a nonzero code; a vector holding only warnings has 0
        // there and passes. fb_interpret moves p on by itself and returns 0 after the last
        // message.
        if (st[0] == 1 && st[1]) {
            char buf[512];
            const ISC_STATUS* p = st;
            std::string msg;
            while (fb_interpret(buf, sizeof buf, &p))
                msg += std::string(buf) + " ";
            throw std::runtime_error(msg);
        }
    }
};

struct RawDb {
    isc_db_handle db = 0;
    RawDb(const QString& path, const char* charset)
    {
        Status s;
        const QByteArray name = path.toUtf8();
        const QByteArray user = kelpo::adminUser().toUtf8();
        const QByteArray pass = kelpo::adminPassword().toUtf8();
        // After the version byte each entry is a tag, one length byte and the value, so a
        // five-byte user name takes seven bytes.
        std::string dpb(1, char(isc_dpb_version1));
        auto add = [&](char tag, const QByteArray& v) {
            dpb += tag;
            dpb += char(v.size());
            dpb.append(v.constData(), size_t(v.size()));
        };
        add(isc_dpb_user_name, user);
        if (!pass.isEmpty())
            add(isc_dpb_password, pass);
        add(isc_dpb_lc_ctype, QByteArray(charset));
        isc_attach_database(s.st, 0, name.constData(), &db, short(dpb.size()), dpb.data());
        s.check();
    }
    ~RawDb()
    {
        // A status of its own, left unread: a destructor must not throw.
        ISC_STATUS_ARRAY st;
        isc_detach_database(st, &db);
    }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;
};

inline XSQLDA* allocDa(int n)
{
    // Zeroed, so data and indicator pointers start as null. One entry is kept even for n = 0, and
    // the area is released with std::free.
    auto* da = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(std::max(n, 1))));
    da->version = SQLDA_VERSION1;
    da->sqln = short(std::max(n, 1));
    return da;
}

struct RawStmt {
    isc_stmt_handle h = 0;
    XSQLDA* in = nullptr;
    XSQLDA* out = nullptr;
    RawStmt(isc_db_handle& db, isc_tr_handle& tr, const std::string& sql)
    {
        Status s;
        isc_dsql_allocate_statement(s.st, &db, &h);
        s.check();
        out = allocDa(40);
        isc_dsql_prepare(s.st, &tr, &h, 0, sql.c_str(), 3, out);
        s.check();
        // sqld is the number needed, sqln the number there is room for. With 60 columns the first
        // area of 40 is too small, so one of 60 replaces it and is described again.
        if (out->sqld > out->sqln) {
            const int n = out->sqld;
            std::free(out);
            out = allocDa(n);
            isc_dsql_describe(s.st, &h, 1, out);
            s.check();
        }
        in = allocDa(40);
        isc_dsql_describe_bind(s.st, &h, 1, in);
        s.check();
        if (in->sqld > in->sqln) {
            const int n = in->sqld;
            std::free(in);
            in = allocDa(n);
            isc_dsql_describe_bind(s.st, &h, 1, in);
            s.check();
        }
    }
    ~RawStmt()
    {
        ISC_STATUS_ARRAY st;
        isc_dsql_free_statement(st, &h, DSQL_drop);
        std::free(in);
        std::free(out);
    }
    RawStmt(const RawStmt&) = delete;
    RawStmt& operator=(const RawStmt&) = delete;
};

inline std::string declare(const XSQLVAR& v)
{
    // The lowest bit only says that the value may be null.
    const int t = v.sqltype & ~1;
    const int cs = v.sqlsubtype & 0xFF;
    const char* csName = cs == 4 ? "UTF8" : cs == 53 ? "WIN1252" : cs == 1 ? "OCTETS" : "NONE";
    // sqllen counts bytes, and UTF8 reserves four per character: 200 bytes give VARCHAR(50).
    const int chars = v.sqllen / (cs == 4 ? 4 : 1);
    switch (t) {
    case SQL_VARYING: return "VARCHAR(" + std::to_string(std::max(chars, 1)) + ") CHARACTER SET " + csName;
    case SQL_TEXT: return "CHAR(" + std::to_string(std::max(chars, 1)) + ") CHARACTER SET " + csName;
    // The scale is stored negative, so -2 gives NUMERIC(4,2). Precisions 4, 9 and 18 keep the 16,
    // 32 and 64 bit storage of the described type.
    case SQL_SHORT: return v.sqlscale ? "NUMERIC(4," + std::to_string(-v.sqlscale) + ")" : "SMALLINT";
    case SQL_LONG: return v.sqlscale ? "NUMERIC(9," + std::to_string(-v.sqlscale) + ")" : "INTEGER";
    case SQL_INT64: return v.sqlscale ? "NUMERIC(18," + std::to_string(-v.sqlscale) + ")" : "BIGINT";
    case SQL_FLOAT: return "FLOAT";
    case SQL_DOUBLE: return "DOUBLE PRECISION";
    case SQL_TYPE_DATE: return "DATE";
    case SQL_TYPE_TIME: return "TIME";
    case SQL_TIMESTAMP: return "TIMESTAMP";
    case SQL_BOOLEAN: return "BOOLEAN";
    case SQL_BLOB: return "BLOB SUB_TYPE " + std::to_string(v.sqlsubtype);
    default: throw std::runtime_error("type without declaration");
    }
}

} // namespace rawfb
