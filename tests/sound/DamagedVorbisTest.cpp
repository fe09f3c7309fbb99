// Damaged setup headers in the game's own sounds (one byte or field changed,
// the page's check value written anew so that the page reaches the decoder;
// the faults that need a field of another size are written whole in
// VorbisSetupTest):
// the ones libvorbis would fault on are refused when the file is opened,
// with a line naming it, and the game goes on; the others, and valid files,
// shipped or encoded here, decode to the same samples as through vorbisfile
// alone (a codebook libvorbis makes only at the second read costs one failed
// read).
#include "sound/OggStream.h"
#include "sound/OpenALDevice.h"
#include "sound/SoundManager.h"
#include "support/HangGuard.h"
#include "support/LogLines.h"
#include "support/OggPages.h"
#include "support/TestEnv.h"
#include "support/VorbisEncode.h"
#include "support/VorbisPcm.h"

#include <gtest/gtest.h>

#include <tinyxml.h>

#include <filesystem>
#include <functional>

namespace {

namespace fs = std::filesystem;

// Bits of hint.ogg's setup header: the 25th codebook (the residue's
// partition book) starts at bit 9244, and after its 24-bit sync pattern come
// 16 bits of dimensions; the residue starts at bit 25416, and after its type
// (16 bits) and its start (24) comes its end (24).
constexpr long kPartitionBookDim = 9244 + 24;
constexpr long kResidueEnd = 25416 + 16 + 24;

using Edit = std::function<void(std::vector<uint8_t>&)>;

Edit SetByte(size_t offset, uint8_t from, uint8_t to)
{
    return [=](std::vector<uint8_t>& data) {
        ASSERT_EQ(data.at(offset), from);
        data[offset] = to;
    };
}

Edit SetSetupBits(long bit, int count, uint32_t value)
{
    return [=](std::vector<uint8_t>& data) {
        const size_t setup = FindVorbisHeader(data, 5);
        ASSERT_NE(setup, std::string::npos);
        SetPacketBits(data, setup, bit, count, value);
    };
}

// A good file first, the damaged one chained after it.
Edit ChainAfter(const std::string& goodAsset, Edit edit)
{
    return [=](std::vector<uint8_t>& data) {
        edit(data);
        std::vector<uint8_t> chained = ReadFileBytes(ShippedAsset(goodAsset));
        chained.insert(chained.end(), data.begin(), data.end());
        data.swap(chained);
    };
}

struct DamageCase
{
    const char* name;
    const char* asset;
    Edit edit;
    // The end of the log line of the refusal; null when libvorbis refuses
    // the file itself; empty when the file plays.
    const char* refusal;
    // For a file that plays: its reads that fail (libvorbis can't make a
    // link's decoder at the first read), and whether it plays the intact
    // file's samples.
    int failedReads = 0;
    bool intact = false;
};

const char* const kPartitionBookUnmade = "is not a valid Ogg Vorbis file: a residue whose partition codebook can't be made.";

// The shipped sounds share their setup header: its codebooks 0 to 4 are the
// floor's, 13, 14 and 23 residue partition books, 25 to 31 residue stage
// books, and 32 to 34 books no packet of theirs reads.
std::vector<DamageCase> DamageCases()
{
    return {
        // A codebook's lengths overfill its code tree: libvorbis fails to
        // make the decoder at the first read and, at the next, makes it with
        // that book and every later one empty, a residue's partition book
        // among them, and divides by its dimensions.
        {"hint.ogg byte 809 0xF7 to 0x39", "sounds/hint.ogg", SetByte(809, 0xF7, 0x39), kPartitionBookUnmade},
        {"gamename.ogg byte 809 0xF7 to 0x39", "sounds/gamename.ogg", SetByte(809, 0xF7, 0x39), kPartitionBookUnmade},
        {"mainmenu.ogg byte 809 0xF7 to 0x39", "music/mainmenu.ogg", SetByte(809, 0xF7, 0x39), kPartitionBookUnmade},
        // vorbisfile takes the headers' page as the stream's also when it is
        // marked as the beginning of one.
        {"hint.ogg byte 809 0xF7 to 0x39, its page marked as a beginning", "sounds/hint.ogg",
         [](std::vector<uint8_t>& data) {
             SetByte(809, 0xF7, 0x39)(data);
             SetByte(58 + 5, 0x00, 0x02)(data);
         },
         kPartitionBookUnmade},
        {"the damaged hint.ogg as a second link", "sounds/hint.ogg",
         ChainAfter("sounds/gamename.ogg", SetByte(809, 0xF7, 0x39)), kPartitionBookUnmade},
        // Refused by libvorbis itself as it reads the header.
        {"hint.ogg partition book of no dimensions", "sounds/hint.ogg", SetSetupBits(kPartitionBookDim, 16, 0),
         nullptr},
        // Changes that leave a header libvorbis decodes with safely.
        {"hint.ogg vendor text", "sounds/hint.ogg", SetByte(99 + 11, 'X', 'x'), "", 0, true},
        {"hint.ogg residue ending at 64", "sounds/hint.ogg", SetSetupBits(kResidueEnd, 24, 64), ""},
        // A book libvorbis can't make, none of the empty ones a partition
        // book: the file plays after one failed read, as vorbisfile plays it.
        // Books no packet reads: the intact samples.
        {"mainmenu.ogg byte 3205 0xA1 to 0xB7 (book 34)", "music/mainmenu.ogg", SetByte(3205, 0xA1, 0xB7), "", 1,
         true},
        {"hint.ogg byte 2804 0x52 to 0xB1 (book 33)", "sounds/hint.ogg", SetByte(2804, 0x52, 0xB1), "", 1, true},
        // Residue stage books: their values are left out.
        {"hint.ogg byte 1463 0x18 to 0xEF (book 26)", "sounds/hint.ogg", SetByte(1463, 0x18, 0xEF), "", 1},
        // The floor's books: every channel is silent.
        {"gamename.ogg byte 197 0x42 to 0x60 (book 1)", "sounds/gamename.ogg", SetByte(197, 0x42, 0x60), "", 1},
        // The failure comes where the second link starts.
        {"the damaged mainmenu.ogg as a second link", "music/mainmenu.ogg",
         ChainAfter("sounds/gamename.ogg", SetByte(3205, 0xA1, 0xB7)), "", 1},
    };
}

class DamagedVorbisTest : public ::testing::Test
{
protected:
    std::string Write(const std::string& name, const std::vector<uint8_t>& data)
    {
        const std::string path = home.Path() + "/" + name;
        EXPECT_TRUE(WriteFileBytes(path, data));
        return path;
    }

