#pragma once
// An Ogg Vorbis file decoded with vorbisfile, as a PCM source.
#include "sound/PcmSource.h"

#include <vorbis/vorbisfile.h>

#include <set>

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
    // libvorbis could not make the decoder of a link: the check at opening
    // found the codebook it stops at, and the decoder it makes from what it
    // kept at the next read safe; it makes that one at every later read of
    // the link. The links whose decoder failed once, by number.
    std::set<int> mLinksMadeAgain;
    // A failure no such read explains (a link's decoder failing twice, a
    // seek that failed): the file is not read again.
    bool mDecoderFailed = false;
    int mChannels = 0;
    long mRate = 0;
};
