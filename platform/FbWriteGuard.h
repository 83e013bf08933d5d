#pragma once
// A check that runs before every write statement on one attachment: the
// writes it applies to can then not run unless the check lets them.
#include <QString>

#include <functional>

namespace fb {

class Attachment;

struct WriteGuard {
    // Whether the check applies to a write of this text (asked once per
    // prepared text).
    std::function<bool(const QString& sql)> applies;
    // Runs before each execute of such a write; throws to stop it.
    std::function<void()> check;
};

// Installs `guard` for the writes on `att`; an empty guard removes it.
void setWriteGuard(const Attachment& att, WriteGuard guard);

} // namespace fb
