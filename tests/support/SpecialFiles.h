#pragma once
// Names that hold no regular file, for the readers that must refuse them.
#include <QByteArray>
#include <gtest/gtest.h>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace testsupport {

// A Unix socket bound at `name`; the name stays after the socket is closed.
inline void makeSocket(const QByteArray& name)
{
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(size_t(name.size()), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, name.constData(), size_t(name.size()));
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(sock);
}

} // namespace testsupport
