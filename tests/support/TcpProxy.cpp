/*
 * Relays TCP connections to a server on loopback with one thread, which polls a wake pipe, the
 * listener and both ends of each relayed pair. stop() and start() run on the caller's thread: they
 * post a numbered request under the mutex, write a byte to the pipe and wait until the relay
 * thread has carried it out. The sockets need no lock, because the constructor touches them before
 * the thread starts and the destructor after it has joined.
 */
#include "tests/support/TcpProxy.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

namespace {

sockaddr_in loopback(int port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// An abortive close: the peer sees the connection reset at once.
void dropSocket(int fd)
{
    // Lingering for zero seconds makes close() send a reset and discard unsent data, instead of
    // the usual orderly shutdown.
    linger l{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    ::close(fd);
}

} // namespace

TcpProxy::TcpProxy(int targetPort) : targetPort_(targetPort)
{
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("pipe");
    // Listening before the thread starts makes port() valid once the constructor returns, and lets
    // a failure reach the caller as an exception.
    listen();
    thread_ = std::thread([this] { run(); });
}

TcpProxy::~TcpProxy()
{
    quit_ = true;
    const char c = 'q';
    (void)!::write(wake_[1], &c, 1);
    thread_.join();
    closeAll();
    if (listener_ >= 0)
        ::close(listener_);
    ::close(wake_[0]);
    ::close(wake_[1]);
}

void TcpProxy::listen()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // port_ is 0 the first time, so the system picks a free port, which getsockname reads back
    // below. Later calls bind that same port again, so clients keep their address across stop()
    // and start().
    sockaddr_in a = loopback(port_);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        throw std::runtime_error("the relay cannot listen");
    }
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    listener_ = fd;
}

void TcpProxy::closeAll()
{
    for (auto& p : pairs_) {
        dropSocket(p.first);
        dropSocket(p.second);
    }
    pairs_.clear();
}

void TcpProxy::ask(bool stopped)
{
    std::unique_lock<std::mutex> lock(mutex_);
    wantStopped_ = stopped;
    const unsigned mine = ++asked_;
    const char c = 'c';
    (void)!::write(wake_[1], &c, 1);
    // Waiting releases the mutex for the relay thread. If requests 3 and 4 are both posted before
    // it looks, it sets done_ to 4 and both callers return, with the state asked for last.
    changed_.wait(lock, [&] { return done_ >= mine; });
}

void TcpProxy::stop() { ask(true); }

void TcpProxy::start() { ask(false); }

void TcpProxy::run()
{
    char buf[65536];
    while (!quit_) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (done_ != asked_) {
                // A request for the state already in force changes nothing but is still
                // acknowledged below, or its caller would wait forever.
                if (wantStopped_ && listener_ >= 0) {
                    ::close(listener_);
                    listener_ = -1;
                    closeAll();
                } else if (!wantStopped_ && listener_ < 0) {
                    listen();
                }
                done_ = asked_;
                changed_.notify_all();
            }
        }
        std::vector<pollfd> fds;
        fds.push_back({wake_[0], POLLIN, 0});
        if (listener_ >= 0)
            fds.push_back({listener_, POLLIN, 0});
        for (auto& p : pairs_) {
            fds.push_back({p.first, POLLIN, 0});
            fds.push_back({p.second, POLLIN, 0});
        }
        // The 200 ms limit lets the loop look at quit_ and the requests even without a wake byte.
        if (::poll(fds.data(), fds.size(), 200) <= 0)
            continue;
        if (fds[0].revents) {
            char drain[64];
            // The pipe is non-blocking, so this ends once it is empty; bytes left in it would wake
            // every later poll.
            while (::read(wake_[0], drain, sizeof drain) > 0) {
            }
            continue;
        }
        std::size_t i = 1;
        if (listener_ >= 0) {
            if (fds[i].revents & POLLIN) {
                const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                if (client >= 0) {
                    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                    sockaddr_in a = loopback(targetPort_);
                    if (::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
                        const int on = 1;
                        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                        ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                        pairs_.push_back({client, server});
                    } else {
                        dropSocket(client);
                        ::close(server);
                    }
                }
                // pairs_ may have grown, so fds no longer matches it. Poll reports data still
                // waiting on the other sockets again next round.
                continue;
            }
            ++i;
        }
        std::vector<std::size_t> ended;
        for (std::size_t k = 0; k < pairs_.size(); ++k) {
            for (int side = 0; side < 2; ++side, ++i) {
                if (!fds[i].revents)
                    continue;
                const int from = side == 0 ? pairs_[k].first : pairs_[k].second;
                const int to = side == 0 ? pairs_[k].second : pairs_[k].first;
                const ssize_t n = ::read(from, buf, sizeof buf);
                bool ok = n > 0;
                // send may take only part of the data, so it repeats until all n bytes are passed
                // on.
                for (ssize_t done = 0; ok && done < n;) {
                    const ssize_t w = ::send(to, buf + done, size_t(n - done), MSG_NOSIGNAL);
                    ok = w > 0;
                    done += w > 0 ? w : 0;
                }
                // Both sides of a pair can end in one round; it is listed once, so its sockets are
                // closed once.
                if (!ok && (ended.empty() || ended.back() != k))
                    ended.push_back(k);
            }
        }
        // Erasing from the back keeps the smaller indexes valid: with 1 and 3 ended, removing 3
        // leaves 1 in place.
        for (auto it = ended.rbegin(); it != ended.rend(); ++it) {
            dropSocket(pairs_[*it].first);
            dropSocket(pairs_[*it].second);
            pairs_.erase(pairs_.begin() + std::ptrdiff_t(*it));
        }
    }
}

} // namespace testsupport
