#pragma once
// The samples a Vorbis file decodes to, as a count and a checksum, read by
// the game's reader or by vorbisfile alone.
#include <cstdint>
#include <functional>
#include <string>

struct Pcm
{
    long bytes = 0;
    uint64_t sum = 1469598103934665603ull;

    void Add(const char* data, long n);
    bool operator==(const Pcm& o) const { return bytes == o.bytes && sum == o.sum; }
};

// The path of a file shipped under assets/.
inline std::string ShippedAsset(const std::string& name)
{
    return std::string(RZ_SOURCE_DIR) + "/assets/" + name;
}

// Reads are bounded: a decoder that never ends fails the test instead of
// hanging it (the files hold seconds; 100,000 reads is far more).
constexpr int kMaxPcmReads = 100000;

// Reads until the end, reading on after an error and giving up after 8.
Pcm DecodeAll(const std::function<long(char*, int)>& read);

// vorbisfile alone: ov_read to the end, reading on after each error. With
// again, the samples of a second reading after a raw seek to the start (as
// the game's reader rewinds).
Pcm StraightDecode(const std::string& path, bool again = false);

// vorbisfile alone from the file's first byte (a raw seek to the start
// before the first read), as the game's reader reads a sound after opening
// it and after each rewind. Right after its open of a chained file whose
// first link's audio fits in one page, vorbisfile begins with the second
// link.
Pcm FromStartDecode(const std::string& path);

// A reader of the game's (anything with Read(char*, int)) from where it
// stands to the end.
template <class Reader>
Pcm GameDecode(Reader& reader)
{
    return DecodeAll([&](char* buffer, int size) { return reader.Read(buffer, size); });
}
