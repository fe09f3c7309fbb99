/*
 * Relays X11 connections from a loopback TCP display to a server's Unix socket, and can delay the
 * server's output or drop it from a chosen request on. One thread runs a poll loop over all
 * sockets. Bytes from the program are parsed for request opcodes and forwarded unchanged; bytes
 * from the server are queued with a due time and move to the program's output buffer once due. The
 * public methods share the delay rule, the counts and the silence state with that thread under a
 * mutex.
 */
#include "support/XProxy.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Rounds up to a multiple of 4, as X pads its variable-length fields: 5 gives 8, and 8 stays 8.
size_t Padded(size_t n)
{
    return (n + 3) & ~size_t(3);
}

bool Nonblocking(int fd)
{
    return ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) == 0;
}

// Writes what it can; false when the other end is gone.
bool Send(int fd, std::string& out)
{
    // What the socket doesn't take now stays in out for a later pass, and a full socket counts as
    // success.
    while (!out.empty()) {
        const ssize_t sent = ::send(fd, out.data(), out.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        if (sent <= 0)
            return false;
        out.erase(0, static_cast<size_t>(sent));
    }
    return true;
}

} // namespace

// The links belong to the thread alone until it is joined, so they need no lock. The listener and
// the display are set before the thread starts.
struct XProxy::State
{
    struct Piece
    {
        Clock::time_point due;
        std::string bytes;
        // The server hung up here.
        bool end = false;
    };

    // One connection of the program's, carried to the server.
    struct Link
    {
        // Counted from 1 in the order the connections were made; the rule's first and last refer
        // to it.
        int number = 0;
        int client = -1;
        int server = -1;
        // The program's talk as it is read: the setup first, then requests.
        bool setupRead = false;
        bool littleEndian = true;
        // The header bytes gathered so far, kept between reads because a header may arrive in
        // parts.
        std::string head;
        // Bytes of the current setup or request body still to pass over unread.
        size_t skip = 0;
        std::deque<Piece> toClient;
        Clock::time_point lastDue{};
        std::string outClient;
        std::string outServer;
        bool closed = false;

        // The link stays in the list, marked closed, and the loop passes over it from then on.
        // Setting the descriptors to -1 makes a second call harmless.
        void Close()
        {
            if (client >= 0)
                ::close(client);
            if (server >= 0)
                ::close(server);
            client = server = -1;
            closed = true;
        }
    };

    Rule rule;
    std::string serverPath;
    std::string display;
    int listener = -1;
    int wake[2] = {-1, -1};
    std::thread thread;
    // Set once the thread first waits in poll, holding nothing.
    std::mutex idleMutex;
    std::condition_variable idleSignal;
    bool idle = false;

    mutable std::mutex mutex;
    int connections = 0;
    bool silent = false;
    Clock::time_point silentSince{};
    int lateSent = 0;
    // How many opcodes of rule.silentAfter have been matched so far, over all connections
    // together.
    size_t silentProgress = 0;

    std::deque<Link> links;

    // Decodes in the byte order the program chose at setup: the bytes 2, 0 give 2 in little-endian
    // order and 512 in big-endian order.
    uint32_t Number(const Link& link, size_t at, size_t size) const
    {
        uint32_t value = 0;
        for (size_t i = 0; i < size; ++i) {
            const uint32_t byte = static_cast<unsigned char>(link.head[at + i]);
            value |= link.littleEndian ? byte << (8 * i) : byte << (8 * (size - 1 - i));
        }
        return value;
    }

