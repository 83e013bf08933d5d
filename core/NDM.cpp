#include "core/NDM.h"

#include "core/SeriesClaim.h"

TNDM* NDM = nullptr;

TNDM::TNDM()
    : all_{&IBTransactionDB, &IBTransaction1, &IBTransaction2, &IBTransaction3, &IBTransaction4,
           &IBTransaction_svz, &IBTransaction_label, &IBTransaction_analytic}
{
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
    st.transaction().restart();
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
    if (st.transaction().active())
        st.transaction().commit();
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
    if (!IBDb1.connected())
        return;
    for (fb::Transaction* t : all_) {
        if (t->active()) {
            try {
                t->commit();
            } catch (...) {
                rollbackQuietly(*t);
            }
        }
    }
    IBDb1.disconnect();
}

void TNDM::connect()
{
    IBDb1.connect();
}
