#pragma once
// What an X server says to a new connection, asked the way Xlib asks it
// (through libxcb, with the user's authorisation cookie): for the line a
// start that found no display ends with. A server that refuses a client
// (no cookie or a wrong one, a host not let in) gives its reason in its
// answer, which libxcb writes to stderr and keeps nowhere else; while it
// asks, stderr goes into a pipe read here, so the reason is not said twice.
#include <chrono>
#include <string>

struct XServerAnswer
{
    enum class Kind
    {
        Unreached, // no server at that address, or it closed the connection unasked
        Refused,   // the server refused the connection
        Accepted,  // the server took the connection
        Silent,    // no answer in time
    };
    Kind kind = Kind::Unreached;
    // The server's reason for a refusal, as it gave it (the end of its line
    // taken off, at most kMaxReasonBytes of it).
    std::string reason;

    static constexpr size_t kMaxReasonBytes = 512;
};

// The refusal's reason from what libxcb wrote to stderr: the text up to the
// line end it adds, cut to kMaxReasonBytes.
std::string RefusalReason(const std::string& written);

// Asks the X server named display (a DISPLAY value) for a connection and
// closes it again; waits for the answer at most limit (the question is then
// left behind, unanswered).
XServerAnswer AskXServer(const std::string& display, std::chrono::milliseconds limit);
