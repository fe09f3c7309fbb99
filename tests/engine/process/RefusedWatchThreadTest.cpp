// Every watch of the game's whose thread the system refuses says so in one
// line, in the log's form "No thread for <what> (<reason>): <what is done
// without it>", and goes on without it: the start's watch, the display's
// silence watch, the quit's end watch, the stderr tee, the question to an X
// server, the video driver's watch, the log's own writer.
#include "engine/files/Log.h"
#include "engine/display/DisplaySilenceWatch.h"
#include "engine/display/DriverWatch.h"
#include "engine/process/QuitDeadline.h"
#include "engine/process/StartWatch.h"
#include "engine/display/StderrTee.h"
#include "engine/display/XServerAnswer.h"
#include "support/LogLines.h"
#include "support/ThreadRefusal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <system_error>

namespace {

struct RefusedWatchCase
{
    const char* name;
    // The line's "<what>".
    const char* what;
    std::function<void()> make;
};

void PrintTo(const RefusedWatchCase& c, std::ostream* os)
{
    *os << c.name;
}

const RefusedWatchCase kRefusedWatchCases[] = {
    {"StartWatch", "the start's watch", [] { TStartWatch watch; }},
    {"DisplaySilenceWatch", "the display's silence watch",
     [] { TDisplaySilenceWatch watch(std::chrono::seconds(600), "never said"); }},
    {"QuitEndWatch", "the quit's end watch", [] { TQuitDeadline deadline; }},
    {"StderrTee", "the stderr tee", [] { TStderrTee tee; }},
    {"XServerQuestion", "asking the X server",
     [] { AskXServer("unix:/nonexistent/rz-no-server", std::chrono::milliseconds(100)); }},
    {"VideoDriverWatch", "the video driver's watch", [] { TDriverWait wait("a test"); }},
    {"LogWriter", "writing the log",
     [] {
         TLog::Destroy();
         TLog::WriteFileOnThread();
     }},
};

class RefusedWatchThreadTest : public ::testing::TestWithParam<RefusedWatchCase>
{
};

TEST_P(RefusedWatchThreadTest, SaysItOnceAndGoesOnWithout)
{
    const RefusedWatchCase& c = GetParam();
    const std::string head = std::string("No thread for ") + c.what + " (" +
                             std::make_error_code(std::errc::resource_unavailable_try_again).message() + "): ";
    LogLines log;
    {
        const ThreadRefusal refused;
        c.make();
        c.make();
    }
    int told = 0;
    for (const std::string& line : log.lines) {
        if (line.rfind(head, 0) == 0) {
            ++told;
            EXPECT_GT(line.size(), head.size()) << "the line says nothing of what is done without it";
        }
    }
    EXPECT_EQ(told, 1) << ::testing::PrintToString(log.lines);
}

INSTANTIATE_TEST_SUITE_P(Watches, RefusedWatchThreadTest, ::testing::ValuesIn(kRefusedWatchCases),
                         [](const ::testing::TestParamInfo<RefusedWatchCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
