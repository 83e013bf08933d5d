#pragma once
// The exchange program's database module: the main database (IBOriginal)
// and the working copy of the exchange file (IBDatenaustausch), each with the
// transaction and statements of its reads. The writes of a series run in a
// write scope of their own (see TAustausch).
#include "platform/FbStatement.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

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
    // it holds any definition that the program's own template lacks. When
    // given, ownFile is asked with the engine's id of the attached file
    // before anything reads it; false detaches (exchange::ReplacedFileError).
    void connectExchange(const QString& file, const std::function<bool(const QByteArray& fileId)>& ownFile = {});
    // The definitions the program puts into an exchange file (see
    // exchange::metadataObjects): those of a template made from the
    // program's own schema scripts (exchange::ReferenceTemplate, kept per
    // version). No exchange file or template on disk vouches for a
    // definition. Throws exchange::ReferenceError, or
    // kelpo::TerminationRequested when told to end meanwhile.
    static const QSet<QString>& programMetadata();
    // The attach of an exchange file itself, with its database triggers off.
    static void attachExchangeFile(fb::Attachment& att, const QString& file);
    // Why the main database refuses work for `user` of `institute` (see
    // kelpo::UserRights::refusalFor); empty when the user may exchange.
    // Throws fb::Error.
    QString userRefusal(int user, int institute);
    // End the open reads first: Firebird detaches no attachment with an
    // active transaction.
    void disconnectOriginal();
    void disconnectExchange();

    // The user acts: the action's first call on the main database checks
    // the link first and attaches anew when a server went away and came
    // back meanwhile. (The working copy is always a local file.)
    void checkLinkAtNextUse() { IBOriginal.checkLinkAtNextUse(); }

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

};

extern TClientDataModule* ClientDataModule;
