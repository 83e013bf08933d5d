#pragma once
// Exceptions that end a calling user action without a further message: the
// failed indirect save ("Save Error") and the refused row commit (empty
// message). The guard at the event boundary swallows both.
#include <stdexcept>

namespace kelpo {

class SilentAbort : public std::runtime_error {
public:
    explicit SilentAbort(const char* what = "") : std::runtime_error(what) {}
};

class SaveError : public SilentAbort {
public:
    SaveError() : SilentAbort("Save Error") {}
};

} // namespace kelpo
