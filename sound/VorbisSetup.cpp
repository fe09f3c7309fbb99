#include "sound/VorbisSetup.h"

#include "sound/VorbisDecoderCheck.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

// Each step reads its fields in libvorbis' order, with its limits, and is
// false where libvorbis refuses the header (it then never decodes with it).
namespace {

// The number of bits needed to write v (libvorbis' ov_ilog).
int BitsOf(unsigned long v)
{
    int bits = 0;
    for (; v; v >>= 1)
        ++bits;
    return bits;
}

struct Book
{
    long dim = 0;
    long entries = 0;
    long used = 0;   // entries with a codeword
    int mapType = 0; // 0: no values (only entry numbers)
};

// What decoding reaches of the floors, residues and mappings.
struct ResidueUse
{
    long type = 0;
    long begin = 0;
    long end = 0;
    long partitionBook = 0;
};

struct Submap
{
    long floor = 0;
    long residue = 0;
    int channels = 0;      // the channels decoded through it
    bool sounding = false; // one of them may be sounding in a packet
};

struct Mode
{
    bool longBlock = false;
    long mapping = 0;
};

// The largest v with v^dim <= entries, 0 for no entries
// (_book_maptype1_quantvals); dim is at least 1.
long QuantValues(long entries, long dim)
{
    if (entries < 1)
        return 0;
    auto fits = [entries, dim](long v) {
        long power = 1;
        for (long d = 0; d < dim; ++d) {
            if (power > entries / v)
                return false;
            power *= v;
        }
        return true;
    };
    long v = std::max(1L, static_cast<long>(std::floor(std::pow(static_cast<double>(entries), 1.0 / dim))));
    while (v > 1 && !fits(v))
        --v;
    while (fits(v + 1))
        ++v;
    return v;
}

class SetupWalk
{
public:
    SetupWalk(const unsigned char* packet, size_t bytes, int channels, VorbisBlockSizes blocks)
        : mChannels(channels), mBlocks(blocks)
    {
        oggpack_readinit(&mBits, const_cast<unsigned char*>(packet), static_cast<long>(bytes));
    }

    VorbisSetupCheck Run();

private:
    long Read(int bits) { return oggpack_read(&mBits, bits); }
    long BytesLeft() { return mBits.storage - oggpack_bytes(&mBits); }

    // Each step is false where libvorbis refuses the header.
    bool Walk();
    bool Codebook();
    bool Floor0();
    bool Floor1();
    bool Residue(long type);
    bool Mapping();
    bool Modes();
    // A fault met when the decoder is made or decodes: it counts only when
    // libvorbis accepts the whole header.
    void Fault(const char* text)
    {
        if (!mFault)
            mFault = text;
    }
    // Whether a book is empty in the decoder made at the second try.
    bool Empty(long book) const { return mFirstUnmade >= 0 && book >= mFirstUnmade; }
    // With the books from mFirstUnmade on empty.
    const char* EmptyBookFault() const;

