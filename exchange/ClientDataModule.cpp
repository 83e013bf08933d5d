#include "exchange/ClientDataModule.h"

#include "exchange/ExchangeFileCheck.h"
#include "exchange/ReferenceTemplate.h"
#include "core/MainSchemaUpgrade.h"
#include "core/UserRights.h"
#include "platform/AdminCredentials.h"


TClientDataModule* ClientDataModule = nullptr;

namespace {

fb::ConnectParams loginFor(const QString& database, const QString& charset)
{
    fb::ConnectParams p;
    p.database = database;
    p.user = kelpo::adminUser();
    p.password = kelpo::adminPassword();
    p.charset = charset;
    p.dialect = 3;
    return p;
}

// An exchange file is attached with its database triggers off, which the
// engine allows only to the file's owner and to its own administrator. A
// file made by another installation (another administrator's name, a
// restore) belongs to another user: the embedded engine's administrator
// needs no password on this computer and opens any such file; the
// installation's login is the way where the engine asks for one.
} // namespace

void TClientDataModule::attachExchangeFile(fb::Attachment& att, const QString& file)
{
    fb::ConnectParams p = loginFor(file, QStringLiteral("WIN1252"));
    p.databaseTriggers = false;
    // An exchange file is a file on this computer: one the engine here cannot
    // open is refused, never handed on to a server that runs here.
    p.localEngineOnly = true;
    fb::ConnectParams engineAdmin = p;
    engineAdmin.user = QStringLiteral("SYSDBA");
    engineAdmin.password.clear();
    try {
        att.attach(engineAdmin);
        return;
    } catch (const fb::Error&) {
    }
    att.attach(p);
}

namespace {

void endReads(fb::Transaction& tr, fb::Statement& a, fb::Statement& b) noexcept
{
    a.close();
    b.close();
    TClientDataModule::rollbackQuietly(tr);
}

} // namespace

TClientDataModule::TClientDataModule()
    : IBTransaction1(IBOriginal, fb::Transaction::Mode::ReadOnly),
      IBTransaction1_Austausch(IBDatenaustausch, fb::Transaction::Mode::ReadOnly),
      IBSQL1_Original(IBTransaction1),
      IBQuery1(IBTransaction1),
      IBSQL1_Austausch(IBTransaction1_Austausch),
      IBQuery_Austausch(IBTransaction1_Austausch)
{
    // The series lists look up names row by row with a few texts in turn:
    // each keeps its prepared form instead of preparing per row.
    for (fb::Statement* st : {&IBSQL1_Original, &IBQuery1, &IBSQL1_Austausch, &IBQuery_Austausch})
        st->keepPrepared(8);
    // What a killed import left is repaired, and a table an older database
    // lacks added, before anything reads them.
    IBOriginal.setAfterAttach(&kelpo::mainschema::afterAttach);
}

TClientDataModule::~TClientDataModule()
{
    disconnectExchange();
    disconnectOriginal();
}

QString TClientDataModule::userRefusal(int user, int institute)
{
    begin(IBSQL1_Original, QString());
    const QString refusal =
        kelpo::UserRights::refusalFor(IBSQL1_Original, user, institute, kelpo::UserRights::kDataExchange);
    IBTransaction1.commit();
    return refusal;
}

void TClientDataModule::connectOriginal(const QString& databaseName)
{
    disconnectOriginal();
    IBOriginal.attach(loginFor(databaseName, QStringLiteral("UTF8")));
}

void TClientDataModule::connectExchange(const QString& file,
                                        const std::function<bool(const QByteArray& fileId)>& ownFile)
{
    disconnectExchange();
    const QSet<QString>& known = programMetadata();
    // Its ON CONNECT trigger would run with the administrator's rights.
    attachExchangeFile(IBDatenaustausch, file);
    QStringList foreign;
    try {
        // A name re-pointed before the engine resolved it attached another file: nothing reads it.
        if (ownFile && !ownFile(IBDatenaustausch.fileId()))
            throw exchange::ReplacedFileError();
        foreign = exchange::foreignMetadata(IBDatenaustausch, known);
    } catch (...) {
        disconnectExchange();
        throw;
    }
    if (!foreign.isEmpty()) {
        disconnectExchange();
        throw exchange::ForeignFileError(foreign);
    }
}

const QSet<QString>& TClientDataModule::programMetadata()
{
    // Made or read once per process; a stopped making is tried again.
    static const QSet<QString> code = exchange::ReferenceTemplate::load(
        exchange::ReferenceTemplate::cacheFolder(), exchange::ReferenceTemplate::version(),
        [] { return exchange::ReferenceTemplate::make(); });
    return code;
}

void TClientDataModule::disconnectOriginal()
{
    endReads(IBTransaction1, IBSQL1_Original, IBQuery1);
    try {
        IBOriginal.disconnect();
    } catch (...) {
    }
}

void TClientDataModule::disconnectExchange()
{
    endReads(IBTransaction1_Austausch, IBSQL1_Austausch, IBQuery_Austausch);
    try {
        IBDatenaustausch.disconnect();
    } catch (...) {
    }
}

void TClientDataModule::begin(fb::Statement& st, const QString& sql)
{
    st.close();
    // After a lost link there is nothing to commit (see fb::Transaction::restart).
    st.transaction().restart();
    // The same text keeps its prepared form (a run asks the same for every series).
    if (st.sql() == sql)
        st.clearParams();
    else
        st.setSql(sql);
}

void TClientDataModule::rollbackQuietly(fb::Transaction& tr) noexcept
{
    try {
        tr.rollback();
    } catch (...) {
    }
}
