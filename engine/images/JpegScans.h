#pragma once
// The scans of a JPEG as the decoder would run them, read from the file's
// structure alone (markers, frame and scan headers; no entropy-coded data
// is decoded). Each scan walks every block of each component it codes, so
// the decoder's time goes with the scans' walks, not with the image: a
// progressive file may send each bit of each coefficient in a scan of its
// own, hundreds of scans a component, without sending anything twice.
#include <cstdint>
#include <string>

// Most times the scans of a JPEG may walk the image's blocks, on average
// over all its blocks. Encoders walk them far fewer times: a sequential
// file once, libjpeg's progression 5 to 6 times (10 scans of a colour
// image, 6 of a grey one), optimising encoders' scripts of a few dozen
// scans up to about 25 (every scan of a grey image walks all its blocks).
// Sending every bit of every coefficient in a scan of its own, without
// sending anything twice, walks them 883 times.
constexpr uint64_t kMaxJpegWalksPerBlock = 64;

struct JpegScanWalk
{
    // Scans the decoder would run, up to the first that sends again what an
    // earlier scan sent (counted) or the first header it refuses (not).
    int scans = 0;
    // The number (from 1) of the first scan that sends coefficient bits an
    // earlier scan sent (in a sequential JPEG, codes a component an earlier
    // scan coded); 0 when none does.
    int repeatedScan = 0;
    // Scan headers looked at, the one the decoder refuses included.
    int headersRead = 0;
    // The walk stopped at a header the decoder refuses (a scan before the
    // frame or naming a component the frame lacks or the same one twice,
    // scan parameters it does not take, a second frame, a frame it can't
    // decode): it never reads past it, and neither does the walk.
    bool refusedHeader = false;
    // Blocks of the image (every component, padded to whole MCUs), and
    // blocks the counted scans walk in all.
    uint64_t imageBlocks = 0;
    uint64_t blocksWalked = 0;
};

// Walks the scans of a JPEG (bytes from SOI on) as the decoder finds them:
// segments are skipped by their length, and any other byte up to the next
// 0xFF (entropy-coded data, stray bytes) is passed over.
JpegScanWalk WalkJpegScans(const std::string& bytes);

// Why the decoder would spend far more time on the JPEG than its image
// needs, as the end of a log line ("scan 3 sends again what an earlier scan
// sent", "its 3529 scans walk the image's blocks 883 times, more than 64");
// empty when it would not.
std::string JpegExcess(const std::string& bytes);
