#pragma once
// The failure road of the import's records: a statement that fails, or a key
// that is no number, rolls its transaction back at once and becomes an
// EmyDBfehler whose message is the caller's fixed text followed by the cause.
#include "core/NDM.h"
#include "core/ValueError.h"
#include "platform/FbError.h"
#include "timeseries/ImportErrors.h"

#include <QString>

namespace kelpo::importdb {

template <class Work>
void guarded(fb::Transaction& tr, const QString& prefix, Work&& work)
{
    try {
        work();
    } catch (const fb::Error& e) {
        TNDM::rollbackQuietly(tr);
        throw EmyDBfehler(prefix + e.message());
    } catch (const kelpo::ValueError& e) {
        TNDM::rollbackQuietly(tr);
        throw EmyDBfehler(prefix + e.message());
    } catch (...) {
        TNDM::rollbackQuietly(tr);
        throw;
    }
}

} // namespace kelpo::importdb
