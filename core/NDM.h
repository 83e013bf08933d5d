#pragma once
// The database module: the one connection to the main database and the
// shared statements, each bound to its own transaction.
#include "core/IBLookupQuery.h"
#include "platform/FbStatement.h"

#include <QString>

// Stand-in for the dataset handed to the text loader; never opened.
struct TIBTable {
    QString tableName;
    QString indexFieldNames;
    fb::Transaction* transaction = nullptr;
};

class TNDM {
public:
    TNDM();
    ~TNDM();

    fb::Attachment IBDb1;

    fb::Transaction IBTransactionDB{IBDb1, fb::Transaction::Mode::ReadWrite};
    fb::Transaction IBTransaction1{IBDb1, fb::Transaction::Mode::ReadOnly};
    fb::Transaction IBTransaction2{IBDb1, fb::Transaction::Mode::ReadWrite};
    fb::Transaction IBTransaction3{IBDb1, fb::Transaction::Mode::ReadOnly};
    fb::Transaction IBTransaction4{IBDb1, fb::Transaction::Mode::ReadWrite};
    fb::Transaction IBTransaction_svz{IBDb1, fb::Transaction::Mode::ReadWrite};
    fb::Transaction IBTransaction_label{IBDb1, fb::Transaction::Mode::ReadOnly};
    fb::Transaction IBTransaction_analytic{IBDb1, fb::Transaction::Mode::ReadWrite};

    fb::Statement IBSQL1{IBTransaction1};
    fb::Statement IBSQL2{IBTransaction2};
    fb::Statement IBSQL3{IBTransaction3};
    fb::Statement IBSQL4{IBTransaction4};
    fb::Statement IBSQL_svz{IBTransaction_svz};
    fb::Statement IBQry_analytic{IBTransaction_analytic};
    fb::Statement IBStoredProc1{IBTransactionDB};
    // Look-ups of the entry window (product and device choice).
    TIBLookupQuery IBLookupQuery1{IBTransaction1};
    TIBTable IBTable_label{QStringLiteral("N_FELDNAMEN"), QStringLiteral("FN_FELD;FN_LANGUAGE"), &IBTransaction_label};

    // The convention of every user of a shared statement: commit its
    // transaction if still active, start it, and set the new text.
    static void begin(fb::Statement& st, const QString& sql);
    // Commit when active (the end of a read or write).
    static void finish(fb::Statement& st);
    // Roll back when active; never throws (used on the failure road).
    static void rollbackQuietly(fb::Transaction& tr) noexcept;

    // The reads of one user action in one read-only snapshot: while one
    // lives, begin and finish on IBTransaction1 leave it running instead of
    // committing and starting it for each read; the outermost one ends it.
    class SharedRead {
    public:
        SharedRead();
        ~SharedRead();
        SharedRead(const SharedRead&) = delete;
        SharedRead& operator=(const SharedRead&) = delete;

    private:
        TNDM* ndm_;
    };

    // Prepared texts each shared statement keeps besides its current one.
    static constexpr int kKeptForms = 40;

    // Closes the connection. Work that no window finished is rolled back,
    // never committed.
    void disconnect();
    // Opens the connection with the parameters of the last set-up; a link
    // to the server that broke meanwhile is attached anew.
    void connect();
    bool connected() const { return IBDb1.connected(); }

    // For an outside program that needs the embedded database for itself:
    // closes the connection as disconnect() does; takeBack() returns it.
    void release();
    // Opens the connection again after release() (errors pass on). When it
    // fails, the next transaction start of any window tries again.
    void takeBack();
    // Whether the database can take a save now: the connection works, or a
    // lost or wanted-back connection could be opened again. False with the
    // reason in `why` otherwise.
    bool available(QString* why = nullptr);

private:
    // Whether `tr` runs the reads of a living SharedRead.
    bool sharedRead(const fb::Transaction& tr) const { return sharedReads_ > 0 && &tr == &IBTransaction1; }

    fb::Transaction* all_[8];
    int sharedReads_ = 0;
};

// The module's single instance, created at start-up.
extern TNDM* NDM;
