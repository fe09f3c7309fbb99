#pragma once
// What the bytes of a PNG or JPEG file hold beyond what its image can need.
// The decoders spend time in proportion to such data, not to the image: a
// PNG's compressed pixel data is inflated to its end even when it goes on
// long past the last row, its compressed text and colour profile chunks are
// inflated while its header is read, and every scan of a JPEG walks every
// block of the components it codes again (engine/JpegScans.h). Read from
// the file's structure, but for a PNG's pixel data, which is inflated (and
// thrown away) up to one byte past the rows its header needs.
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

// The most compressed pixel data (its IDAT chunks together) a PNG with this
// header can need: its raw rows as the most wasteful encoders store them,
// in stored blocks or one 9-bit code per byte, flushed after every row.
uint64_t PngPixelDataNeed(uint32_t width, uint32_t height, int bitDepth, int colourType, int interlace);

// Most bytes of compressed text and colour profile chunks a PNG may carry
// before its pixel data (the decoder inflates each while reading the header).
constexpr uint64_t kMaxPngPackedExtras = 64 * 1024;

// Why the file holds more data than its image can need, as the end of a log
// line ("8388620 bytes of pixel data, more than a 16x16 image can need
// (1335)"); empty when it does not, and for bytes that are neither a PNG nor
// a JPEG. A PNG holds too much when its compressed pixel data is larger than
// its header can need, when it carries more compressed text and colour
// profiles than kMaxPngPackedExtras, or when its pixel data inflates past
// its raw rows ("its pixel data inflates past the 16x16 image's size (1040
// bytes)"): the stream the decoder reads, its IDAT chunks up to the first
// other chunk, is inflated until it ends, breaks or gives a byte more than
// the rows. A stream that breaks or ends short of the rows is left to the
// decoder, which reads no further than that. A JPEG holds too much when one
// of its scans sends coefficient bits that an earlier scan already sent (or,
// in a sequential JPEG, a component an earlier scan already coded): no valid
// JPEG does; and when its scans walk the image's blocks more than
// kMaxJpegWalksPerBlock times on average ("its 3529 scans walk the image's
// blocks 883 times, more than 64"), far more than any encoder's scans do.
// Scans from the first header the decoder refuses on are not counted: it
// reads none of them.
std::string ImageDataExcess(const std::string& bytes);

// Bytes of PNG pixel data ImageDataExcess inflated since the start (all
// threads); for diagnostics and tests.
uint64_t PngPixelBytesInflated();
