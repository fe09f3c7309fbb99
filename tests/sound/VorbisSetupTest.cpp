// Vorbis setup headers that libvorbis reads without complaint but faults on
// when it makes its decoder or decodes with it, written field by field: the
// check finds each fault, and agrees with libvorbis on what it refuses.
#include "sound/VorbisSetup.h"

#include <gtest/gtest.h>

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class BitWriter
{
public:
    BitWriter() { oggpack_writeinit(&mBits); }
    ~BitWriter() { oggpack_writeclear(&mBits); }
    BitWriter(const BitWriter&) = delete;
    BitWriter& operator=(const BitWriter&) = delete;

    void Put(unsigned long value, int bits) { oggpack_write(&mBits, value, bits); }
    void Magic(int type)
    {
        Put(static_cast<unsigned long>(type), 8);
        for (char c : std::string("vorbis"))
            Put(static_cast<unsigned char>(c), 8);
    }
    std::vector<unsigned char> Bytes()
    {
        unsigned char* data = oggpack_get_buffer(&mBits);
        return std::vector<unsigned char>(data, data + oggpack_bytes(&mBits));
    }

private:
    oggpack_buffer mBits{};
};

int BitsOf(unsigned long v)
{
    int bits = 0;
    for (; v; v >>= 1)
        ++bits;
    return bits;
}

// A codebook of two entries with one-bit codewords.
void SmallBook(BitWriter& w, int dim, int mapType)
{
    w.Put(0x564342, 24);
    w.Put(static_cast<unsigned long>(dim), 16);
    w.Put(2, 24);
    w.Put(0, 1); // lengths one by one
    w.Put(0, 1); // every entry used
    w.Put(0, 5); // length 1
    w.Put(0, 5);
    w.Put(static_cast<unsigned long>(mapType), 4);
    if (mapType == 0)
        return;
    w.Put(0, 32); // minimum 0
    w.Put(0, 32); // delta 0
    w.Put(0, 4);  // one bit per value
    w.Put(0, 1);
    // Values: the largest v with v^dim <= 2 (type 1), entries * dim (type 2).
    const int values = mapType == 1 ? (dim == 0 ? 0 : dim == 1 ? 2 : 1) : 2 * dim;
    for (int i = 0; i < values; ++i)
        w.Put(static_cast<unsigned long>(i & 1), 1);
}

// A codebook of entries (a power of two) codewords all of the same length,
// written as one run, with one value per entry when dim > 0.
void RunBook(BitWriter& w, unsigned long entries, int dim)
{
    const int length = BitsOf(entries) - 1;
    w.Put(0x564342, 24);
    w.Put(static_cast<unsigned long>(std::max(dim, 1)), 16);
    w.Put(entries, 24);
    w.Put(1, 1); // runs by rising length, from length 1
    w.Put(0, 5);
    for (int l = 1; l < length; ++l)
        w.Put(0, BitsOf(entries)); // no entry of this length
    w.Put(entries, BitsOf(entries));
    if (dim == 0) {
        w.Put(0, 4);
        return;
    }
    w.Put(1, 4);
    w.Put(0, 32);
    w.Put(0, 32);
    w.Put(0, 4);
    w.Put(0, 1);
    w.Put(1, 1); // one value: 1^dim <= entries < 2^dim
}

struct Shape
{
    int groupDim = 1;     // dimensions of the residue's partition book
    int stageDim = 1;     // dimensions of its one stage book
    int stageMapType = 1; // value layout of the stage book
    int residueType = 0;
    unsigned long bigBook = 0; // entries of an extra book, 0 for none
    int wideBooks = 0;         // extra books of 4096 entries of 2047 values
};

// A mono setup header: the books, one floor of type 1, one residue, one
// mapping, one mode.
std::vector<unsigned char> SetupHeader(const Shape& shape)
{
    BitWriter w;
    w.Magic(5);
    w.Put(static_cast<unsigned long>(2 + (shape.bigBook ? 1 : 0) + shape.wideBooks - 1), 8);
    SmallBook(w, shape.groupDim, 0);
    SmallBook(w, shape.stageDim, shape.stageMapType);
    if (shape.bigBook)
        RunBook(w, shape.bigBook, 0);
    for (int i = 0; i < shape.wideBooks; ++i)
        RunBook(w, 4096, 2047);
    w.Put(0, 6); // one time-domain placeholder
    w.Put(0, 16);
    w.Put(0, 6); // one floor, type 1, no partitions, multiplier 1, range 16
    w.Put(1, 16);
    w.Put(0, 5);
    w.Put(0, 2);
    w.Put(4, 4);
    w.Put(0, 6); // one residue
    w.Put(static_cast<unsigned long>(shape.residueType), 16);
    w.Put(0, 24);   // begin
    w.Put(128, 24); // end
    w.Put(15, 24);  // partitions of 16
    w.Put(1, 6);    // two partition classes
    w.Put(0, 8);    // partition book
    w.Put(1, 3);    // class 0: one stage
    w.Put(0, 1);
    w.Put(0, 3);    // class 1: none
    w.Put(0, 1);
    w.Put(1, 8);    // the stage book
    w.Put(0, 6);    // one mapping of type 0, one submap, no coupling
    w.Put(0, 16);
    w.Put(0, 1);
    w.Put(0, 1);
    w.Put(0, 2);
    w.Put(0, 8);
    w.Put(0, 8);
    w.Put(0, 8);
    w.Put(0, 6); // one mode
    w.Put(0, 1);
    w.Put(0, 16);
    w.Put(0, 16);
    w.Put(0, 8);
    w.Put(1, 1); // framing
    return w.Bytes();
}

