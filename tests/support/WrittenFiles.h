#pragma once
// A test that writes the files it reads into a temporary data folder of its
// own.
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

class WrittenFilesTest : public ::testing::Test
{
protected:
    // Writes data to the file `name` in the temporary folder; its path.
    std::string Write(const std::string& name, const std::vector<uint8_t>& data)
    {
        const std::string path = home.Path() + "/" + name;
        EXPECT_TRUE(WriteFileBytes(path, data));
        return path;
    }

    TempDataHome home;
};
