#include "core/NDM.h"

#include "core/MainSchemaUpgrade.h"
#include "core/SeriesClaim.h"

TNDM* NDM = nullptr;

TNDM::TNDM()
    : all_{&IBTransactionDB, &IBTransaction1, &IBTransaction2, &IBTransaction3, &IBTransaction4,
           &IBTransaction_svz, &IBTransaction_label, &IBTransaction_analytic}
{
    // The loads run a few dozen texts over and over on the shared
    // statements: each keeps its prepared forms for the session.
    for (fb::Statement* st : {&IBSQL1, &IBSQL2, &IBSQL3, &IBSQL4, &IBSQL_svz, &IBQry_analytic, &IBStoredProc1})
        st->keepPrepared(kKeptForms);
    // What a killed write of this folder left is repaired, and a table an
    // older database lacks added, before anything reads them.
    IBDb1.setAfterAttach(&kelpo::mainschema::afterAttach);
}

TNDM::~TNDM()
{
    try {
        disconnect();
    } catch (...) {
    }
}

void TNDM::begin(fb::Statement& st, const QString& sql)
{
    // The shared write statements are writes of the user action running now.
    fb::Transaction* tr = &st.transaction();
    if (NDM && (tr == &NDM->IBTransaction2 || tr == &NDM->IBTransaction4 || tr == &NDM->IBTransactionDB))
        kelpo::SeriesClaim::beforeWrite(tr->attachment());
    st.close();
    if (!(NDM && NDM->sharedRead(*tr) && tr->active()))
        tr->restart();
    // The same text keeps its prepared form (a prepared statement outlives
    // its transaction): a run of code-list reads prepares once.
    if (st.sql() == sql && st.prepared())
        st.clearParams();
    else
        st.setSql(sql);
}

void TNDM::finish(fb::Statement& st)
{
    st.close();
    fb::Transaction& tr = st.transaction();
    if (!tr.active() || (NDM && NDM->sharedRead(tr)))
        return;
    tr.commit();
    if (NDM && (&tr == &NDM->IBTransaction2 || &tr == &NDM->IBTransaction4 || &tr == &NDM->IBTransactionDB))
        kelpo::SeriesClaim::noteCommit(tr.attachment());
}

TNDM::SharedRead::SharedRead() : ndm_(NDM)
{
    if (ndm_)
        ++ndm_->sharedReads_;
}

TNDM::SharedRead::~SharedRead()
{
    if (!ndm_ || --ndm_->sharedReads_ > 0)
        return;
    fb::Transaction& tr = ndm_->IBTransaction1;
    try {
        if (tr.active())
            tr.commit();
    } catch (...) {
        rollbackQuietly(tr);
    }
}

void TNDM::rollbackQuietly(fb::Transaction& tr) noexcept
{
    try {
        tr.rollback();
    } catch (...) {
    }
}

void TNDM::disconnect()
{
    if (!IBDb1.connected()) {
        IBDb1.setReopenOnUse(false);
        return;
    }
    for (fb::Transaction* t : all_)
        rollbackQuietly(*t);
    try {
        IBDb1.disconnect();
    } catch (const fb::Error&) {
        // Detached either way: a link that broke has nothing left to close.
    }
}

void TNDM::connect()
{
    IBDb1.ping();
    IBDb1.connect();
}

void TNDM::release()
{
    disconnect();
}

void TNDM::takeBack()
{
    IBDb1.setReopenOnUse(true);
    IBDb1.connect();
}

bool TNDM::available(QString* why)
{
    try {
        IBDb1.ping();
        IBDb1.reopenIfWanted();
    } catch (const fb::Error& e) {
        if (why)
            *why = e.message();
        return false;
    }
    if (!IBDb1.connected() && why)
        *why = QStringLiteral("database not connected");
    return IBDb1.connected();
}