    TempDataHome home;
};

TEST_F(DamagedVorbisTest, SetupHeaderDamageIsRefusedOrPlays)
{
    HangGuard guard("damaged setup headers", std::chrono::minutes(10));
    int n = 0;
    for (const DamageCase& c : DamageCases()) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> data = ReadFileBytes(ShippedAsset(c.asset));
        ASSERT_FALSE(data.empty());
        c.edit(data);
        MendOggChecksums(data);
        const std::string path = Write("damaged" + std::to_string(n++) + ".ogg", data);

        LogLines log;
        std::unique_ptr<TOggFile> ogg = TOggFile::Open(path);
        if (!c.refusal) {
            EXPECT_FALSE(ogg);
            EXPECT_EQ(log.Count("Cannot open ogg file " + path), 1);
        } else if (*c.refusal) {
            EXPECT_FALSE(ogg);
            EXPECT_EQ(log.Count("ERROR: \"" + path + "\" " + c.refusal), 1);
        } else {
            ASSERT_TRUE(ogg);
            EXPECT_TRUE(log.lines.empty());
            int failed = 0;
            const Pcm pcm = DecodeAll([&](char* buffer, int size) {
                const long n = ogg->Read(buffer, size);
                failed += n < 0;
                return n;
            });
            EXPECT_EQ(failed, c.failedReads);
            EXPECT_GT(pcm.bytes, 0);
            EXPECT_TRUE(pcm == FromStartDecode(path));
            if (c.intact) {
                EXPECT_TRUE(pcm == StraightDecode(ShippedAsset(c.asset)));
            }
            // Played again from the start, the decoder is made at once.
            ASSERT_TRUE(ogg->Rewind());
            EXPECT_TRUE(GameDecode(*ogg) == StraightDecode(path, true));
        }
    }
}