    oggpack_buffer mBits{};
    int mChannels;
    VorbisBlockSizes mBlocks;
    std::vector<Book> mBooks;
    long mFirstUnmade = -1;
    // Per floor, the books its line spectral pairs are read with (none for
    // a floor of type 1, or one that reads no amplitude).
    std::vector<std::vector<long>> mLspBooks;
    // Per floor, whether a packet may decode a curve with it (a channel
    // with none is silent in that packet).
    std::vector<bool> mFloorCurves;
    std::vector<ResidueUse> mResidueUses;
    std::vector<std::vector<Submap>> mSubmaps; // per mapping
    std::vector<Mode> mModes;
    long mBookValues = 0;
    int mFloors = 0;
    int mResidues = 0;
    int mMappings = 0;
    const char* mFault = nullptr;
    // A fault met while libvorbis still reads the header: it counts at once.
    const char* mReadFault = nullptr;
};

VorbisSetupCheck SetupWalk::Run()
{
    VorbisSetupCheck check;
    const bool read = Walk();
    const char* fault = read ? mFault : mReadFault;
    if (fault) {
        check.result = VorbisSetupCheck::kFaulty;
        check.fault = fault;
    } else if (!read) {
        check.result = VorbisSetupCheck::kRefused;
    } else {
        check.firstUnmadeBook = mFirstUnmade;
        if (const char* emptyFault = EmptyBookFault())
            check.emptyBookFault = emptyFault;
    }
    return check;
}

bool SetupWalk::Walk()
{
    if (Read(8) != 5)
        return false;
    for (char c : std::string("vorbis"))
        if (Read(8) != static_cast<unsigned char>(c))
            return false;
    if (mChannels < 1)
        return false;

    const long books = Read(8) + 1;
    if (books <= 0)
        return false;
    for (long i = 0; i < books; ++i)
        if (!Codebook())
            return false;

    // Time-domain placeholders: each must be type 0.
    const long times = Read(6) + 1;
    if (times <= 0)
        return false;
    for (long i = 0; i < times; ++i)
        if (Read(16) != 0)
            return false;

    mFloors = static_cast<int>(Read(6) + 1);
    if (mFloors <= 0)
        return false;
    for (int i = 0; i < mFloors; ++i) {
        const long type = Read(16);
        if (type < 0 || type > 1)
            return false;
        if (!(type == 0 ? Floor0() : Floor1()))
            return false;
    }

    mResidues = static_cast<int>(Read(6) + 1);
    if (mResidues <= 0)
        return false;
    for (int i = 0; i < mResidues; ++i) {
        const long type = Read(16);
        if (type < 0 || type > 2)
            return false;
        if (!Residue(type))
            return false;
    }

    mMappings = static_cast<int>(Read(6) + 1);
    if (mMappings <= 0)
        return false;
    for (int i = 0; i < mMappings; ++i) {
        if (Read(16) != 0)
            return false;
        if (!Mapping())
            return false;
    }
    return Modes();
}

// vorbis_staticbook_unpack, then what vorbis_book_init_decode makes of it.
bool SetupWalk::Codebook()
{
    if (Read(24) != 0x564342)
        return false;
    Book book;
    book.dim = Read(16);
    book.entries = Read(24);
    if (book.entries == -1)
        return false;
    if (BitsOf(static_cast<uint32_t>(book.dim)) + BitsOf(static_cast<uint32_t>(book.entries)) > 24)
        return false;
    // libvorbis keeps a length for every entry of every book while it reads
    // the header: a few bytes of header can ask for millions.
    mBookValues += book.entries;
    if (mBookValues > kMaxBookValues) {
        mReadFault = "codebooks too large to decode";
        return false;
    }

    // The code lengths, kept only while every book before was made.
    const bool tried = mFirstUnmade < 0;
    std::vector<unsigned char> lengths;
    switch (Read(1)) {
    case 0: { // lengths one by one, unused entries flagged when sparse
        const long sparse = Read(1);
        if ((book.entries * (sparse ? 1 : 5) + 7) >> 3 > BytesLeft())
            return false;
        if (tried)
            lengths.resize(static_cast<size_t>(book.entries));
        for (long i = 0; i < book.entries; ++i) {
            if (sparse && Read(1) == 0)
                continue; // unused
            const long length = Read(5);
            if (length == -1)
                return false;
            if (tried)
                lengths[static_cast<size_t>(i)] = static_cast<unsigned char>(length + 1);
            ++book.used;
        }
        break;
    }
    case 1: { // runs of entries by rising length, every entry used
        long length = Read(5) + 1;
        if (length == 0)
            return false;
        for (long i = 0; i < book.entries;) {
            const long num = Read(BitsOf(static_cast<uint32_t>(book.entries - i)));
            if (num == -1)
                return false;
            if (length > 32 || num > book.entries - i || (num > 0 && (num - 1) >> (length - 1) > 1))
                return false;
            if (tried)
                lengths.insert(lengths.end(), static_cast<size_t>(num), static_cast<unsigned char>(length));
            i += num;
            ++length;
        }
        book.used = book.entries;
        break;
    }
    default:
        return false;
    }

    // Making the decoder (vorbis_book_init_decode) stops at the first book
    // whose lengths make no prefix code; no later book is made.
    if (tried && book.used > 0 && !CodeLengthsMakeDecoder(lengths))
        mFirstUnmade = static_cast<long>(mBooks.size());
    lengths = std::vector<unsigned char>();
    // The book's values are made only for a book whose codewords were.
    const bool made = mFirstUnmade < 0;

    book.mapType = static_cast<int>(Read(4));
    long values = 0;
    switch (book.mapType) {
    case 0:
        break;
    case 1:
    case 2: {
        Read(32); // minimum value
        Read(32); // delta
        const long quantBits = Read(4) + 1;
        if (Read(1) == -1) // sequence flag
            return false;
        long quantVals = 0;
        if (book.mapType == 1) {
            // Making the decoder, libvorbis finds the largest v with
            // v^dim <= entries by counting up from a floating-point guess
            // (_book_maptype1_quantvals): with dim 0 every v fits and the
            // count never ends. Reading the header it skips that for dim 0.
            if (book.dim == 0) {
                if (book.used > 0 && made)
                    Fault("a codebook of value vectors with no dimensions");
            } else {
                quantVals = QuantValues(book.entries, book.dim);
            }
        } else {
            quantVals = book.entries * book.dim;
        }
        if ((quantVals * quantBits + 7) >> 3 > BytesLeft())
            return false;
        long last = 0;
        for (long i = 0; i < quantVals; ++i)
            last = Read(static_cast<int>(quantBits));
        if (quantVals && last == -1)
            return false;
        values = book.used * book.dim;
        break;
    }
    default:
        return false;
    }

    // Making the book's decoder (vorbis_book_init_decode) sorts its
    // codewords through two arrays on the stack (the first taken before the
    // lengths are checked), and keeps the vectors of the used entries.
    if (book.used > kMaxBookEntries && tried)
        Fault("a codebook too large for the decoder's stack");
    if (made) {
        mBookValues += values;
        if (mBookValues > kMaxBookValues)
            Fault("codebooks too large to decode");
    }
    mBooks.push_back(book);
    return true;
}

// floor0_unpack.
bool SetupWalk::Floor0()
{
    const long order = Read(8);
    const long rate = Read(16);
    const long barkMap = Read(16);
    const long amplitudeBits = Read(6);
    Read(8); // amplitude offset
    const long books = Read(4) + 1;
    if (order < 1 || rate < 1 || barkMap < 1 || books < 1)
        return false;
    std::vector<long> lspBooks;
    for (long j = 0; j < books; ++j) {
        const long book = Read(8);
        if (book < 0 || book >= static_cast<long>(mBooks.size()))
            return false;
        if (mBooks[book].mapType == 0 || mBooks[book].dim < 1)
            return false;
        lspBooks.push_back(book);
    }
    // A packet picks one of the books after a non-zero amplitude, which
    // takes at least a bit.
    if (amplitudeBits < 1)
        lspBooks.clear();
    mFloorCurves.push_back(amplitudeBits > 0);
    mLspBooks.push_back(std::move(lspBooks));
    return true;
}

// floor1_unpack.
bool SetupWalk::Floor1()
{
    const long partitions = Read(5);
    std::vector<long> partitionClass;
    long maxClass = -1;
    for (long j = 0; j < partitions; ++j) {
        const long cls = Read(4);
        if (cls < 0)
            return false;
        partitionClass.push_back(cls);
        maxClass = std::max(maxClass, cls);
    }
    std::vector<long> classDim;
    // Per class, whether every packet's decoding of it meets an empty book:
    // its partition's first book, or every book that picks from (a book
    // number of -1 reads no book).
    std::vector<bool> classFails;
    const long books = static_cast<long>(mBooks.size());
    for (long j = 0; j < maxClass + 1; ++j) {
        classDim.push_back(Read(3) + 1);
        const long subs = Read(2);
        if (subs < 0)
            return false;
        const long master = subs ? Read(8) : 0;
        if (master < 0 || master >= books)
            return false;
        bool everySubEmpty = true;
        for (long k = 0; k < (1L << subs); ++k) {
            const long sub = Read(8) - 1;
            if (sub < -1 || sub >= books)
                return false;
            everySubEmpty = everySubEmpty && sub >= 0 && Empty(sub);
        }
        classFails.push_back((subs > 0 && Empty(master)) || everySubEmpty);
    }
    Read(2); // multiplier
    const long rangeBits = Read(4);
    if (rangeBits < 0)
        return false;
    // The x positions: 0, the range, and one per partition dimension; no
    // two alike, at most 63 beside the first two.
    std::vector<long> posts = {0, 1L << rangeBits};
    for (long j = 0; j < partitions; ++j) {
        const long count = classDim[partitionClass[j]];
        if (static_cast<long>(posts.size()) - 2 + count > 63)
            return false;
        for (long k = 0; k < count; ++k) {
            const long x = Read(static_cast<int>(rangeBits));
            if (x < 0 || x >= (1L << rangeBits))
                return false;
            posts.push_back(x);
        }
    }
    std::sort(posts.begin(), posts.end());
    if (std::adjacent_find(posts.begin(), posts.end()) != posts.end())
        return false;
    mLspBooks.emplace_back();
    // A packet's floor curve is read partition by partition; one that meets
    // an empty book ends it: the channel is silent in that packet.
    bool curve = true;
    for (long cls : partitionClass)
        curve = curve && !classFails[static_cast<size_t>(cls)];
    mFloorCurves.push_back(curve);
    return true;
}

// res0_unpack (the same for the three residue types).
bool SetupWalk::Residue(long type)
{
    ResidueUse use;
    use.type = type;
    use.begin = Read(24);
    use.end = Read(24);
    Read(24); // partition size
    const long partitions = Read(6) + 1;
    const long groupBook = Read(8);
    use.partitionBook = groupBook;
    if (groupBook < 0)
        return false;
    long stageBooks = 0;
    for (long j = 0; j < partitions; ++j) {
        long cascade = Read(3);
        const long more = Read(1);
        if (more < 0)
            return false;
        if (more) {
            const long high = Read(5);
            if (high < 0)
                return false;
            cascade |= high << 3;
        }
        for (; cascade; cascade >>= 1)
            stageBooks += cascade & 1;
    }
    std::vector<long> stages;
    for (long j = 0; j < stageBooks; ++j) {
        const long book = Read(8);
        if (book < 0)
            return false;
        stages.push_back(book);
    }
    const long books = static_cast<long>(mBooks.size());
    if (groupBook >= books)
        return false;
    for (long book : stages)
        if (book >= books || mBooks[book].mapType == 0)
            return false;
    // The partition book: libvorbis checks it itself.
    const Book& group = mBooks[groupBook];
    if (group.dim < 1)
        return false;
    long vals = 1;
    for (long d = 0; d < group.dim; ++d) {
        vals *= partitions;
        if (vals > group.entries)
            return false;
    }
    // A stage book's values are added dim at a time: type 0 divides the
    // partition by dim (vorbis_book_decodevs_add), types 1 and 2 never move
    // on with dim 0 (vorbis_book_decodev_add, vorbis_book_decodevv_add).
    // A book the decoder could not make has no entries: nothing is added.
    for (long book : stages)
        if (mBooks[book].dim == 0 && mBooks[book].used > 0 && !Empty(book))
            Fault("a residue codebook with no dimensions");
    mResidueUses.push_back(use);
    return true;
}

// mapping0_unpack.
bool SetupWalk::Mapping()
{
    long submaps = 1;
    const long hasSubmaps = Read(1);
    if (hasSubmaps < 0)
        return false;
    if (hasSubmaps) {
        submaps = Read(4) + 1;
        if (submaps <= 0)
            return false;
    }
    const long coupled = Read(1);
    if (coupled < 0)
        return false;
    std::vector<std::pair<long, long>> couplings;
    if (coupled) {
        const long steps = Read(8) + 1;
        if (steps <= 0)
            return false;
        const int bits = BitsOf(static_cast<unsigned long>(mChannels - 1));
        for (long i = 0; i < steps; ++i) {
            const long magnitude = Read(bits);
            const long angle = Read(bits);
            if (magnitude < 0 || angle < 0 || magnitude == angle || magnitude >= mChannels || angle >= mChannels)
                return false;
            couplings.emplace_back(magnitude, angle);
        }
    }
    if (Read(2) != 0)
        return false;
    std::vector<Submap> uses(static_cast<size_t>(submaps));
    std::vector<long> channelSubmap(static_cast<size_t>(mChannels), 0);
    if (submaps > 1) {
        for (int i = 0; i < mChannels; ++i) {
            const long mux = Read(4);
            if (mux >= submaps || mux < 0)
                return false;
            channelSubmap[static_cast<size_t>(i)] = mux;
        }
    }
    for (long submap : channelSubmap)
        ++uses[static_cast<size_t>(submap)].channels;
    for (Submap& use : uses) {
        Read(8); // time submap, unused
        use.floor = Read(8);
        if (use.floor >= mFloors || use.floor < 0)
            return false;
        use.residue = Read(8);
        if (use.residue >= mResidues || use.residue < 0)
            return false;
    }
    // The channels that may be sounding: those whose floor may decode a
    // curve, and those coupled with one (taken to any length of chain).
    std::vector<bool> sounding(static_cast<size_t>(mChannels));
    for (size_t i = 0; i < sounding.size(); ++i)
        sounding[i] = mFloorCurves[static_cast<size_t>(uses[static_cast<size_t>(channelSubmap[i])].floor)];
    for (bool spread = true; spread;) {
        spread = false;
        for (const auto& [magnitude, angle] : couplings) {
            const size_t m = static_cast<size_t>(magnitude);
            const size_t n = static_cast<size_t>(angle);
            if (sounding[m] != sounding[n]) {
                sounding[m] = true;
                sounding[n] = true;
                spread = true;
            }
        }
    }
    for (size_t i = 0; i < sounding.size(); ++i)
        if (sounding[i])
            uses[static_cast<size_t>(channelSubmap[i])].sounding = true;
    mSubmaps.push_back(std::move(uses));
    return true;
}

// The modes, and the end of the header.
bool SetupWalk::Modes()
{
    const long modes = Read(6) + 1;
    if (modes <= 0)
        return false;
    for (long i = 0; i < modes; ++i) {
        const long blockFlag = Read(1);
        const long window = Read(16);
        const long transform = Read(16);
        const long mapping = Read(8);
        if (window >= 1 || transform >= 1 || mapping >= mMappings || mapping < 0)
            return false;
        mModes.push_back({blockFlag == 1, mapping});
    }
    if (Read(1) != 1)
        return false;
    return true;
}

// The decoder made again after a book it could not make has that book and
// every later one empty (no entries, no dimensions). Decoding a packet reads
// a mode, whose mapping sends each channel through a submap's floor and
// residue. A floor of type 1 ends its curve at an empty book (no entry is
// read from it: the channel is silent), and a residue's stage book adds
// nothing from one. But a residue divides its samples by its partition
// book's dimensions before decoding any (_01inverse for types 0 and 1 when
// a channel sounds, res2_inverse always), and a floor of type 0 steps
// through its line spectral pairs by its book's dimensions
// (floor0_inverse1), without end at none.
const char* SetupWalk::EmptyBookFault() const
{
    if (mFirstUnmade < 0)
        return nullptr;
    for (const Mode& mode : mModes) {
        const long block = mode.longBlock ? mBlocks.longBlock : mBlocks.shortBlock;
        for (const Submap& use : mSubmaps[static_cast<size_t>(mode.mapping)]) {
            if (use.channels == 0)
                continue; // decodes nothing
            for (long book : mLspBooks[static_cast<size_t>(use.floor)])
                if (Empty(book))
                    return "a floor whose line spectral pair codebook can't be made";
            // A residue decodes the samples from its start to its end or
            // the half block (times the channels for type 2), if any; types
            // 0 and 1 only while one of its channels is sounding.
            const ResidueUse& residue = mResidueUses[static_cast<size_t>(use.residue)];
            const long half = block / 2 * (residue.type == 2 ? use.channels : 1);
            const bool decodes = residue.type == 2 || use.sounding;
            if (decodes && std::min(residue.end, half) > residue.begin && Empty(residue.partitionBook))
                return "a residue whose partition codebook can't be made";
        }
    }
    return nullptr;
}

} // namespace

VorbisSetupCheck CheckVorbisSetup(const unsigned char* packet, size_t bytes, int channels, VorbisBlockSizes blocks)
{
    return SetupWalk(packet, bytes, channels, blocks).Run();
}
