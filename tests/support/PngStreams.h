#pragma once
// PNG files put together byte by byte: zlib streams as different encoders
// write them (stored blocks, one fixed code per byte, zeros at the best
// ratio deflate has), the raw rows of any PNG format, and the crafted PNGs
// made from them.
#include <cstddef>
#include <cstdint>
#include <string>

// A zlib stream of `count` zero bytes at about 1,032 to 1: a dynamic block
// whose copies of 258 bytes at distance 1 take two bits each. Made in time
// proportional to its own size.
std::string ZlibOfZeros(uint64_t count);
// The bytes in stored blocks of at most blockBytes each (no compression at
// all, as an encoder writes data it can't shrink).
std::string ZlibStored(const std::string& raw, size_t blockBytes);
// Pieces to put a zlib stream together by hand: the header ZlibStored
// writes, one stored block of the bytes (at most 65,535; empty, it is what
// an encoder's flush writes), the check value of all the bytes.
extern const char kZlibHeader[3];
std::string DeflateStoredBlock(const std::string& bytes, bool last);
std::string ZlibCheckValue(const std::string& raw);
// The bytes in one block of the fixed codes, each byte a literal of its own
// (9 bits for bytes from 144 up), as the simplest encoders write them.
std::string ZlibLiteralsOnly(const std::string& raw);

// The bytes compressed by zlib at that level, in one go.
std::string ZlibCompressed(const std::string& bytes, int level);

// Appends a chunk with its length and check value.
void AppendPngChunk(std::string& png, const char* type, const std::string& data);

// The raw rows of a w x h PNG of that bit depth, colour type and interlace
// method: for each row of each pass, filter type 0 and the packed pixels,
// varied bytes drawn from the seed.
std::string PngRawRows(uint32_t w, uint32_t h, int depth, int colourType, int interlace, uint32_t seed);
// A PNG of that header whose pixel data is the given zlib stream, with
// `before` (whole chunks) ahead of the data; a palette image gets a palette
// of every index its depth allows.
std::string PngOfStream(uint32_t w, uint32_t h, int depth, int colourType, int interlace, const std::string& zlib,
                        const std::string& before = std::string());
// The same with the given chunks (whole, IDAT and others) between the
// header (and palette) and the end.
std::string PngOfChunks(uint32_t w, uint32_t h, int depth, int colourType, int interlace, const std::string& chunks);

// A whole, valid PNG image of width x height RGBA pixels, all transparent
// black: a file of about 1/1,000 of the 4 x width x height bytes it decodes
// to.
std::string ClearPng(int width, int height);

// A valid w x h RGBA PNG (all transparent black) whose compressed stream
// goes on with zeros past its rows, so that its pixel data takes about
// dataBytes bytes: about 1,032 times as many zeros as that.
std::string RunOnPng(int w, int h, uint64_t dataBytes);

// A valid 16x16 PNG that carries, before its pixel data, `chunks` zTXt
// chunks whose text inflates to `eachInflatesTo` zero bytes.
std::string PngWithPackedText(int chunks, uint64_t eachInflatesTo);
