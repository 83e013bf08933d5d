#pragma once
// One running copy per user: an exclusive lock on a file in the user's
// runtime folder, held until the process ends (the lock goes with it, also
// after a crash). Without a runtime folder the lock lives in a folder of this
// user's own below the temporary folder, which must be private (mode 0700):
// in a folder that others can write, anyone could hold our lock.
#include <QString>

namespace kelpo {

class SingleInstance {
public:
    // `note` is written into the lock file while this process holds it
    // (the program folder), for a refused copy to tell which one runs.
    explicit SingleInstance(const QString& name, const QString& note = QString());
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process holds the name.
    bool acquired() const { return fd_ >= 0; }
    // Why the lock could not be taken when no other copy holds it (a folder
    // not private to this user, an error opening the file); empty when
    // acquired or when another process (or another guard) holds the name.
    const QString& error() const { return error_; }
    // The note of the process holding the name, when this one was refused.
    const QString& holder() const { return holder_; }

    // The lock file of `name`; empty with `error` set when its folder is unusable.
    static QString lockPath(const QString& name, QString* error = nullptr);

    // `name` for this user session and `scope` (a database, say): the
    // runtime folder may serve every session of the user, so the session's
    // own ids (XDG_SESSION_ID, DISPLAY as the X server names it,
    // WAYLAND_DISPLAY) are part of it.
    static QString sessionName(const QString& name, const QString& scope);
    // Whether a process holds `name` (without taking it), and its note.
    static bool heldBy(const QString& name, QString* note = nullptr);

private:
    int fd_ = -1;
    QString error_;
    QString holder_;
};

} // namespace kelpo
