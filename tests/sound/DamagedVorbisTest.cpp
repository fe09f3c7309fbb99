// Damaged setup headers in the game's own sounds (one byte or field changed,
// the page's check value written anew so that the page reaches the decoder;
// the faults that need a field of another size are written whole in
// VorbisSetupTest):
// the ones libvorbis would fault on are refused when the file is opened,
// with a line naming it, and the game goes on; valid files, shipped or
// encoded here, decode to the same samples as through vorbisfile alone.
#include "sound/OggStream.h"
#include "sound/OpenALDevice.h"
#include "sound/SoundManager.h"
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
    // The end of the log line of the refusal; null when the file plays.
    const char* refusal;
};

const char* const kNoPrefixCode = "is not a valid Ogg Vorbis file: a codebook whose code lengths make no prefix code.";

std::vector<DamageCase> DamageCases()
{
    return {
        // The issue's files: a codebook's lengths overfill its code tree, so
        // libvorbis fails to make the decoder at the first read and, at the
        // next, makes it from the zeroed books and divides by zero.
        {"hint.ogg byte 809 0xF7 to 0x39", "sounds/hint.ogg", SetByte(809, 0xF7, 0x39), kNoPrefixCode},
        {"gamename.ogg byte 809 0xF7 to 0x39", "sounds/gamename.ogg", SetByte(809, 0xF7, 0x39), kNoPrefixCode},
        {"mainmenu.ogg byte 809 0xF7 to 0x39", "music/mainmenu.ogg", SetByte(809, 0xF7, 0x39), kNoPrefixCode},
        // vorbisfile takes the headers' page as the stream's also when it is
        // marked as the beginning of one.
        {"hint.ogg byte 809 0xF7 to 0x39, its page marked as a beginning", "sounds/hint.ogg",
         [](std::vector<uint8_t>& data) {
             SetByte(809, 0xF7, 0x39)(data);
             SetByte(58 + 5, 0x00, 0x02)(data);
         },
         kNoPrefixCode},
        {"the damaged hint.ogg as a second link", "sounds/hint.ogg",
         ChainAfter("sounds/gamename.ogg", SetByte(809, 0xF7, 0x39)), kNoPrefixCode},
        // Refused by libvorbis itself as it reads the header.
        {"hint.ogg partition book of no dimensions", "sounds/hint.ogg", SetSetupBits(kPartitionBookDim, 16, 0),
         nullptr},
        // Changes that leave a header libvorbis decodes with safely.
        {"hint.ogg vendor text", "sounds/hint.ogg", SetByte(99 + 11, 'X', 'x'), ""},
        {"hint.ogg residue ending at 64", "sounds/hint.ogg", SetSetupBits(kResidueEnd, 24, 64), ""},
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
            const Pcm pcm = GameDecode(*ogg);
            EXPECT_GT(pcm.bytes, 0);
            EXPECT_TRUE(pcm == StraightDecode(path));
        }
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

// The damaged sound and music through the sound manager on OpenAL Soft's
// null output: refused when their lists load, logged once, and every other
// sound still plays.
TEST_F(DamagedVorbisTest, TheSoundManagerGoesOnWithoutTheDamagedFiles)
{
    const fs::path oldDir = fs::current_path();
    const std::string root = home.Path() + "/game";
    for (const char* name : {"sounds/hint.ogg", "music/mainmenu.ogg"}) {
        std::vector<uint8_t> data = ReadFileBytes(ShippedAsset(name));
        SetByte(809, 0xF7, 0x39)(data);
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
        mgr->PlaySound("good");
        for (int i = 0; i < 20; ++i) {
            mgr->Update(0.05f);
            SDL_Delay(5);
        }
        EXPECT_FALSE(mgr->IsSoundPlaying("bad"));
        EXPECT_FALSE(mgr->IsMusicPlaying("menu"));
        if (device) {
            EXPECT_EQ(log.Count("ERROR: \"assets/sounds/hint.ogg\" " + std::string(kNoPrefixCode)), 1);
            EXPECT_EQ(log.Count("ERROR: \"assets/music/mainmenu.ogg\" " + std::string(kNoPrefixCode)), 1);
            EXPECT_EQ(log.Count("Error streaming audio"), 0);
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
// vorbisfile alone.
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
    int n = 0;
    for (const Encoding& e : encodings) {
        const std::vector<uint8_t> data = EncodeVorbis(e.channels, e.rate, e.quality, e.rate / 3);
        ASSERT_FALSE(data.empty());
        paths.push_back(Write("encoded" + std::to_string(n++) + ".ogg", data));
        if (n <= 2) // the first two, one after the other
            chain.insert(chain.end(), data.begin(), data.end());
    }
    paths.push_back(Write("chained.ogg", chain));

    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        LogLines log;
        std::unique_ptr<TOggFile> ogg = TOggFile::Open(path);
        ASSERT_TRUE(ogg);
        EXPECT_TRUE(log.lines.empty());
        const Pcm pcm = GameDecode(*ogg);
        EXPECT_GT(pcm.bytes, 0);
        EXPECT_TRUE(pcm == StraightDecode(path));
    }
}

} // namespace
