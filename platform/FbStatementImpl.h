#pragma once
// Private to the Firebird layer: the state of a statement, shared with the
// batch writer that binds native buffers into it.
#include "platform/FbInternal.h"
#include "platform/FbStatement.h"
#include "platform/SqlWrites.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace fb {

constexpr int kJulianOffset = 2400001;   // ISC_DATE counts days from 17.11.1858
constexpr short kCharsetOctets = 1;

// The declared form of an input parameter.
struct ParamSlot {
    short type = 0, scale = 0, subtype = 0, len = 0;
};

// A parameter value in the client's form. A number, date or time is held
// in place (`len` bytes of `fixed`), so that binding one allocates nothing;
// text is held in `bytes` without its length word; a blob's bytes are its
// content, written when the statement runs.
struct Encoded {
    short type = 0, scale = 0, subtype = 0, len = 0;
    bool null = true;
    bool blob = false;
    alignas(8) char fixed[8] = {};
    QByteArray bytes;

    bool inBytes() const { return blob || type == SQL_VARYING; }
    const char* data() const { return inBytes() ? bytes.constData() : fixed; }
    qsizetype size() const { return null ? 0 : inBytes() ? bytes.size() : len; }
};

// The rules of Statement::setParam: the QVariant kinds, NULL, an empty text
// as NULL outside text columns, blobs by content.
void encodeParam(const QVariant& value, const ParamSlot& slot, const Attachment& att, Encoded& out);
// The id of the connection character set as text parameters carry it.
short connectionCharsetId(const Attachment& att);

// The attachment's write guard for a text run without a prepared statement.
// `tr` is the transaction it runs in.
void guardImmediateWrite(const Attachment& att, const QString& sql, Transaction& tr);
// The guard's check for a statement `st` whose rows are bound in `in`, run in `tr`.
void guardBoundWrite(Statement::Impl& st, XSQLDA* in, Transaction& tr);

// Blob contents by id, read and written in the transaction tr.
QByteArray readBlob(Attachment& att, Transaction& tr, const void* blobId);
ISC_QUAD writeBlob(Attachment& att, Transaction& tr, const char* data, qsizetype size);

struct Statement::Impl {
    isc_stmt_handle stmt = 0;
    unsigned serial = 0;
    Attachment* att = nullptr;
    XSQLDA* in = nullptr;
    XSQLDA* out = nullptr;
    int type = 0;
    // Whether the attachment's write guard applies to this text; -1: not asked yet.
    signed char guarded = -1;
    // The owners of the rows the text writes into the guard's tables.
    std::vector<SqlWrites::Owner> guardOwners;
    bool cursorOpen = false;
    bool pendingRow = false;      // procedure outputs waiting for the first fetch
    bool hasRow = false;
    QStringList names;
    QString translated;

    struct InParam {
        short origType = 0, origScale = 0, origSub = 0, origLen = 0;
        short ind = -1;
        std::vector<char> buf;
        bool blob = false;
        QByteArray blobData;
    };
    std::vector<InParam> params;
    // Parameters asked for by name: the name as given and its positions.
    // Kept in the order asked, so that a row bound name by name finds each
    // at the next place.
    struct NamedParam {
        QString name;
        std::vector<int> positions;
    };
    std::vector<NamedParam> paramsByName;
    std::size_t nextParam = 0;
    const std::vector<int>& paramPositions(const QString& name);
    // Binds an encoded value to parameter i; bindFixed for a number, date
    // or time that is not NULL.
    void bind(int i, Encoded& e);
    // Binds `bytes` in character set `charset` as a text to parameter i.
    void bindText(int i, QByteArrayView bytes, short charset);
    void bindFixed(int i, const Encoded& e) { std::memcpy(readyFixed(i, e.type, e.len), e.fixed, sizeof e.fixed); }
    // Parameter i made ready for `len` bytes of the client type `type`, not
    // NULL; where the bytes go (at least 8).
    char* readyFixed(int i, short type, int len)
    {
        XSQLVAR& v = in->sqlvar[i];
        InParam& p = params[std::size_t(i)];
        if (p.blob) {
            p.blob = false;
            p.blobData.clear();
        }
        v.sqltype = short(type | 1);
        v.sqlscale = 0;
        v.sqlsubtype = 0;
        v.sqllen = short(len);
        p.ind = 0;
        if (p.buf.size() < 8)
            p.buf.resize(8);
        v.sqldata = p.buf.data();
        return p.buf.data();
    }
    // "NAME: the text has n characters; at most m are stored" for each bound
    // text longer than its parameter is described; empty when none is.
    QString tooLongTexts() const;
    std::vector<std::vector<char>> outBufs;
    std::vector<short> outInd;
    // Result columns by name as given and by case-folded name; built on
    // first use after each describe.
    mutable QHash<QString, int> columnByName;
    mutable QHash<QString, int> columnByFolded;
    mutable bool columnsIndexed = false;
    // Columns asked for by Latin-1 name: the name, its bytes to make sure,
    // the column. Kept in the order asked, so that a row read column by
    // column finds each at the next place.
    struct NamedColumn {
        const char* name;
        QByteArray bytes;
        int index;
    };
    mutable std::vector<NamedColumn> columnByLatin1;
    mutable std::size_t nextNamed = 0;

    ~Impl()
    {
        freeStmt();
        std::free(in);
        std::free(out);
    }

    void freeStmt()
    {
        if (valid()) {
            ISC_STATUS_ARRAY st;
            isc_dsql_free_statement(st, &stmt, DSQL_drop);
        }
        stmt = 0;
        cursorOpen = false;
        pendingRow = hasRow = false;
    }

    bool valid() const { return stmt && att && att->impl()->db && att->impl()->serial == serial; }

    // Parameter i NULL in its declared form, as after a prepare.
    void resetParam(int i)
    {
        XSQLVAR& v = in->sqlvar[i];
        InParam& p = params[std::size_t(i)];
        p.ind = -1;
        p.blob = false;
        p.blobData.clear();
        p.buf.assign(std::size_t(std::max<int>(p.origLen + 2, 8)), 0);
        v.sqltype = short(p.origType | 1);
        v.sqlscale = p.origScale;
        v.sqlsubtype = p.origSub;
        v.sqllen = p.origLen;
        v.sqldata = p.buf.data();
        v.sqlind = &p.ind;
    }
    // Every parameter so.
    void resetParams()
    {
        for (int i = 0; in && i < in->sqld; ++i)
            resetParam(i);
    }

    void closeCursor()
    {
        if (cursorOpen && valid()) {
            ISC_STATUS_ARRAY st;
            isc_dsql_free_statement(st, &stmt, DSQL_close);
        }
        cursorOpen = false;
        pendingRow = hasRow = false;
    }
};

} // namespace fb
