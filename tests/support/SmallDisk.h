#pragma once
// A file system of its own below a test's folder, for writes that must fail
// the way a full or a read-only disk makes them fail. Mounting needs root:
// without it the test says so and is skipped.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace testsupport {

class SmallDisk {
public:
    // A tmpfs of `bytes` at `path` (an existing folder, whose files it hides while mounted).
    SmallDisk(const QString& path, qint64 bytes) : path_(QFile::encodeName(path)), size_("size=" + QByteArray::number(bytes))
    {
        if (::geteuid() != 0)
            failure_ = QStringLiteral("mounting a file system needs root");
        else if (::mount("tmpfs", path_.constData(), "tmpfs", 0, size_.constData()) != 0)
            failure_ = QStringLiteral("cannot mount a tmpfs: ") + QString::fromLocal8Bit(std::strerror(errno));
        else
            mounted_ = true;
    }
    ~SmallDisk()
    {
        if (mounted_)
            ::umount2(path_.constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // Why there is none; empty when it is mounted.
    const QString& failure() const { return failure_; }

    // Every byte left taken by the file `name`: the next write of data fails with ENOSPC.
    bool fill(const QString& name) const
    {
        const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const QByteArray block(4096, 'x');
        ssize_t n = 0;
        while ((n = ::write(fd, block.constData(), size_t(block.size()))) > 0) {
        }
        const bool full = n < 0 && errno == ENOSPC;
        ::close(fd);
        return full;
    }
    // From now on read-only: a new file fails with EROFS.
    bool makeReadOnly() const
    {
        return ::mount("tmpfs", path_.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, size_.constData()) == 0;
    }

private:
    QByteArray path_, size_;
    QString failure_;
    bool mounted_ = false;
};

} // namespace testsupport
