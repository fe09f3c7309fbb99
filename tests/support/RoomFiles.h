#pragma once
// The room files the fuzzers, benchmarks and content checks work on: the
// main menu's room and every sample room, as names the loaders take
// (relative to assets/), sorted.
#include <string>
#include <vector>

std::vector<std::string> RoomFiles();
