#pragma once
// User names are unique within an institute without regard to case; one
// database holds the users of several institutes, and the start window lists
// and checks only those of its own institute.
#include <QString>

namespace fb {
class Attachment;
class Statement;
}

namespace kelpo::usernamekey {

// The unique key that holds the rule.
inline constexpr const char* kIndexName = "UX_UM_0700_INSTITUTE_UPPERNAME";

// Throws std::runtime_error naming the user of `institute` whose name equals
// `name` or differs from it only in case; `st` runs in the caller's transaction.
void checkNameIsFree(fb::Statement& st, int institute, const QString& name);

// A database made when names were unique over the whole table gets the key
// per institute. Gives false when the key could not be changed now (the
// table in use by another attachment, say): the next set-up tries again.
bool ensureKey(fb::Attachment& att);

} // namespace kelpo::usernamekey
