#pragma once
// An X server of the benchmark's own (Xvfb) and the environment that sends
// SDL's video to it, drawn by SDL's software renderer; the environment is
// put back at the end. For the benchmarks that measure the game as it runs
// in a real window.
#include "support/VirtualXServer.h"

#include <memory>
#include <string>

class XServerStage
{
public:
    XServerStage();
    ~XServerStage();
    XServerStage(const XServerStage&) = delete;
    XServerStage& operator=(const XServerStage&) = delete;

    // Why the benchmark can't run (no Xvfb, or it did not start); empty
    // when it can.
    const std::string& Problem() const { return mProblem; }

private:
    struct Saved
    {
        const char* name;
        bool had;
        std::string value;
    };
    void Set(const char* name, const std::string& value);

    std::unique_ptr<VirtualXServer> mServer;
    std::string mProblem;
    Saved mSaved[3] = {};
    int mSavedCount = 0;
};
