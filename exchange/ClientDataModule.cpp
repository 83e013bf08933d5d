#include "exchange/ClientDataModule.h"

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
}

TClientDataModule::~TClientDataModule()
{
    disconnectExchange();
    disconnectOriginal();
}

void TClientDataModule::connectOriginal(const QString& databaseName)
{
    disconnectOriginal();
    IBOriginal.attach(loginFor(databaseName, QStringLiteral("UTF8")));
}

void TClientDataModule::connectExchange(const QString& file)
{
    disconnectExchange();
    IBDatenaustausch.attach(loginFor(file, QStringLiteral("WIN1252")));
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
    fb::Transaction& tr = st.transaction();
    if (tr.active())
        tr.commit();
    tr.start();
    st.setSql(sql);
}

void TClientDataModule::rollbackQuietly(fb::Transaction& tr) noexcept
{
    try {
        tr.rollback();
    } catch (...) {
    }
}
