#pragma once
// A PNG whose chunks run past the end of the file before its pixel data is
// whole. The decoder reads every chunk up to the end of its pixel data (its
// IDAT chunks) and none after: a file cut short there, or a chunk there
// whose length claims more than the file holds, can't give the image, and
// the decoder would walk (or, for a text chunk, allocate) whatever the
// length claims, up to 2 GB, before it found out. A file cut short after its
// pixel data (in a chunk after the last IDAT, or in its end chunk) is whole
// as far as the decoder reads it, and is no concern here.
#include "engine/images/PngChunks.h"

#include <string>

// Why the PNG's bytes end before its pixel data is whole, as the end of a
// log line ("its tRNS chunk runs past the end of the file"); empty when the
// chunks up to the last IDAT are whole, and for bytes that are no PNG. Read
// from the chunks the decoder is handed (PngChunks): each chunk before the
// first IDAT and each IDAT must end within the file. The check stops at the
// first other chunk after an IDAT, at an end chunk before them (the decoder
// reads nothing after it), and where what follows an IDAT is too short to
// name a chunk (that is left to the decoder, which reads it only while it
// still needs pixel data).
std::string PngCutShortBeforeItsPixels(const PngChunks& png);
