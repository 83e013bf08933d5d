#pragma once
// One database holds the users of several institutes; the start window lists
// and checks only those of its own institute. Roles are stored by user name,
// so a name (without regard to case) belongs to one user in the whole
// database: the key per institute holds it within an institute, the checks
// here across institutes.
#include <QString>
#include <QStringList>
#include <vector>

namespace fb {
class Attachment;
class Statement;
}

namespace kelpo::usernamekey {

// The unique key that holds the rule.
inline constexpr const char* kIndexName = "UX_UM_0700_INSTITUTE_UPPERNAME";

// Names that differ only in blanks or case are one name: " alice", "Alice"
// and "al ice" would show as look-alikes in the start window's list. The
// form compared: upper case without any blank.
QString sameNameForm(const QString& name);

// Throws std::runtime_error naming the user (and its institute) whose name
// is `name` by the rule above; `st` runs in the caller's transaction.
void checkNameIsFree(fb::Statement& st, const QString& name);

struct StoredUser {
    int id = 0;
    int institute = 0;
    QString name;
};
// The users whose name is `name` by the rule above, by institute; only
// those of `institute` unless it is 0.
std::vector<StoredUser> usersNamed(fb::Statement& st, const QString& name, int institute = 0);

// The institutes (ids, ascending) whose users hold `name` without regard to
// case: more than one means a database from before the rule.
QStringList institutesHolding(fb::Statement& st, const QString& name);

// A database made when names were unique over the whole table gets the key
// per institute. Gives false when the key could not be changed now (the
// table in use by another attachment, say): the next set-up tries again.
bool ensureKey(fb::Attachment& att);

} // namespace kelpo::usernamekey