// A stream's first page may have any number (vorbisfile takes it as it
// comes, and a 32-bit number wraps around to 0): the setup header is checked
// all the same, and a file it would fault on is refused with its line; the
// intact file plays as vorbisfile plays it.
TEST_F(DamagedVorbisTest, SetupHeaderDamageIsRefusedWhateverTheFirstPageNumber)
{
    HangGuard guard("damaged setup headers, pages numbered from elsewhere", std::chrono::minutes(10));
    const uint32_t firstNumbers[] = {1, 1000, 0x7FFFFFFBu, 0xFFFFFFFBu};
    int n = 0;
    for (const uint32_t first : firstNumbers) {
        for (const DamageCase& c : DamageCases()) {
            if (!c.refusal || !*c.refusal)
                continue;
            SCOPED_TRACE(std::string(c.name) + ", pages numbered from " + std::to_string(first));
            std::vector<uint8_t> data = ReadFileBytes(ShippedAsset(c.asset));
            ASSERT_FALSE(data.empty());
            c.edit(data);
            MendOggChecksums(data);
            const std::string path = Write("numbered" + std::to_string(n++) + ".ogg",
                                           WithOggPageNumbersOffset(data, first));
            LogLines log;
            EXPECT_FALSE(TOggFile::Open(path));
            EXPECT_EQ(log.lines, std::vector<std::string>{"ERROR: \"" + path + "\" " + c.refusal});
        }
        SCOPED_TRACE("mainmenu.ogg, pages numbered from " + std::to_string(first));
        const std::vector<uint8_t> intact = ReadFileBytes(ShippedAsset("music/mainmenu.ogg"));
        const std::string path =
            Write("numbered" + std::to_string(n++) + ".ogg", WithOggPageNumbersOffset(intact, first));
        LogLines log;
        std::unique_ptr<TOggFile> ogg = TOggFile::Open(path);
        ASSERT_TRUE(ogg);
        const Pcm expected = StraightDecode(path);
        EXPECT_GT(expected.bytes, StraightDecode(ShippedAsset("music/mainmenu.ogg")).bytes * 9 / 10);
        EXPECT_TRUE(GameDecode(*ogg) == expected);
        EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    }
}

// Without the check, vorbisfile dies on the issue's file: the table's
// refusal stands for a real fault.
TEST_F(DamagedVorbisTest, VorbisfileAloneDiesOnTheIssuesFile)
{
    std::vector<uint8_t> data = ReadFileBytes(ShippedAsset("sounds/hint.ogg"));
    SetByte(809, 0xF7, 0x39)(data);
    MendOggChecksums(data);
    const std::string path = Write("issue.ogg", data);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(StraightDecode(path), "");
}