std::vector<unsigned char> IdHeader()
{
    BitWriter w;
    w.Magic(1);
    w.Put(0, 32);     // version
    w.Put(1, 8);      // mono
    w.Put(22050, 32); // rate
    w.Put(0, 32);
    w.Put(0, 32);
    w.Put(0, 32);
    w.Put(8, 4);  // blocks of 256
    w.Put(11, 4); // and 2048
    w.Put(1, 1);
    return w.Bytes();
}

std::vector<unsigned char> CommentHeader()
{
    BitWriter w;
    w.Magic(3);
    w.Put(0, 32); // no vendor text
    w.Put(0, 32); // no comments
    w.Put(1, 1);
    return w.Bytes();
}

// Whether libvorbis reads the three headers; with makeDecoder, a header it
// reads must also give a decoder.
bool LibvorbisReads(const std::vector<unsigned char>& setup, bool makeDecoder = false)
{
    vorbis_info info;
    vorbis_comment comment;
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
    std::vector<std::vector<unsigned char>> headers = {IdHeader(), CommentHeader(), setup};
    bool read = true;
    for (size_t i = 0; i < headers.size() && read; ++i) {
        ogg_packet packet{};
        packet.packet = headers[i].data();
        packet.bytes = static_cast<long>(headers[i].size());
        packet.b_o_s = i == 0;
        packet.packetno = static_cast<ogg_int64_t>(i);
        read = vorbis_synthesis_headerin(&info, &comment, &packet) == 0;
    }
    if (read && makeDecoder) {
        vorbis_dsp_state decoder;
        EXPECT_EQ(vorbis_synthesis_init(&decoder, &info), 0);
        vorbis_dsp_clear(&decoder);
    }
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return read;
}

struct SetupCase
{
    const char* name;
    Shape shape;
    VorbisSetupCheck::Result result;
    const char* fault;
};

TEST(VorbisSetupTest, FindsWhatTheDecoderFaultsOn)
{
    const SetupCase cases[] = {
        {"sound", {}, VorbisSetupCheck::kSound, ""},
        {"sound, residue type 1", {1, 1, 1, 1}, VorbisSetupCheck::kSound, ""},
        {"sound, residue type 2", {1, 1, 1, 2}, VorbisSetupCheck::kSound, ""},
        {"sound, values listed", {1, 2, 2, 0}, VorbisSetupCheck::kSound, ""},
        // vorbis_book_decodevs_add divides the partition by the dimensions.
        {"stage book of no dimensions, residue type 0", {1, 0, 2, 0}, VorbisSetupCheck::kFaulty,
         "a residue codebook with no dimensions"},
        // vorbis_book_decodev_add and vorbis_book_decodevv_add never move on.
        {"stage book of no dimensions, residue type 1", {1, 0, 2, 1}, VorbisSetupCheck::kFaulty,
         "a residue codebook with no dimensions"},
        {"stage book of no dimensions, residue type 2", {1, 0, 2, 2}, VorbisSetupCheck::kFaulty,
         "a residue codebook with no dimensions"},
        // _book_maptype1_quantvals counts up for ever.
        {"lattice book of no dimensions", {1, 0, 1, 2}, VorbisSetupCheck::kFaulty,
         "a codebook of value vectors with no dimensions"},
        // vorbis_book_init_decode puts 12 bytes a codeword on the stack.
        {"a million codewords", {1, 1, 1, 0, 1ul << 20}, VorbisSetupCheck::kFaulty,
         "a codebook too large for the decoder's stack"},
        // ... and 2047 floats for each of 4096 entries, in every book.
        {"wide books", {1, 1, 1, 0, 0, 8}, VorbisSetupCheck::kFaulty, "codebooks too large to decode"},
        {"65536 codewords", {1, 1, 1, 0, 1ul << 16}, VorbisSetupCheck::kSound, ""},
        // res0_unpack refuses a partition book of no dimensions itself.
        {"partition book of no dimensions", {0, 1, 1, 0}, VorbisSetupCheck::kRefused, ""},
    };
    for (const SetupCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<unsigned char> setup = SetupHeader(c.shape);
        const VorbisSetupCheck check = CheckVorbisSetup(setup.data(), setup.size(), 1);
        EXPECT_EQ(check.result, c.result);
        EXPECT_EQ(check.fault, c.fault);
        // Every faulty header is one libvorbis takes.
        EXPECT_EQ(LibvorbisReads(setup, c.result == VorbisSetupCheck::kSound),
                  c.result != VorbisSetupCheck::kRefused);
    }
}

TEST(VorbisSetupTest, CutHeadersAreRefusedAsLibvorbisRefusesThem)
{
    const std::vector<unsigned char> whole = SetupHeader({});
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        const std::vector<unsigned char> part(whole.begin(), whole.begin() + static_cast<long>(cut));
        EXPECT_EQ(CheckVorbisSetup(part.data(), part.size(), 1).result, VorbisSetupCheck::kRefused);
        EXPECT_FALSE(LibvorbisReads(part));
    }
}

} // namespace
