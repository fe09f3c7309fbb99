/*
 * Uses a seccomp filter with user notification to suspend a child's writes until a supervisor
 * thread answers them. The child installs the filter and passes the listener descriptor over a
 * socket pair made before the fork; Supervise receives it and starts Run. Run looks up the file
 * behind each write and either lets the call continue or leaves it unanswered. HoldFile may change
 * the held path while Run works, so a mutex guards it. The object must exist before the fork,
 * since both processes use its sockets.
 */
#include "support/WriteHold.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

#if defined(__x86_64__)
// The filter checks this first, because system call numbers differ between architectures. On a
// mismatch it jumps six instructions ahead to the allow statement.
constexpr unsigned kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kArch = AUDIT_ARCH_AARCH64;
#else
constexpr unsigned kArch = 0;
#endif

// Every write of the process goes to the supervisor; everything else is
// allowed as it is.
sock_filter kFilter[] = {
    BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 0, 6),
    BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_write, 5, 0),
    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_writev, 4, 0),
    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_pwrite64, 3, 0),
    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_pwritev, 2, 0),
    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_pwritev2, 1, 0),
    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF),
};

} // namespace

// A failed call leaves its descriptors at -1, which the other methods and the destructor test for.
WriteHold::WriteHold()
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0) {
        mChildEnd = ends[0];
        mTestEnd = ends[1];
    }
    if (pipe2(mStop, O_CLOEXEC) != 0)
        mStop[0] = mStop[1] = -1;
}

WriteHold::~WriteHold()
{
    if (mStop[1] >= 0) {
        const char word = 1;
        [[maybe_unused]] const ssize_t told = write(mStop[1], &word, 1);
    }
    if (mThread.joinable())
        mThread.join();
    // Closed only after the join, since Run polls the listener and the stop pipe until it returns.
    for (int fd : {mChildEnd, mTestEnd, mListener, mStop[0], mStop[1]})
        if (fd >= 0)
            close(fd);
}

bool WriteHold::Available()
{
    return kArch != 0;
}

// The filter stays in force across exec, so the program started next runs under it. From the
// moment it is installed, a write by the child itself would also wait for the supervisor.
bool WriteHold::InstallInChild() const
{
    if (kArch == 0 || mChildEnd < 0)
        return false;
    // The kernel lets an unprivileged process install a filter only once it has given up gaining
    // privileges through exec.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return false;
    sock_fprog program{};
    program.len = static_cast<unsigned short>(sizeof(kFilter) / sizeof(kFilter[0]));
    program.filter = kFilter;
    const long listener = syscall(__NR_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &program);
    if (listener < 0)
        return false;
    // The listener to the test, beside a byte (sendmsg is not held).
    char word = 1;
    // A stream socket needs at least one byte of ordinary data to carry a descriptor along.
    iovec part{&word, 1};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof(control);
    cmsghdr* rights = CMSG_FIRSTHDR(&message);
    rights->cmsg_level = SOL_SOCKET;
    rights->cmsg_type = SCM_RIGHTS;
    rights->cmsg_len = CMSG_LEN(sizeof(int));
    const int fd = static_cast<int>(listener);
    std::memcpy(CMSG_DATA(rights), &fd, sizeof(int));
    const bool sent = sendmsg(mChildEnd, &message, MSG_NOSIGNAL) == 1;
    // The message holds its own reference to the listener, so the child's copy can go.
    close(fd);
    return sent;
}

bool WriteHold::Supervise(std::chrono::seconds bound)
{
    if (mTestEnd < 0)
        return false;
    pollfd ready{mTestEnd, POLLIN, 0};
    // Waiting here first keeps recvmsg from blocking forever when the child ended or failed before
    // it sent anything.
    if (poll(&ready, 1, static_cast<int>(std::chrono::milliseconds(bound).count())) != 1)
        return false;
    char word = 0;
    iovec part{&word, 1};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof(control);
    if (recvmsg(mTestEnd, &message, MSG_CMSG_CLOEXEC) != 1)
        return false;
    const cmsghdr* rights = CMSG_FIRSTHDR(&message);
    if (!rights || rights->cmsg_type != SCM_RIGHTS)
        return false;
    std::memcpy(&mListener, CMSG_DATA(rights), sizeof(int));
    mThread = std::thread([this] { Run(); });
    return true;
}

void WriteHold::HoldFile(const std::string& path)
{
    std::error_code ec;
    // The links under /proc name the resolved path, so symbolic links in path are resolved too.
    // The weak form also accepts a file that does not exist yet.
    const std::string resolved = std::filesystem::weakly_canonical(path, ec).string();
    std::lock_guard<std::mutex> lock(mGuard);
    mHeldPath = ec ? path : resolved;
}

std::string WriteHold::TargetOf(int pid, unsigned long long fd)
{
    // Descriptor 5 of process 42 is read from /proc/42/fd/5. An unreadable link gives an empty
    // string, which matches no held file.
    const std::string link = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
    char target[PATH_MAX];
    const ssize_t length = readlink(link.c_str(), target, sizeof(target) - 1);
    return length > 0 ? std::string(target, static_cast<size_t>(length)) : std::string();
}

void WriteHold::Run()
{
    seccomp_notif_sizes sizes{};
    if (syscall(__NR_seccomp, SECCOMP_GET_NOTIF_SIZES, 0, &sizes) != 0)
        return;
    // The running kernel's structures may be larger than those of the headers this was built with,
    // so the larger size is used.
    std::vector<char> asked(std::max<size_t>(sizes.seccomp_notif, sizeof(seccomp_notif)));
    std::vector<char> answer(std::max<size_t>(sizes.seccomp_notif_resp, sizeof(seccomp_notif_resp)));
    for (;;) {
        pollfd ready[2] = {{mListener, POLLIN, 0}, {mStop[0], POLLIN, 0}};
        if (poll(ready, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (ready[1].revents)
            return;
        // The process ended (no filter of it is left).
        if (!(ready[0].revents & POLLIN))
            return;
        // The kernel refuses to receive into a buffer that is not zeroed.
        std::fill(asked.begin(), asked.end(), 0);
        auto* notice = reinterpret_cast<seccomp_notif*>(asked.data());
        // The writing thread may be gone between poll and this call; the loop then waits for the
        // next one.
        if (ioctl(mListener, SECCOMP_IOCTL_NOTIF_RECV, notice) != 0)
            continue;
        const std::string target = TargetOf(static_cast<int>(notice->pid), notice->data.args[0]);
        bool hold = false;
        {
            std::lock_guard<std::mutex> lock(mGuard);
            // An empty held path means HoldFile was not called yet, and every write passes.
            hold = !mHeldPath.empty() && target == mHeldPath;
        }
        if (hold) {
            // Never answered: the write stays where it is.
            ++mHeld;
            continue;
        }
        std::fill(answer.begin(), answer.end(), 0);
        auto* reply = reinterpret_cast<seccomp_notif_resp*>(answer.data());
        reply->id = notice->id;
        // The kernel then carries out the original call itself. This flag requires the reply's
        // error and value to be zero, which the fill above ensures.
        reply->flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
        // A write whose thread was interrupted meanwhile is gone: nothing
        // to answer.
        ioctl(mListener, SECCOMP_IOCTL_NOTIF_SEND, reply);
    }
}
