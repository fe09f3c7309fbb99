#pragma once
// An Ogg Vorbis file decoded with vorbisfile, as a PCM source.
#include "sound/PcmSource.h"

#include <vorbis/vorbisfile.h>

class TOggFile : public TPcmSource
{
public:
    // Opens path. A missing file gives null without a message; a file that is
    // not Ogg Vorbis, or one whose headers would make the decoder fault,
    // gives null and is reported in the log.
    static std::unique_ptr<TOggFile> Open(const std::string& path);
    ~TOggFile() override;
    TOggFile(const TOggFile&) = delete;
    TOggFile& operator=(const TOggFile&) = delete;

    long Read(char* dst, int size) override;
    bool Rewind() override;
    int Channels() const override { return mChannels; }
    long Rate() const override { return mRate; }

private:
    TOggFile() = default;

    OggVorbis_File mDecoder{};
    // libvorbis could not make the decoder of a link (or found a page of no
    // link). It keeps the codebooks it half made and, asked again to read or
    // seek, makes the decoder from them and divides by zero: the file is not
    // read again. The check at opening refuses every such file it finds; this
    // holds for any it would miss.
    bool mDecoderFailed = false;
    int mChannels = 0;
    long mRate = 0;
};
