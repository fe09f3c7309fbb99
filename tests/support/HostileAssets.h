#pragma once
// Hostile versions of the files the game reads from assets/: the shipped
// text with extreme numbers, with extreme counts, or damaged; and the
// crafted files of the last round of hostile files (elements of many
// attributes, images declared huge and cut short, long definition chains).
#include "support/PngStreams.h"

#include <cstddef>
#include <string>

// The text with every number that is not part of a name (a run of digits
// with its sign, decimal point and exponent, not following a letter, digit
// or '_') replaced by the extreme values in turn, starting at the given one.
// The XML declaration's version is left alone.
std::string WithExtremeNumbers(const std::string& text, size_t firstExtreme = 0);

// An XML text whose longest list of elements (the element children of one
// element) is repeated until the document holds about `elements` elements,
// and whose list attribute of most entries (',' or ';' separated) holds
// `entries` copies of its first entry. Empty when the text doesn't parse.
std::string WithExtremeCounts(const std::string& text, size_t elements, size_t entries);

// The first half of the bytes followed by a run of bytes no reader expects.
std::string CutShort(const std::string& bytes);

// " a0=\"0\" a1=\"1\" ...": `count` distinct attributes.
std::string DistinctAttributes(size_t count);

// The text with the attributes added to its first element of that name
// (after the name); unchanged when it has none.
std::string WithAttributes(const std::string& text, const std::string& element, const std::string& attributes);
// The same with `count` distinct attributes.
std::string WithManyAttributes(const std::string& text, const std::string& element, size_t count);

// A PNG image that declares width x height RGBA pixels but holds `bytes`
// bytes in all: its pixel data is cut off.
std::string CutPng(int width, int height, size_t bytes);

// A font descriptor chain "DEFINE X1 (X0, X0); ... DEFINE Xn (Xn-1, Xn-1);"
// whose every line doubles the one before.
std::string DoublingDefines(int lines);
