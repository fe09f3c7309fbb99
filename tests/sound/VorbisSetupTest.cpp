// Vorbis setup headers that libvorbis reads without complaint but faults on
// when it makes its decoder or decodes with it, written field by field: the
// check finds each fault, and agrees with libvorbis on what it refuses.
// Codebooks libvorbis can't make a decoder of: the check finds the same
// ones, and refuses only the headers whose decoder made again with that book
// and the later ones empty would fault.
#include "sound/VorbisDecoderCheck.h"
#include "sound/VorbisSetup.h"

#include <gtest/gtest.h>

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <random>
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

// One residue from its start on (samples 0 to 128, in partitions of 16, two
// partition classes: one stage, none), one mapping of type 0 with one
// submap and no coupling, one mode of short blocks, and the framing bit.
void ResidueToEnd(BitWriter& w, int residueType, unsigned long begin, int partitionBook, int stageBook)
{
    w.Put(0, 6); // one residue
    w.Put(static_cast<unsigned long>(residueType), 16);
    w.Put(begin, 24);
    w.Put(128, 24); // end
    w.Put(15, 24);  // partitions of 16
    w.Put(1, 6);    // two partition classes
    w.Put(static_cast<unsigned long>(partitionBook), 8);
    w.Put(1, 3); // class 0: one stage
    w.Put(0, 1);
    w.Put(0, 3); // class 1: none
    w.Put(0, 1);
    w.Put(static_cast<unsigned long>(stageBook), 8);
    w.Put(0, 6); // one mapping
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
    ResidueToEnd(w, shape.residueType, 0, 0, 1);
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
    const VorbisDecoderMaking making = MakeVorbisDecoder({IdHeader(), CommentHeader(), setup}, makeDecoder);
    if (making != VorbisDecoderMaking::kRefused && makeDecoder) {
        EXPECT_EQ(making, VorbisDecoderMaking::kMade);
    }
    return making != VorbisDecoderMaking::kRefused;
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

namespace {

// A codebook given its code lengths one by one (0: unused entry), of one
// dimension, with one value per entry when mapType is 1.
void LengthBook(BitWriter& w, const std::vector<int>& lengths, int mapType)
{
    w.Put(0x564342, 24);
    w.Put(1, 16);
    w.Put(lengths.size(), 24);
    w.Put(0, 1); // lengths one by one
    w.Put(1, 1); // unused entries flagged
    for (int length : lengths) {
        w.Put(length > 0, 1);
        if (length > 0)
            w.Put(static_cast<unsigned long>(length - 1), 5);
    }
    w.Put(static_cast<unsigned long>(mapType), 4);
    if (mapType == 0)
        return;
    w.Put(0, 32);
    w.Put(0, 32);
    w.Put(0, 4); // one bit per value
    w.Put(0, 1);
    for (size_t i = 0; i < lengths.size(); ++i)
        w.Put(i & 1, 1);
}

const std::vector<int> kOneBitBook = {1, 1};
const std::vector<int> kOverfullBook = {1, 1, 1};

// Setup headers whose books play given parts, one of them a book libvorbis
// can't make.
struct Parts
{
    int floorType = 1;
    int residueType = 0;
    int partitionBook = 0; // the residue's
    int stageBook = 1;     // the residue's one stage book
    int floorBook = 2;     // floor 0's one book, or floor 1's one partition's
    int unmadeBook = 3;    // whose lengths overfill its tree
    int amplitudeBits = 6; // floor 0's
    long residueBegin = 0;
};

// With extraLengths, a book of those lengths after the others.
std::vector<unsigned char> PartsHeader(const Parts& parts, const std::vector<int>& extraLengths = {})
{
    BitWriter w;
    w.Magic(5);
    const int books = 4 + (extraLengths.empty() ? 0 : 1);
    w.Put(static_cast<unsigned long>(books - 1), 8);
    for (int i = 0; i < 4; ++i) {
        const bool valued = i == parts.stageBook || (i == parts.floorBook && parts.floorType == 0);
        LengthBook(w, i == parts.unmadeBook ? kOverfullBook : kOneBitBook, valued ? 1 : 0);
    }
    if (!extraLengths.empty())
        LengthBook(w, extraLengths, 0);
    w.Put(0, 6); // one time-domain placeholder
    w.Put(0, 16);
    w.Put(0, 6); // one floor
    w.Put(static_cast<unsigned long>(parts.floorType), 16);
    if (parts.floorType == 0) {
        w.Put(8, 8);     // order
        w.Put(22050, 16); // rate
        w.Put(256, 16);  // bark map size
        w.Put(static_cast<unsigned long>(parts.amplitudeBits), 6);
        w.Put(100, 8); // amplitude offset
        w.Put(0, 4);   // one book
        w.Put(static_cast<unsigned long>(parts.floorBook), 8);
    } else {
        w.Put(1, 5); // one partition, class 0
        w.Put(0, 4);
        w.Put(0, 3); // class 0: one dimension, no subclasses, one book
        w.Put(0, 2);
        w.Put(static_cast<unsigned long>(parts.floorBook + 1), 8);
        w.Put(0, 2); // multiplier 1
        w.Put(4, 4); // range 16
        w.Put(5, 4); // its one position
    }
    ResidueToEnd(w, parts.residueType, static_cast<unsigned long>(parts.residueBegin), parts.partitionBook,
                 parts.stageBook);
    return w.Bytes();
}

struct PartsCase
{
    const char* name;
    Parts parts;
    long firstUnmade;
    const char* fault; // what the decoder made again would fault on
};

// libvorbis stops making the decoder at the overfull book; made again, the
// books from there on are empty.
TEST(VorbisDecoderCheckTest, RefusesOnlyAnEmptyBookTheDecoderDividesOrStepsBy)
{
    const char* const partition = "a residue whose partition codebook can't be made";
    const char* const lsp = "a floor whose line spectral pair codebook can't be made";
    const PartsCase cases[] = {
        {"every book made", {1, 0, 0, 1, 2, 4}, -1, ""},
        {"the last book", {}, 3, ""},
        // The residue's stage book adds nothing from an empty one.
        {"stage book", {1, 2, 0, 3, 2, 3}, 3, ""},
        // The floor's curve ends at its empty book: its channel is silent and
        // residues of types 0 and 1 decode nothing; type 2 divides anyway.
        {"every book, residue type 0", {1, 0, 1, 2, 3, 0}, 0, ""},
        {"every book, residue type 1", {1, 1, 1, 2, 3, 0}, 0, ""},
        {"every book, residue type 2", {1, 2, 1, 2, 3, 0}, 0, partition},
        {"partition book, residue type 2", {1, 2, 0, 1, 2, 0}, 0, partition},
        // With a curve, the partition book is divided by for every type.
        {"partition book, floor curve made", {1, 0, 3, 1, 0, 2}, 2, partition},
        // A residue that ends before it begins decodes nothing.
        {"partition book of a residue of no samples", {1, 2, 3, 1, 0, 2, 6, 128}, 2, ""},
        {"partition book of a residue past the block", {1, 2, 3, 1, 0, 2, 6, 1024}, 2, ""},
        // Floor 0 steps through its line spectral pairs by its book's
        // dimensions, when a packet has an amplitude.
        {"floor 0 book", {0, 0, 0, 1, 3, 2}, 2, lsp},
        {"floor 0 book, no amplitude bits", {0, 0, 0, 1, 3, 2, 0}, 2, ""},
        {"floor 0 book, after the residue's", {0, 2, 0, 1, 3, 3}, 3, lsp},
    };
    for (const PartsCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<unsigned char> setup = PartsHeader(c.parts);
        const VorbisSetupCheck check = CheckVorbisSetup(setup.data(), setup.size(), 1, {256, 2048});
        ASSERT_EQ(check.result, VorbisSetupCheck::kSound);
        EXPECT_EQ(check.firstUnmadeBook, c.firstUnmade);
        EXPECT_EQ(check.emptyBookFault, c.fault);
        const std::vector<std::vector<unsigned char>> headers = {IdHeader(), CommentHeader(), setup};
        EXPECT_EQ(FindVorbisDecoderFault(headers, check), c.fault);
        // libvorbis itself fails to make the decoder where the check says.
        EXPECT_TRUE(LibvorbisReads(setup));
        if (c.firstUnmade >= 0) {
            // A failure the check did not foresee is refused.
            VorbisSetupCheck unforeseen = check;
            unforeseen.firstUnmadeBook = -1;
            EXPECT_EQ(FindVorbisDecoderFault(headers, unforeseen), "a codebook whose code lengths make no prefix code");
        }
    }
}

// Whether libvorbis makes a decoder of the header.
bool LibvorbisMakes(const std::vector<unsigned char>& setup)
{
    const VorbisDecoderMaking making = MakeVorbisDecoder({IdHeader(), CommentHeader(), setup});
    EXPECT_NE(making, VorbisDecoderMaking::kRefused);
    return making == VorbisDecoderMaking::kMade;
}

// Code lengths, written out and random from a fixed seed: the check and
// libvorbis agree on every one.
TEST(VorbisDecoderCheckTest, CodeLengthsAsLibvorbisMakesThem)
{
    std::vector<std::vector<int>> tables = {
        {1, 1}, {1}, {2}, {1, 2}, {1, 1, 1}, {1, 2, 2}, {2, 2, 2, 2}, {2, 1, 2}, {0, 1, 0, 1},
        {0, 0, 0}, {3, 3, 2, 1}, {1, 2, 3, 3, 3}, {32, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18,
                                                    17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1},
        {32, 1}};
    std::mt19937 random(2103);
    std::uniform_int_distribution<int> size(1, 9);
    std::uniform_int_distribution<int> length(0, 5);
    for (int i = 0; i < 3000; ++i) {
        std::vector<int> table(static_cast<size_t>(size(random)));
        for (int& l : table)
            l = length(random);
        tables.push_back(table);
    }
    int made = 0;
    for (const std::vector<int>& table : tables) {
        std::string name;
        for (int l : table)
            name += std::to_string(l) + " ";
        SCOPED_TRACE(name);
        Parts parts;
        parts.unmadeBook = -1;
        const std::vector<unsigned char> setup = PartsHeader(parts, table);
        const bool makes = LibvorbisMakes(setup);
        const std::vector<unsigned char> lengths(table.begin(), table.end());
        EXPECT_EQ(CodeLengthsMakeDecoder(lengths), makes);
        EXPECT_EQ(CheckVorbisSetup(setup.data(), setup.size(), 1).firstUnmadeBook, makes ? -1 : 4);
        made += makes;
    }
    // Both kinds are met.
    EXPECT_GT(made, 100);
    EXPECT_LT(made, static_cast<int>(tables.size()) - 100);
}

} // namespace
