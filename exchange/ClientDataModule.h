#pragma once
// The exchange program's database module: the main database (IBOriginal)
// and the working copy of the exchange file (IBDatenaustausch), each with the
// transaction and statements of its reads. The writes of a series run in a
// write scope of their own (see TAustausch).
#include "platform/FbStatement.h"

#include <QString>
#include <QStringList>

class TClientDataModule {
public:
    TClientDataModule();
    ~TClientDataModule();
    TClientDataModule(const TClientDataModule&) = delete;
    TClientDataModule& operator=(const TClientDataModule&) = delete;

    // Administrator login of the installation; UTF8 for the main database,
    // WIN1252 and dialect 3 for every opening of the exchange file.
    void connectOriginal(const QString& databaseName);
    // An exchange file is data only: it is attached with its database
    // triggers off and refused (exchange::ForeignFileError, detached) when
    // it holds code that the empty exchange template does not hold.
    void connectExchange(const QString& file, const QString& templateFile);
    // End the open reads first: Firebird detaches no attachment with an
    // active transaction.
    void disconnectOriginal();
    void disconnectExchange();

    // Commit the statement's transaction when active, start it, set the text.
    static void begin(fb::Statement& st, const QString& sql);
    static void rollbackQuietly(fb::Transaction& tr) noexcept;

    fb::Attachment IBOriginal;
    fb::Attachment IBDatenaustausch;

    fb::Transaction IBTransaction1;            // texts, code list, look-ups, series list
    fb::Transaction IBTransaction1_Austausch;  // probe, series list, existence test

    fb::Statement IBSQL1_Original;
    fb::Statement IBQuery1;
    fb::Statement IBSQL1_Austausch;
    fb::Statement IBQuery_Austausch;

private:
    const QStringList& templateCode(const QString& templateFile);

    QString templateFile_;
    QStringList templateCode_;
};

extern TClientDataModule* ClientDataModule;