// Damaged sounds through the sound manager on OpenAL Soft's null output: the
// one that would fault is refused when its list loads, logged once; the
// music whose decoder libvorbis makes at the second read plays after one
// logged error; every other sound still plays.
TEST_F(DamagedVorbisTest, TheSoundManagerGoesOnWithoutTheDamagedFiles)
{
    const fs::path oldDir = fs::current_path();
    const std::string root = home.Path() + "/game";
    const std::pair<const char*, Edit> damages[] = {{"sounds/hint.ogg", SetByte(809, 0xF7, 0x39)},
                                                     {"music/mainmenu.ogg", SetByte(3205, 0xA1, 0xB7)}};
    for (const auto& [name, edit] : damages) {
        std::vector<uint8_t> data = ReadFileBytes(ShippedAsset(name));
        edit(data);
        MendOggChecksums(data);
        fs::create_directories(fs::path(root + "/assets/" + name).parent_path());
        ASSERT_TRUE(WriteFileBytes(root + "/assets/" + name, data));
    }
    ASSERT_TRUE(WriteFileBytes(root + "/assets/sounds/good.ogg", ReadFileBytes(ShippedAsset("sounds/gamename.ogg"))));
    fs::current_path(root);
    {
        LogLines log;
        TSoundManager* mgr = TSoundManager::Instance();
        TiXmlDocument sounds;
        sounds.Parse("<r><sound id='bad' name='sounds/hint'/><sound id='good' name='sounds/good'/></r>");
        TiXmlDocument music;
        music.Parse("<r><music id='menu' name='music/mainmenu'/></r>");
        mgr->AddSoundList("s", sounds.RootElement(), "sound", true, 0);
        mgr->AddMusicList("m", music.RootElement(), "music");
        const bool device = TAlSoundDevice::Instance()->HasContext();
        mgr->PlaySound("bad");
        mgr->PlayMusic("menu");
        // Its first buffers are filled as it starts.
        EXPECT_EQ(mgr->IsMusicPlaying("menu"), device);
        mgr->PlaySound("good");
        for (int i = 0; i < 20; ++i) {
            mgr->Update(0.05f);
            SDL_Delay(5);
        }
        EXPECT_FALSE(mgr->IsSoundPlaying("bad"));
        if (device) {
            EXPECT_EQ(log.Count("ERROR: \"assets/sounds/hint.ogg\" " + std::string(kPartitionBookUnmade)), 1);
            EXPECT_EQ(log.Count("ERROR: \"assets/music/mainmenu.ogg\""), 0);
            EXPECT_EQ(log.Count("Error streaming audio"), 1);
            // The sound after it was given a source (it may have played out
            // already on a busy machine).
            EXPECT_NE(mgr->FindSoundList("s")->FindSound("good")->mSource, 0u);
        }
        TSoundManager::DestroyInstance();
    }
    fs::current_path(oldDir);
}

// Every shipped sound, and files made with libvorbisenc at every quality,
// mono and stereo, from 8 to 96 kHz, one of them chained after another: the
// check lets each through, and the game decodes the same samples as
// vorbisfile alone. (The two chained links carry one serial number, which
// vorbisfile alone takes for one link: it decodes the second with the first
// one's headers. The game decodes the first link as vorbisfile does alone,
// and ends the sound where the second, of another sample rate, begins.)
TEST_F(DamagedVorbisTest, ValidFilesDecodeAsBefore)
{
    std::vector<std::string> paths;
    for (const std::string& folder :
         {ShippedAsset("sounds"), ShippedAsset("music"), std::string(RZ_FIXTURES_DIR) + "/sound"}) {
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".ogg")
                paths.push_back(entry.path().string());
    }
    ASSERT_GE(paths.size(), 20u);
    struct Encoding
    {
        int channels;
        long rate;
        float quality;
    };
    const Encoding encodings[] = {{1, 8000, -0.1f}, {1, 22050, 0.3f}, {2, 44100, 0.0f}, {2, 44100, 1.0f},
                                  {2, 48000, 0.6f}, {1, 96000, 0.9f}, {2, 11025, 0.2f}};
    std::vector<uint8_t> chain;
    std::string chainHeard; // the first link's file
    int n = 0;
    for (const Encoding& e : encodings) {
        const std::vector<uint8_t> data = EncodeVorbis(e.channels, e.rate, e.quality, e.rate / 3);
        ASSERT_FALSE(data.empty());
        paths.push_back(Write("encoded" + std::to_string(n++) + ".ogg", data));
        if (n <= 2) // the first two, one after the other
            chain.insert(chain.end(), data.begin(), data.end());
        if (n == 1)
            chainHeard = paths.back();
    }
    const std::string chained = Write("chained.ogg", chain);
    paths.push_back(chained);

    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        LogLines log;
        std::unique_ptr<TOggFile> ogg = TOggFile::Open(path);
        ASSERT_TRUE(ogg);
        EXPECT_TRUE(log.lines.empty());
        const Pcm pcm = GameDecode(*ogg);
        EXPECT_GT(pcm.bytes, 0);
        EXPECT_TRUE(pcm == StraightDecode(path == chained ? chainHeard : path));
    }
}

} // namespace