    // Matches the listed opcodes in order and ignores others in between: with a list of 1 then 8,
    // the requests 1, 3, 8 start the silence. An empty list starts none.
    void Seen(int opcode)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!silent && silentProgress < rule.silentAfter.size() && opcode == rule.silentAfter[silentProgress]) {
            if (++silentProgress == rule.silentAfter.size()) {
                silent = true;
                silentSince = Clock::now();
            }
        }
    }

    // Reads the program's requests as they pass.
    void Parse(Link& link, const char* data, size_t size)
    {
        for (size_t i = 0; i < size;) {
            if (link.skip > 0) {
                const size_t step = std::min(link.skip, size - i);
                link.skip -= step;
                i += step;
                continue;
            }
            link.head.push_back(data[i++]);
            if (!link.setupRead) {
                // The fixed part of the setup is 12 bytes, with the lengths of the authorization
                // name and data at offsets 6 and 8. Lengths of 18 and 16 leave 20 + 16 = 36 padded
                // bytes to skip.
                if (link.head.size() == 12) {
                    link.littleEndian = link.head[0] == 'l';
                    link.skip = Padded(Number(link, 6, 2)) + Padded(Number(link, 8, 2));
                    link.setupRead = true;
                    link.head.clear();
                }
                continue;
            }
            // The length counts 4-byte units including the header, so 6 means 24 bytes, of which
            // 20 are still to come. A zero length marks a big request, and the header then grows
            // to 8 bytes.
            if (link.head.size() == 4 && Number(link, 2, 2) != 0) {
                Seen(static_cast<unsigned char>(link.head[0]));
                link.skip = Number(link, 2, 2) * size_t(4) - 4;
                link.head.clear();
            } else if (link.head.size() == 8) {
                // A big request: its length follows the header.
                Seen(static_cast<unsigned char>(link.head[0]));
                // Multiplying as size_t keeps a large 32-bit unit count from wrapping where size_t
                // has 64 bits.
                const size_t length = Number(link, 4, 4) * size_t(4);
                link.skip = length > 8 ? length - 8 : 0;
                link.head.clear();
            }
        }
    }

    // How late the server's next piece on the link comes.
    std::chrono::milliseconds Late(const Link& link)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (rule.late.count() <= 0 || link.number < rule.first || link.number > rule.last)
            return std::chrono::milliseconds(0);
        // A latePieces of 0 sets no limit. Otherwise the delay stops once that many pieces, over
        // all links in the range, were held back.
        if (rule.latePieces > 0 && lateSent >= rule.latePieces)
            return std::chrono::milliseconds(0);
        ++lateSent;
        return rule.late;
    }

    bool IsSilent() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return silent;
    }

    void Take()
    {
        const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0)
            return;
        const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, serverPath.c_str(), sizeof(address.sun_path) - 1);
        // The connection is made while the socket still blocks, so its result is known here; the
        // socket becomes nonblocking only afterwards.
        if (server < 0 || ::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            !Nonblocking(server)) {
            ::close(client);
            if (server >= 0)
                ::close(server);
            return;
        }
        Link link;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Taken only once the server accepted, so a failed attempt uses up no number.
            link.number = ++connections;
        }
        link.client = client;
        link.server = server;
        links.push_back(std::move(link));
    }

    void FromClient(Link& link)
    {
        char buffer[65536];
        const ssize_t got = ::recv(link.client, buffer, sizeof(buffer), 0);
        if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (got <= 0) {
            link.Close();
            return;
        }
        // Parsed before it is forwarded: when a request starts the silence, the silence is in
        // force before the server can answer it. The request itself still goes to the server.
        Parse(link, buffer, static_cast<size_t>(got));
        link.outServer.append(buffer, static_cast<size_t>(got));
    }

    void FromServer(Link& link)
    {
        char buffer[65536];
        const ssize_t got = ::recv(link.server, buffer, sizeof(buffer), 0);
        if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        const Clock::time_point now = Clock::now();
        Piece piece;
        // No piece is due before the one ahead of it. If a piece is due at 100 ms and the delay is
        // then set to 0, one read at 50 ms also waits until 100 ms.
        piece.due = std::max(now + Late(link), link.lastDue);
        link.lastDue = piece.due;
        if (got <= 0) {
            // The end is queued like data, so the program sees the hangup after the delayed bytes
            // that came before it.
            piece.end = true;
            ::close(link.server);
            link.server = -1;
        } else {
            piece.bytes.assign(buffer, static_cast<size_t>(got));
        }
        link.toClient.push_back(std::move(piece));
    }

    // Moves the pieces that are due to the program; the time of the next.
    void Deliver(Link& link, Clock::time_point now, Clock::time_point& next)
    {
        while (!link.toClient.empty() && link.toClient.front().due <= now) {
            Piece& piece = link.toClient.front();
            if (piece.end) {
                // A server that stalls says nothing, its end neither.
                if (IsSilent())
                    return;
                // The program's side is closed only after its buffered bytes are sent. Until then
                // the end piece stays at the front and is looked at again within 10 ms.
                if (link.outClient.empty())
                    link.Close();
                else
                    next = std::min(next, now + std::chrono::milliseconds(10));
                return;
            }
            // A server that stalls: what it sends is dropped.
            if (!IsSilent())
                link.outClient += piece.bytes;
            link.toClient.pop_front();
        }
        if (!link.toClient.empty())
            next = std::min(next, link.toClient.front().due);
    }

    void Run()
    {
        for (;;) {
            const Clock::time_point now = Clock::now();
            Clock::time_point next = Clock::time_point::max();
            for (Link& link : links) {
                if (!link.closed)
                    Deliver(link, now, next);
                if (!link.closed && (!Send(link.client, link.outClient) ||
                                     (link.server >= 0 && !Send(link.server, link.outServer))))
                    link.Close();
            }
            // The first two entries are fixed, so the owner of entry i is at i - 2 in the other
            // list.
            std::vector<pollfd> fds = {{wake[0], POLLIN, 0}, {listener, POLLIN, 0}};
            std::vector<std::pair<Link*, bool>> owners;
            for (Link& link : links) {
                if (link.closed)
                    continue;
                // Room to write is asked for only while bytes are waiting; an idle socket is
                // nearly always writable and would make poll return at once, over and over.
                fds.push_back({link.client, static_cast<short>(POLLIN | (link.outClient.empty() ? 0 : POLLOUT)), 0});
                owners.emplace_back(&link, true);
                if (link.server >= 0) {
                    fds.push_back(
                        {link.server, static_cast<short>(POLLIN | (link.outServer.empty() ? 0 : POLLOUT)), 0});
                    owners.emplace_back(&link, false);
                }
            }
            int timeout = -1;
            if (next != Clock::time_point::max()) {
                // Rounded up, so 0.4 ms left waits 1 ms instead of spinning on a timeout of 0
                // until the piece is due.
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count();
                timeout = left > 0 ? static_cast<int>(left) : 0;
            }
            if (!idle) {
                {
                    std::lock_guard<std::mutex> lock(idleMutex);
                    idle = true;
                }
                idleSignal.notify_all();
            }
            if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR)
                return;
            if (fds[0].revents != 0)
                return;
            // A new link is appended to a deque, which leaves its other elements in place, so the
            // pointers in owners stay valid.
            if (fds[1].revents & POLLIN)
                Take();
            for (size_t i = 2; i < fds.size(); ++i) {
                Link& link = *owners[i - 2].first;
                // The client's entry comes before its server's, and handling it may have closed
                // the link. An entry that is only writable needs nothing here, since the next pass
                // sends first.
                if (link.closed || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                    continue;
                if (owners[i - 2].second)
                    FromClient(link);
                else if (link.server >= 0)
                    FromServer(link);
            }
        }
    }
};

