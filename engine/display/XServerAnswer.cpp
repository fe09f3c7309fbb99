#include "engine/display/XServerAnswer.h"

#include "engine/work/ThreadStart.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace {

// One question to a server, shared by the thread that asks and the one that
// waits: either may be the last to let it go.
struct Question
{
    std::string display;
    std::atomic<bool> answered{false};
    std::atomic<bool> accepted{false};
    int done[2] = {-1, -1};

    ~Question()
    {
        for (int fd : done) {
            if (fd >= 0)
                ::close(fd);
        }
    }
};

void Ask(const std::shared_ptr<Question>& question)
{
    xcb_connection_t* connection = xcb_connect(question->display.c_str(), nullptr);
    question->accepted.store(xcb_connection_has_error(connection) == 0);
    xcb_disconnect(connection);
    question->answered.store(true);
    const char byte = 'd';
    [[maybe_unused]] const ssize_t written = ::write(question->done[1], &byte, 1);
}

// stderr goes into a pipe while one lives; Restore puts it back.
class StderrCapture
{
public:
    StderrCapture()
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        std::fflush(stderr);
        // -1 when the game was started with stderr closed.
        mSaved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        if (::dup2(fds[1], STDERR_FILENO) < 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            if (mSaved >= 0)
                ::close(mSaved);
            mSaved = -1;
            return;
        }
        ::close(fds[1]);
        mRead = fds[0];
        mOn = true;
    }
    ~StderrCapture()
    {
        Restore();
        if (mRead >= 0)
            ::close(mRead);
    }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    int ReadEnd() const { return mRead; }

    // Takes what waits in the pipe, keeping the first bytes.
    void Drain(std::string& text, size_t keep)
    {
        char buffer[1024];
        for (;;) {
            const ssize_t got = ::read(mRead, buffer, sizeof(buffer));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return;
            const size_t room = text.size() < keep ? keep - text.size() : 0;
            text.append(buffer, std::min(room, static_cast<size_t>(got)));
        }
    }

    void Restore()
    {
        if (!mOn)
            return;
        mOn = false;
        if (mSaved >= 0) {
            ::dup2(mSaved, STDERR_FILENO);
            ::close(mSaved);
            mSaved = -1;
        } else {
            ::close(STDERR_FILENO);
        }
    }

private:
    int mRead = -1;
    int mSaved = -1;
    bool mOn = false;
};

} // namespace

std::string RefusalReason(const std::string& written)
{
    std::string reason = written;
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r'))
        reason.pop_back();
    if (reason.size() > XServerAnswer::kMaxReasonBytes)
        reason.resize(XServerAnswer::kMaxReasonBytes);
    return reason;
}

XServerAnswer AskXServer(const std::string& display, std::chrono::milliseconds limit)
{
    XServerAnswer answer;
    auto question = std::make_shared<Question>();
    question->display = display;
    if (::pipe2(question->done, O_CLOEXEC | O_NONBLOCK) != 0)
        return answer;
    StderrCapture capture;
    if (capture.ReadEnd() < 0)
        return answer;
    std::thread asking;
    const std::string refused = TryStartThread(asking, [question] { Ask(question); });
    if (!refused.empty()) {
        // Told where stderr went, not into the capture.
        capture.Restore();
        TellThreadRefused("asking the X server", "the line of a display that can't be used gives no reason of the server's",
                          refused);
        return answer;
    }
    asking.detach();
    // More than the reason is read (and dropped) so the asking never waits
    // for room in the pipe.
    std::string written;
    const size_t keep = XServerAnswer::kMaxReasonBytes + 2;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!question->answered.load()) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            break;
        pollfd fds[2] = {{capture.ReadEnd(), POLLIN, 0}, {question->done[0], POLLIN, 0}};
        ::poll(fds, 2, static_cast<int>(left));
        capture.Drain(written, keep);
    }
    capture.Drain(written, keep);
    // A question left unanswered writes to the terminal again, should it
    // ever be answered.
    capture.Restore();
    if (!question->answered.load()) {
        answer.kind = XServerAnswer::Kind::Silent;
    } else if (question->accepted.load()) {
        answer.kind = XServerAnswer::Kind::Accepted;
    } else if (!written.empty()) {
        // libxcb writes only a refusal's reason (and its own line end).
        answer.kind = XServerAnswer::Kind::Refused;
        answer.reason = RefusalReason(written);
    }
    return answer;
}
