/*
 * Reduces decoded audio to a byte count and a running checksum, so two decodes can be compared
 * without keeping their samples. DecodeAll drives any read function, and the two file decoders
 * hand it ov_read with 16-bit signed little-endian output. A file that can't be opened gives the
 * empty Pcm.
 */
#include "support/VorbisPcm.h"

#include <vorbis/vorbisfile.h>

void Pcm::Add(const char* data, long n)
{
    bytes += n;
    // The multiplication after each byte makes the sum depend on the order of the bytes, while the
    // split into reads has no effect.
    for (long i = 0; i < n; ++i)
        sum = (sum ^ static_cast<unsigned char>(data[i])) * 1099511628211ull;
}

Pcm DecodeAll(const std::function<long(char*, int)>& read)
{
    Pcm pcm;
    char buffer[4096];
    int errors = 0;
    for (int i = 0; i < kMaxPcmReads && errors < 8; ++i) {
        const long n = read(buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            ++errors;
            continue;
        }
        pcm.Add(buffer, n);
    }
    return pcm;
}

Pcm StraightDecode(const std::string& path, bool again)
{
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) < 0)
        return Pcm();
    int section = 0;
    const auto read = [&](char* buffer, int size) { return ov_read(&file, buffer, size, 0, 2, 1, &section); };
    Pcm pcm = DecodeAll(read);
    if (again)
        pcm = ov_raw_seek(&file, 0) == 0 ? DecodeAll(read) : Pcm();
    ov_clear(&file);
    return pcm;
}

Pcm FromStartDecode(const std::string& path)
{
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) < 0)
        return Pcm();
    Pcm pcm;
    if (ov_raw_seek(&file, 0) == 0) {
        int section = 0;
        pcm = DecodeAll([&](char* buffer, int size) { return ov_read(&file, buffer, size, 0, 2, 1, &section); });
    }
    ov_clear(&file);
    return pcm;
}
