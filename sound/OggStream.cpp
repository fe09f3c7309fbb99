#include "sound/OggStream.h"

#include "engine/Files.h"
#include "engine/Log.h"
#include "sound/VorbisScan.h"

#include <cerrno>
#include <unistd.h>

#include <cstdio>

namespace {

void LogFault(const std::string& path, const std::string& fault)
{
    TLog::Instance()->Printf("ERROR: \"%s\" is not a valid Ogg Vorbis file: %s.", path.c_str(), fault.c_str());
}

} // namespace

std::unique_ptr<TOggFile> TOggFile::Open(const std::string& path)
{
    // A FIFO or a device would block the audio thread, or never end.
    const int fd = OpenRegularFile(path, false);
    if (fd < 0) {
        if (errno == ENOTSUP)
            LogNotRegularFile(path);
        return nullptr;
    }
    // libvorbis trusts the counts of a setup header, and a damaged one can
    // make it divide by zero or never end decoding: such a file is refused
    // before the decoder reads it.
    const std::string fault = FindVorbisSetupFault(fd);
    if (!fault.empty()) {
        LogFault(path, fault);
        ::close(fd);
        return nullptr;
    }
    FILE* file = ::fdopen(fd, "rb");
    if (!file) {
        ::close(fd);
        return nullptr;
    }
    std::unique_ptr<TOggFile> ogg(new TOggFile());
    if (ov_open(file, &ogg->mDecoder, nullptr, 0) < 0) {
        TLog::Instance()->Printf("Cannot open ogg file %s", path.c_str());
        std::fclose(file);
        ogg.reset(); // the decoder holds nothing to clear
        return nullptr;
    }
    // vorbisfile finds the links of a chained file by seeking about it, and
    // may find one that the reading from the start passed over (a page hidden
    // in another one's body): every link's headers are checked again where
    // vorbisfile read them.
    // (The first link, read from the start, was checked above.)
    for (int link = 1; ov_seekable(&ogg->mDecoder) && link < ov_streams(&ogg->mDecoder); ++link) {
        const std::string linkFault = FindVorbisSetupFault(fd, ogg->mDecoder.offsets[link], true);
        if (!linkFault.empty()) {
            LogFault(path, linkFault);
            return nullptr; // the destructor clears the decoder and closes the file
        }
    }
    const vorbis_info* info = ov_info(&ogg->mDecoder, -1);
    if (!info || info->channels < 1 || info->channels > 2 || info->rate < 1) {
        // Only mono and stereo can be handed to OpenAL as they are.
        TLog::Instance()->Printf("ERROR: \"%s\" is not a valid Ogg Vorbis file.", path.c_str());
        return nullptr; // the destructor clears the decoder and closes the file
    }
    ogg->mChannels = info->channels;
    ogg->mRate = info->rate;
    return ogg;
}

TOggFile::~TOggFile()
{
    // Only a decoder that opened owns the file; a failed ov_open leaves the
    // structure zeroed, which ov_clear accepts.
    ov_clear(&mDecoder);
}

long TOggFile::Read(char* dst, int size)
{
    if (mDecoderFailed)
        return OV_EBADLINK;
    int section = 0;
    // 16-bit words, little-endian, signed.
    const long result = ov_read(&mDecoder, dst, size, 0, 2, 1, &section);
    // The read that fails to make a link's decoder; the next one reads on
    // with the decoder made from the books libvorbis kept.
    if (result == OV_EBADLINK && !mLinksMadeAgain.insert(mDecoder.current_link).second)
        mDecoderFailed = true;
    return result;
}

bool TOggFile::Rewind()
{
    if (mDecoderFailed)
        return false;
    const int result = ov_raw_seek(&mDecoder, 0);
    if (result == OV_EBADLINK)
        mDecoderFailed = true;
    return result == 0;
}
