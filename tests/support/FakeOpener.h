#pragma once
// The desktop's opener as a test wants it: PATH leads only to a temporary
// folder, which holds an "xdg-open" shell script of the test's own or none
// at all. PATH is given back and the folder removed on destruction.
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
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
