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

    // Prepared texts each shared statement keeps besides its current one.
    static constexpr int kKeptForms = 40;

    // Commits every open transaction and closes the connection.
    void disconnect();
    // Opens the connection again with the parameters of the last set-up.
    void connect();
    bool connected() const { return IBDb1.connected(); }

private:
    fb::Transaction* all_[8];
};

// The module's single instance, created at start-up.
extern TNDM* NDM;
