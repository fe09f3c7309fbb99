#pragma once
// Grey JPEG files put together scan by scan, every coefficient zero: a
// progressive file of any scan script, valid or not, and a sequential one.
#include <string>
#include <vector>

struct JpegScan
{
    int ss, se, ah, al; // spectral band and successive approximation bits
};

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