// Applies to pieces read from now on, without a limit on their number; queued pieces keep their
// due times.
void XProxy::SetLate(std::chrono::milliseconds late)
{
    std::lock_guard<std::mutex> lock(mState->mutex);
    mState->rule.late = late;
    mState->rule.latePieces = 0;
}

XProxy::XProxy(const std::string& server, Rule rule) : mState(std::make_unique<State>())
{
    State& s = *mState;
    s.rule = std::move(rule);
    // For ":5" this is /tmp/.X11-unix/X5, the usual socket of a local display.
    s.serverPath = "/tmp/.X11-unix/X" + server.substr(server.find(':') + 1);
    if (::pipe2(s.wake, O_CLOEXEC) != 0)
        return;
    // Display numbers far above those of real servers and the tests' own,
    // spread by process so tests running side by side rarely meet.
    for (int n = 600 + static_cast<int>(getpid() % 300); n < 1000 && s.listener < 0; ++n) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            return;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // X over TCP puts display n on port 6000 + n, so display 650 listens on port 6650. A port
        // in use moves the search to the next number.
        address.sin_port = htons(static_cast<uint16_t>(6000 + n));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 && ::listen(fd, 8) == 0) {
            s.listener = fd;
            s.display = "127.0.0.1:" + std::to_string(n);
        } else {
            ::close(fd);
        }
    }
    if (s.listener < 0)
        return;
    s.thread = std::thread([&s] { s.Run(); });
    // The tests fork a copy of themselves right after this. The sanitizer's
    // allocator takes none of its locks around a fork, so a copy forked while
    // this thread allocated could inherit a held lock and hang in its first
    // allocation: the thread is let go first, to wait in poll.
    std::unique_lock<std::mutex> lock(s.idleMutex);
    // The flag is checked under the lock, so a signal sent before this wait began is not missed.
    s.idleSignal.wait(lock, [&s] { return s.idle; });
}

// The byte makes poll return and the thread leave its loop. Links and descriptors are closed only
// after the join, when nothing else uses them.
XProxy::~XProxy()
{
    State& s = *mState;
    if (s.thread.joinable()) {
        const char byte = 'q';
        [[maybe_unused]] const ssize_t written = ::write(s.wake[1], &byte, 1);
        s.thread.join();
    }
    for (State::Link& link : s.links)
        link.Close();
    for (int fd : {s.listener, s.wake[0], s.wake[1]}) {
        if (fd >= 0)
            ::close(fd);
    }
}

// Empty when the constructor got no listener. It is not written after the thread starts, so it
// needs no lock.
const std::string& XProxy::Display() const
{
    return mState->display;
}

int XProxy::Connections() const
{
    std::lock_guard<std::mutex> lock(mState->mutex);
    return mState->connections;
}

bool XProxy::Silent() const
{
    return mState->IsSilent();
}

// Holds the clock's epoch until the silence begins, so it means something only once Silent() is
// true.
std::chrono::steady_clock::time_point XProxy::SilentSince() const
{
    std::lock_guard<std::mutex> lock(mState->mutex);
    return mState->silentSince;
}
