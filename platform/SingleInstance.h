#pragma once
// One running copy per user: an exclusive lock on a file in the user's
// runtime folder, held until the process ends (the lock goes with it, also
// after a crash).
#include <QString>

namespace kelpo {

class SingleInstance {
public:
    explicit SingleInstance(const QString& name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // False when another process (or another guard) holds the name.
    bool acquired() const { return fd_ >= 0; }
    static QString lockPath(const QString& name);

private:
    int fd_ = -1;
};

} // namespace kelpo
