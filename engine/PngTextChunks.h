#pragma once
// A PNG's text and colour profile chunks (tEXt, zTXt, iTXt, iCCP) left out
// of the bytes handed to its decoder. The game uses none of them, and the
// decoder would inflate every compressed one while reading the header, for
// as long as it goes on: left out, they cost nothing whatever their size,
// and the picture decodes exactly as it would without them.
#include <string>

// The PNG's bytes without its text and colour profile chunks, wherever they
// are: `png` itself when it has none (or is no PNG), else `kept`, filled
// with the file's other bytes in their order. Chunks are walked by their
// lengths from the signature to the end chunk; where that structure is
// damaged (a chunk cut short or running past the file) the walk stops and
// the rest is kept as it is, for the decoder to judge.
const std::string& PngWithoutTextChunks(const std::string& png, std::string& kept);
