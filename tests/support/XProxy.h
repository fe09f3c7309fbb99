#pragma once
// A display between a program and an X server of the test's own
// (VirtualXServer): a TCP port on the loopback (DISPLAY "127.0.0.1:N") whose
// connections are each carried to the server's local socket. What the server
// sends can come late, as over a slow link, or stop coming, as from a server
// that stalls, from a chosen request of the program's on. The program's
// requests are read as they pass (the connection's setup, then each
// request's opcode and length), so a point in its talk is found however fast
// it runs.
#include <chrono>
#include <climits>
#include <memory>
#include <string>
#include <vector>

class XProxy
{
public:
    struct Rule
    {
        // What the server sends on the connections numbered first to last
        // (from 1, in the order they come) comes this much late: the first
        // latePieces pieces it sends there (each piece read at once from
        // its socket: an answer, or a few together), or all when 0.
        std::chrono::milliseconds late{0};
        int first = 1;
        int last = INT_MAX;
        int latePieces = 0;
        // Once the program has sent requests of these opcodes, one after
        // the other (others between them), nothing more the server sends
        // reaches it, on any connection. Empty: never.
        std::vector<int> silentAfter;
    };

    // server: the server's DISPLAY value, ":N".
    XProxy(const std::string& server, Rule rule);
    ~XProxy();
    XProxy(const XProxy&) = delete;
    XProxy& operator=(const XProxy&) = delete;

    // The DISPLAY value for it; empty when no port was free.
    const std::string& Display() const;
    // The connections taken so far.
    int Connections() const;
    // From now on, everything the server sends on the rule's connections
    // comes this much late.
    void SetLate(std::chrono::milliseconds late);
    // Whether the server's talk stopped reaching the program, and since when.
    bool Silent() const;
    std::chrono::steady_clock::time_point SilentSince() const;

private:
    struct State;
    std::unique_ptr<State> mState;
};
