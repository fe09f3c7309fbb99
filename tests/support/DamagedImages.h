#pragma once
// Image files damaged the way a hostile data folder damages them.
#include <string>

// The bytes of a good 2x2 PNG whose header, with a valid check value, claims
// w x h: the decoder sets out to decode that size and runs out of data.
std::string PngDeclaringSize(int w, int h);
