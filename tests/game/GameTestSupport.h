#pragma once
// Helpers for the game data tests: fixture files copied into the temporary
// user folder, so loaders read them through "user:" names.
#include "support/TestEnv.h"

#include <cstdint>
#include <string>
#include <vector>

// Copies tests/fixtures/<fixture> to <user folder>/<userName>; false on failure.
bool InstallFixture(const TempDataHome& home, const std::string& fixture, const std::string& userName);

// Little-endian byte builders for expected file layouts.
void PutInt(std::vector<uint8_t>& out, int32_t value);
void Put16(std::vector<uint8_t>& out, int value);
void PutString(std::vector<uint8_t>& out, const std::string& text);
