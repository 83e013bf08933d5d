#pragma once
// A TCP relay on loopback in front of a server (by default the test
// Firebird server on ServerDatabase::port()): a test points a connection at
// the relay's port and can then make the server "stop" (every open
// connection dropped, new ones refused) and "start" again, without touching
// the real server.
#include "tests/support/ServerDatabase.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace testsupport {

class TcpProxy {
public:
    explicit TcpProxy(int targetPort = ServerDatabase::port());
    ~TcpProxy();
    TcpProxy(const TcpProxy&) = delete;
    TcpProxy& operator=(const TcpProxy&) = delete;

    int port() const { return port_; }
    // Drops every relayed connection and refuses new ones.
    void stop();
    // Accepts again on the same port.
    void start();

private:
    // Every socket is opened and closed by the relay's thread only.
    void run();
    void listen();
    void closeAll();
    void ask(bool stopped);

    int targetPort_;
    int port_ = 0;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    std::atomic<bool> quit_{false};
    std::vector<std::pair<int, int>> pairs_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool wantStopped_ = false;
    unsigned asked_ = 0, done_ = 0;
    std::thread thread_;
};

} // namespace testsupport
