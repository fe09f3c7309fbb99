#pragma once
// What the bytes of a PNG or JPEG file hold beyond what its image can need.
// The decoders spend time in proportion to such data, not to the image: a
// PNG's compressed pixel data is inflated to its end even when it goes on
// long past the last row, and every scan of a JPEG walks every block of
// the components it codes again (engine/images/JpegScans.h). Read from the file's
// structure, but for a PNG's pixel data, which is inflated (and thrown away)
// up to one byte past the rows its header needs. A PNG's chunks that can't
// change its pixels are no concern here: they are never handed to the
// decoder (PngChunks.h), and the bytes checked are the ones it is handed.
#include <cstdint>
#include <string>

// What a PNG's compressed pixel data inflates to: its raw rows (for each
// row of each interlace pass, a filter byte and the packed pixels). All
// ones for a side past any a decoder takes.
struct PngRawSize
{
    uint64_t bytes = 0;
    uint64_t rows = 0;
};
PngRawSize PngRawSizeOf(uint32_t width, uint32_t height, int bitDepth, int colourType, int interlace);

// The most compressed pixel data (the data of its IDAT chunks together, not
// their lengths, types and check values) a PNG with this header can need:
// its raw rows (R bytes in N rows, interlace passes included) as the most
// wasteful encoders write them, in stored blocks of a few hundred bytes or
// in fixed codes of 9 bits a byte, with a flush (one or more empty stored
// blocks) after every row:
//   R + R/8 + 5 * (R/256 + 1) + 40 * N + 79.
// UINT64_MAX for a side past any a decoder takes.
uint64_t PngPixelDataNeed(uint32_t width, uint32_t height, int bitDepth, int colourType, int interlace);

// Why the file holds more data than its image can need, as the end of a log
// line ("8388620 bytes of pixel data, more than a 16x16 image can need
// (1914)"); empty when it does not, and for bytes that are neither a PNG nor
// a JPEG. The bytes to check are those handed to the decoder: a PNG's
// without the chunks that can't change its pixels (so IDAT chunks parted
// only by such chunks make one stream). A PNG holds too much when its compressed
// pixel data is larger than its header can need (PngPixelDataNeed), or when
// its pixel data inflates past its raw rows ("its pixel data inflates past
// the 16x16 image's size (1040 bytes)"): the stream the decoder reads, its
// IDAT chunks up to the first other chunk, is inflated until it ends, breaks
// or gives a byte more than the rows. A stream that breaks or ends short of
// the rows is left to the decoder, which reads no further than that. A JPEG
// holds too much when one of its scans sends coefficient bits that an
// earlier scan already sent (or, in a sequential JPEG, a component an
// earlier scan already coded): no valid JPEG does; and when its scans walk
// the image's blocks more than kMaxJpegWalksPerBlock times on average ("its
// 3529 scans walk the image's blocks 883 times, more than 64"), far more
// than any encoder's scans do. Scans from the first header the decoder
// refuses on are not counted: it reads none of them.
std::string ImageDataExcess(const std::string& bytes);
// The same for a PNG whose chunks were walked already.
class PngChunks;
std::string PngDataExcess(const PngChunks& png);

// Bytes of PNG pixel data ImageDataExcess inflated since the start (all
// threads); for diagnostics and tests.
uint64_t PngPixelBytesInflated();
