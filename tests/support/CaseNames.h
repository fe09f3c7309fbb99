#pragma once
// Names of parameterised test cases.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

// A test name from the case's label: its letters and digits, any other
// character as '_'.
template <class Case>
std::string LabelName(const ::testing::TestParamInfo<Case>& info)
{
    std::string out;
    for (const char* p = info.param.label; *p; ++p)
        out += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return out;
}
