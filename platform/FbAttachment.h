#pragma once
// One attachment to a Firebird database, embedded (a path) or on a server
// ("host:path"). The thin layer over the client API is the only code that
// includes ibase.h.
#include "platform/FbError.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

namespace fb {

struct ConnectParams {
    QString database;            // path or host:path
    QString user;
    QString password;
    QString charset = QStringLiteral("UTF8");   // UTF8, WIN1252, NONE
    int dialect = 3;
    // False attaches with the database's own triggers (ON CONNECT and the
    // like) switched off; needs the administrator login.
    bool databaseTriggers = true;
    // True: only this process's own engine opens the file. Otherwise a file
    // the engine cannot open is handed on to a server running here.
    bool localEngineOnly = false;
};

class Attachment {
public:
    Attachment();
    ~Attachment();
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

    // Remembers the parameters so that connect() can reuse them after a close.
    void setParams(const ConnectParams& p) { params_ = p; }
    const ConnectParams& params() const { return params_; }

    // Attaches with params(); an attachment whose link to the server broke
    // first lets go of its dead handle and attaches anew.
    void connect();
    void attach(const ConnectParams& p) { setParams(p); connect(); }
    // CREATE DATABASE with the given default character set; stays attached.
    void create(const ConnectParams& p, const QString& defaultCharset = QStringLiteral("UTF8"),
                int pageSize = 8192);
    // Rolls back what is still open on the handle (never commits) and
    // detaches; no effect when not connected.
    void disconnect();
    void drop();                              // drop the attached database
    // A handle is held (it may be dead: see lost()).
    bool connected() const;
    // The link to the server broke (the server stopped, the network went):
    // every call on the handle fails. Transactions and statements of the
    // old handle are void once the attachment connects again.
    bool lost() const;
    // Whether the next transaction start attaches again by itself after a
    // close (the owner closed it for a while and wants it back); a lost
    // link is always attached again there. connect() and disconnect() clear it.
    void setReopenOnUse(bool on) { reopenOnUse_ = on; }
    bool reopenOnUse() const { return reopenOnUse_; }
    // Asks the server whether the handle still works (one short call):
    // false when not connected or the link is lost (then marked lost).
    bool ping();
    // Run by every transaction start: attaches again when the link was lost
    // or a reopen is wanted; its failure passes on.
    void reopenIfWanted();
    // The next transaction start pings first: a server that went away and
    // came back since the last call is attached anew before the first call
    // of the action, which would fail on the dead link. A window asks for it
    // whenever the user acts.
    void checkLinkAtNextUse() { checkLink_ = true; }

    // Run after every attach of this handle (connect, a reopen on use),
    // before the owner's first statement; it must not throw.
    void setAfterAttach(std::function<void(Attachment&)> f) { afterAttach_ = std::move(f); }

    // The engine's identity of the attached file (on a local file system its
    // device and inode, as the engine's own fstat gives them); empty when the
    // engine does not tell it.
    QByteArray fileId();

    // Runs one DDL/DML statement in a transaction of its own and commits it.
    void executeImmediate(const QString& sql);

    // Text conversion between QString and the connection character set.
    QByteArray encode(const QString& s) const;
    QString decode(const char* data, int len) const;
    // Whether every character of the text exists in the connection character
    // set; encode() writes "?" for one that does not.
    bool encodable(const QString& s) const;
    // Whether text bytes of one connection mean the same on the other.
    bool sameTextForm(const Attachment& other) const { return win1252_ == other.win1252_; }

    struct Impl;
    Impl* impl() const { return d_.get(); }

private:
    void dropDeadHandle() noexcept;

    ConnectParams params_;
    std::unique_ptr<Impl> d_;
    bool win1252_ = false;
    bool reopenOnUse_ = false;
    bool checkLink_ = false;
    std::function<void(Attachment&)> afterAttach_;
    bool inAfterAttach_ = false;
    friend class Transaction;
};

// The version of the database client and its engine ("LI-V3.0.11.33703 Firebird 3.0").
QString engineVersion();

} // namespace fb
