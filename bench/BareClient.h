#pragma once
// The reference side of the database benchmarks: one attachment and one
// transaction straight on the Firebird client API, as KELPO_ADMIN in UTF8
// (embedded, like the programs).
#include <ibase.h>

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace benchrounds {

struct BareClient {
    ISC_STATUS_ARRAY st{};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;

    explicit BareClient(const QString& path)
    {
        const QByteArray name = path.toUtf8();
        const char dpb[] = {isc_dpb_version1, isc_dpb_user_name, 11, 'K', 'E', 'L', 'P', 'O', '_', 'A', 'D', 'M',
                            'I', 'N', isc_dpb_lc_ctype, 4, 'U', 'T', 'F', '8'};
        isc_attach_database(st, 0, name.constData(), &db, sizeof dpb, dpb);
        check();
    }
    ~BareClient() { isc_detach_database(st, &db); }
    BareClient(const BareClient&) = delete;
    BareClient& operator=(const BareClient&) = delete;

    void check()
    {
        if (st[0] == 1 && st[1]) {
            char buf[512];
            const ISC_STATUS* p = st;
            fb_interpret(buf, sizeof buf, &p);
            throw std::runtime_error(buf);
        }
    }
    void start(bool readOnly)
    {
        const char tpb[] = {isc_tpb_version3, char(readOnly ? isc_tpb_read : isc_tpb_write), isc_tpb_concurrency,
                            isc_tpb_wait};
        isc_start_transaction(st, &tr, 1, &db, sizeof tpb, tpb);
        check();
    }
    void commit()
    {
        isc_commit_transaction(st, &tr);
        check();
    }
};

} // namespace benchrounds
