// Ogg Vorbis sound files. The input is written as a sound file, opened as
// the sound back end opens it (through the check of its setup headers) and
// read to its end, retrying after errors as a stream refill does (a file
// whose decoder libvorbis makes only at the second read plays on after its
// one failed read), then read again from its start. The mutator writes every page's check value anew
// after each change, so that changes reach the headers and the audio instead
// of ending at the page check; one change in eight also renumbers the pages
// from a place on (a stream numbered from 1, 1000, or just below the
// numbers' wrap-around at 2^31 or 2^32, pages numbered anew inside a link).
#include "engine/files/Files.h"
#include "fuzz/FuzzEnv.h"
#include "sound/OggStream.h"
#include "support/OggPages.h"

#include <random>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    size = LLVMFuzzerMutate(data, size, maxSize);
    MendOggChecksums(data, size);
    std::minstd_rand random(seed);
    if (size > 0 && random() % 8 == 0) {
        const uint32_t offsets[] = {1, 1000, 0x7FFFFFFBu, 0xFFFFFFFBu, static_cast<uint32_t>(random())};
        const uint32_t offset = offsets[random() % 5];
        // From the start half of the time, else from a byte of the file.
        const size_t from = random() % 2 ? 0 : random() % size;
        OffsetOggPageNumbers(data, size, offset, from);
    }
    return size;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSetUp();
    return 0;
}

namespace {

// At most 4 MB of samples, in the blocks a refill asks for, with as many
// errors in a row as a refill takes.
void ReadToEnd(TOggFile& ogg)
{
    static char block[49152];
    long total = 0;
    int errors = 0;
    while (total < (4L << 20)) {
        const long n = ogg.Read(block, sizeof block);
        if (n == 0)
            break;
        if (n < 0) {
            if (++errors >= 8)
                break;
            continue;
        }
        errors = 0;
        FUZZ_CHECK(n <= static_cast<long>(sizeof block));
        // Whole frames of the channels given (a sound of more than two
        // mixed down to stereo).
        FUZZ_CHECK(n % (2 * ogg.Channels()) == 0);
        total += n;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzWriteUserFile("user:fuzz.ogg", data, size))
        return 0;
    std::unique_ptr<TOggFile> ogg = TOggFile::Open(ResolvePath("user:fuzz.ogg"));
    if (!ogg)
        return 0;
    FUZZ_CHECK(ogg->Channels() == 1 || ogg->Channels() == 2);
    FUZZ_CHECK(ogg->Rate() > 0);
    ReadToEnd(*ogg);
    if (ogg->Rewind())
        ReadToEnd(*ogg);
    return 0;
}
