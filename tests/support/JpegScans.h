#pragma once
// JPEG files put together scan by scan, every coefficient zero: a
// progressive file of any scan script, valid or not, and a sequential one,
// of one component or several with any sampling factors.
#include <string>
#include <vector>

struct JpegScan
{
    int ss, se, ah, al; // spectral band and successive approximation bits
    // Ids of the components the scan codes; none: every component of the
    // frame.
    std::vector<int> ids = {};
};

struct JpegFrameComponent
{
    int id, h, v; // id and sampling factors
};

struct JpegFrame
{
    int w, h;
    std::vector<JpegFrameComponent> components;
    // The frame marker: 0xC0 sequential, 0xC2 progressive (both Huffman).
    int marker = 0xC2;
};

// A w x h frame of n components with ids 1..n, none subsampled.
JpegFrame JpegFrameOf(int w, int h, int n, bool progressive = true);

// A marker segment: the marker, the length, the body.
std::string JpegSegment(int marker, const std::string& body);

// SOI, the quantisation and Huffman tables and the frame header.
std::string JpegStart(const JpegFrame& frame);

// A scan header (length as the components need) and entropy-coded data of
// zeros for the blocks the scan codes.
std::string JpegScanOf(const JpegFrame& frame, const JpegScan& scan);

// The whole file: start, the scans in order, EOI. A sequential frame gets
// each scan as a full one (Ss 0, Se 63, no approximation).
std::string ZeroJpeg(const JpegFrame& frame, const std::vector<JpegScan>& scans);

// A w x h grey JPEG whose scans follow the script (a progressive frame), or
// whose one sequential scan (Ss 0, Se 63) comes `scans.size()` times.
std::string GreyJpeg(int w, int h, bool progressive, const std::vector<JpegScan>& scans);

// A valid progressive script: the DC and the AC coefficients sent in two
// steps each (first the high bits, then the lowest).
std::vector<JpegScan> ValidProgression();

// The DC scan, then the same scan of all AC coefficients `acScans` times:
// each after the first sends again what the first sent, and makes the
// decoder walk the whole image again.
std::vector<JpegScan> RepeatedAcScans(int acScans);

// The DC of every component in one scan, then each AC coefficient of each
// component of the frame in 14 scans, one bit at a time from bit 13 down:
// 1 + 882 scans a component, none sending anything twice, each AC scan
// walking every block of its component.
std::vector<JpegScan> EveryBitScans(const JpegFrame& frame);
