#pragma once
// The desktop's opener as a test wants it: PATH leads only to a temporary
// folder, which holds an "xdg-open" shell script of the test's own or none
// at all. PATH is given back and the folder removed on destruction.
// OpenerGate makes openers that note their start and then wait for the test
// to let them end.
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>

class FakeOpener
{
public:
    // body: the script's lines after its start, which gives it the system's
    // PATH back; null leaves no opener in PATH.
    explicit FakeOpener(const char* body)
    {
        char folder[] = "/tmp/rz-opener-XXXXXX";
        EXPECT_NE(mkdtemp(folder), nullptr);
        mFolder = folder;
        if (body) {
            const std::string script = Script();
            EXPECT_TRUE(WriteTextFile(script, std::string("#!/bin/sh\nPATH=/usr/bin:/bin\n") + body + "\n"));
            EXPECT_EQ(chmod(script.c_str(), 0755), 0);
        }
        if (const char* path = std::getenv("PATH"))
            mOldPath = path;
        setenv("PATH", mFolder.c_str(), 1);
    }
    ~FakeOpener()
    {
        setenv("PATH", mOldPath.c_str(), 1);
        RemoveTree(mFolder);
    }
    FakeOpener(const FakeOpener&) = delete;
    FakeOpener& operator=(const FakeOpener&) = delete;

    const std::string& Folder() const { return mFolder; }
    std::string Script() const { return mFolder + "/xdg-open"; }

private:
    std::string mFolder;
    std::string mOldPath;
};

// Openers that write their argument to a list as they start and then wait
// (at most a minute) until the test opens the gate, and only then end with
// the status given: what such an opener does never hangs on how fast the
// machine is. The files lie in the folder given; the environment names them
// (RZ_GATE, RZ_STARTS) while the gate lives.
class OpenerGate
{
public:
    explicit OpenerGate(const std::string& folder)
        : mGate(folder + "/gate"),
          mStarts(folder + "/starts")
    {
        RemoveTree(mGate);
        RemoveTree(mStarts);
        setenv("RZ_GATE", mGate.c_str(), 1);
        setenv("RZ_STARTS", mStarts.c_str(), 1);
    }
    ~OpenerGate()
    {
        unsetenv("RZ_GATE");
        unsetenv("RZ_STARTS");
    }
    OpenerGate(const OpenerGate&) = delete;
    OpenerGate& operator=(const OpenerGate&) = delete;

    // The script's body for FakeOpener.
    static std::string Body(int status)
    {
        return "printf '%s\\n' \"$1\" >> \"$RZ_STARTS\"; n=0;"
               " while [ ! -e \"$RZ_GATE\" ] && [ $n -lt 6000 ]; do sleep 0.01; n=$((n+1)); done; exit " +
               std::to_string(status);
    }
    // Every opener waiting and every one started later ends.
    void Open() { EXPECT_TRUE(WriteTextFile(mGate, "open")); }
    // The openers started so far, as far as they have noted it.
    int Starts() const
    {
        std::ifstream list(mStarts);
        int count = 0;
        for (std::string line; std::getline(list, line);)
            ++count;
        return count;
    }

private:
    std::string mGate;
    std::string mStarts;
};
