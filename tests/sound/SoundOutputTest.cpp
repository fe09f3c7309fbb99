// Runs this test program again in a child process with its own OpenAL
// configuration (OpenAL reads it once per process): once writing the mix to a
// wave file to prove that played sounds reach the output, and once with no
// usable device at all.
#include "engine/files/Log.h"
#include "engine/files/Platform.h"
#include "sound/OpenALDevice.h"
#include "sound/SoundManager.h"
#include "support/OggPages.h"
#include "support/TestEnv.h"
#include "support/VorbisEncode.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>

namespace {

namespace fs = std::filesystem;

bool IsChild()
{
    return std::getenv("RZ_SOUND_CHILD") != nullptr;
}

// Runs one SoundChild test in a new process; its exit status.
int RunChild(const std::string& test, const std::string& env)
{
    const std::string exe = fs::read_symlink("/proc/self/exe").string();
    const std::string command = env + " RZ_SOUND_CHILD=1 '" + exe + "' --gtest_filter=SoundChild." + test;
    return std::system(command.c_str());
}

// Frames of 16-bit stereo whose larger channel exceeds a small threshold.
long LoudFrames(const std::string& wav, long* totalFrames)
{
    size_t at = wav.find("data");
    if (at == std::string::npos || at + 8 > wav.size())
        return -1;
    const char* data = wav.data() + at + 8;
    const size_t frames = (wav.size() - at - 8) / 4;
    long loud = 0;
    for (size_t i = 0; i < frames; ++i) {
        int16_t l, r;
        std::memcpy(&l, data + i * 4, 2);
        std::memcpy(&r, data + i * 4 + 2, 2);
        if (std::abs(l) > 300 || std::abs(r) > 300)
            ++loud;
    }
    *totalFrames = static_cast<long>(frames);
    return loud;
}

struct WaveCase
{
    const char* fixture;
    const char* damage;  // "" or "middle": the file is damaged in its audio pages
    double minSeconds;   // of audible output
};

void PrintTo(const WaveCase& c, std::ostream* os)
{
    *os << c.fixture << (c.damage[0] ? " damaged" : "");
}

std::string WaveCaseName(const ::testing::TestParamInfo<WaveCase>& info)
{
    static const char* const kNames[] = {"OneBlock", "SeveralBlocks", "DamagedInTheMiddle"};
    return kNames[info.index % 3];
}

class WaveOutputTest : public ::testing::TestWithParam<WaveCase>
{
};

TEST_P(WaveOutputTest, PlayedSoundReachesTheOutput)
{
    if (IsChild())
        GTEST_SKIP();
    const WaveCase& c = GetParam();
    TempDataHome home;
    std::string sound = FixturePath(std::string("sound/") + c.fixture);
    if (std::strcmp(c.damage, "middle") == 0) {
        std::string data = ReadTextFile(sound);
        for (size_t i = data.size() / 2; i < data.size() / 2 + 400; ++i)
            data[i] = static_cast<char>(data[i] ^ 0x5A);
        sound = home.Path() + "/damaged.ogg";
        ASSERT_TRUE(WriteTextFile(sound, data));
    }
    const std::string out = home.Path() + "/out.wav";
    const std::string conf = home.Path() + "/alsoft.conf";
    ASSERT_TRUE(WriteTextFile(conf, "[general]\ndrivers=wave\nchannels=stereo\nsample-type=int16\n"
                                    "frequency=44100\n[wave]\nfile=" + out + "\n"));
    ASSERT_EQ(RunChild("PlayOneFile", "ALSOFT_CONF='" + conf + "' ALSOFT_DRIVERS=wave RZ_SOUND_FILE='" +
                                          sound + "'"),
              0);
    long total = 0;
    const long loud = LoudFrames(ReadTextFile(out), &total);
    ASSERT_GT(total, 0);
    RecordProperty("loud_frames", static_cast<int>(loud));
    EXPECT_GE(loud, static_cast<long>(c.minSeconds * 44100));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, WaveOutputTest,
                         ::testing::Values(WaveCase{"short.ogg", "", 0.2},   // one block
                                           WaveCase{"long.ogg", "", 1.2},    // several refills
                                           WaveCase{"long.ogg", "middle", 0.3}),
                         WaveCaseName);

// The loudest sample of the wave file's data (of its left side 0, its right
// side 1, or both), -1 without data.
int Peak(const std::string& wav, int side = -1)
{
    const size_t at = wav.find("data");
    if (at == std::string::npos || at + 8 > wav.size())
        return -1;
    int peak = 0;
    for (size_t i = at + 8; i + 2 <= wav.size(); i += 2) {
        if (side >= 0 && static_cast<int>((i - at - 8) / 2 % 2) != side)
            continue;
        int16_t sample;
        std::memcpy(&sample, wav.data() + i, 2);
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    }
    return peak;
}

// Plays the file as the menu music, through the sound manager and its
// "audio" thread, for about three seconds into a wave file; its contents.
// A file refused when it opens leaves the music silent.
std::string PlayedAsMenuMusic(const TempDataHome& home, const std::string& name, const std::vector<uint8_t>& file,
                              bool refused = false, int seconds = 3)
{
    const fs::path game = fs::path(home.Path()) / name;
    fs::create_directories(game / "assets" / "music");
    EXPECT_TRUE(WriteFileBytes((game / "assets" / "music" / "menu.ogg").string(), file));
    EXPECT_TRUE(WriteTextFile((game / "assets" / "sounds.xml").string(),
                              "<sounds><music id=\"mainmenu\" name=\"music/menu\" loop=\"-1\"/></sounds>"));
    const std::string out = home.Path() + "/" + name + ".wav";
    const std::string conf = home.Path() + "/" + name + ".conf";
    EXPECT_TRUE(WriteTextFile(conf, "[general]\ndrivers=wave\nchannels=stereo\nsample-type=int16\n"
                                    "frequency=44100\n[wave]\nfile=" + out + "\n"));
    EXPECT_EQ(RunChild("PlayMenuMusic", "ALSOFT_CONF='" + conf + "' ALSOFT_DRIVERS=wave RZ_GAME_DIR='" +
                                            game.string() + "' RZ_MUSIC_SECONDS=" + std::to_string(seconds) +
                                            (refused ? " RZ_MUSIC_REFUSED=1" : "")),
              0);
    return ReadTextFile(out);
}

// A chained menu music track whose second link (of one serial number with
// the first, another format) lost its opening page: the first link loops,
// as loud as alone, and the second is never decoded with the first's
// headers (which made noise at twice the tone's level).
TEST(MenuMusicOutput, ALinkWhoseOpeningPageWasLostMakesNoNoise)
{
    if (IsChild())
        GTEST_SKIP();
    TempDataHome home;
    const std::vector<uint8_t> tone = EncodeVorbis(1, 22050, 0.3f, 22050 / 2, 7);
    std::vector<uint8_t> chain = tone;
    std::vector<uint8_t> stereo = EncodeVorbis(2, 44100, 0.3f, 44100, 7);
    stereo.at(FindVorbisHeader(stereo, 1) + 12) ^= 0x40; // its check value left as it was
    chain.insert(chain.end(), stereo.begin(), stereo.end());

    const std::string alone = PlayedAsMenuMusic(home, "alone", tone);
    const std::string played = PlayedAsMenuMusic(home, "chain", chain);
    long total = 0;
    ASSERT_GT(LoudFrames(alone, &total), 0);
    ASSERT_GT(LoudFrames(played, &total), 0) << "the first link is heard";
    EXPECT_GT(Peak(alone), 0);
    // (A tenth more for where the mixer's steps fall.)
    EXPECT_LE(Peak(played), Peak(alone) * 11 / 10);
}

// The root mean square of the wave file's samples, -1 without data.
double Rms(const std::string& wav)
{
    const size_t at = wav.find("data");
    if (at == std::string::npos || at + 10 > wav.size())
        return -1;
    double sum = 0;
    size_t n = 0;
    for (size_t i = at + 8; i + 2 <= wav.size(); i += 2, ++n) {
        int16_t sample;
        std::memcpy(&sample, wav.data() + i, 2);
        sum += static_cast<double>(sample) * sample;
    }
    return std::sqrt(sum / static_cast<double>(n));
}

// The loudest sample of vorbisfile's decode of the file alone, and its
// length in seconds.
int DecodedPeak(const std::string& path, double* seconds)
{
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0)
        return -1;
    int peak = 0;
    int section = 0;
    char buffer[4096];
    for (int i = 0; i < 100000; ++i) {
        const long got = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section);
        if (got <= 0)
            break;
        for (long j = 0; j + 2 <= got; j += 2) {
            int16_t sample;
            std::memcpy(&sample, buffer + j, 2);
            peak = std::max(peak, std::abs(static_cast<int>(sample)));
        }
    }
    *seconds = static_cast<double>(ov_pcm_total(&file, -1)) / static_cast<double>(ov_info(&file, -1)->rate);
    ov_clear(&file);
    return peak;
}

// The shipped menu music cut after its fourth page (a download that stopped,
// its end-of-stream page never written), then joined with a link of its
// serial number, mono at 8000 Hz, whose opening page was lost: the cut music
// loops as loud as alone and as vorbisfile decodes it, the second link is
// never heard (decoded with the music's headers it was noise louder than the
// music), and the log says where the sound ends, once.
TEST(MenuMusicOutput, TheMusicCutShortAndJoinedWithALinkThatLostItsOpeningPageMakesNoNoise)
{
    if (IsChild())
        GTEST_SKIP();
    TempDataHome home;
    const std::vector<uint8_t> music = ReadFileBytes(std::string(RZ_SOURCE_DIR) + "/assets/music/mainmenu.ogg");
    const std::vector<size_t> ends = OggPageEnds(music);
    ASSERT_GT(ends.size(), 5u);
    const std::vector<uint8_t> cut(music.begin(), music.begin() + static_cast<long>(ends[3]));
    const int serial = static_cast<int>(music[14] | music[15] << 8 | music[16] << 16 | static_cast<uint32_t>(music[17]) << 24);
    const std::vector<uint8_t> second = EncodeVorbis(1, 8000, 0.3f, 4 * 8000, serial);
    std::vector<uint8_t> joined = cut;
    joined.insert(joined.end(), second.begin() + static_cast<long>(OggPageEnds(second).at(0)), second.end());
    const std::string cutPath = home.Path() + "/cut.ogg";
    ASSERT_TRUE(WriteFileBytes(cutPath, cut));

    double length = 0;
    const int decoded = DecodedPeak(cutPath, &length);
    ASSERT_GT(decoded, 0);
    // Past the end of the music and as long again: the second link, once
    // heard, would be.
    const int seconds = static_cast<int>(2 * length) + 2;
    const std::string alone = PlayedAsMenuMusic(home, "alone", cut, false, seconds);
    const std::string played = PlayedAsMenuMusic(home, "joined", joined, false, seconds);
    long total = 0;
    ASSERT_GT(LoudFrames(alone, &total), 0);
    ASSERT_GT(LoudFrames(played, &total), 0) << "the music is heard";
    // (A tenth more for where the mixer's steps fall.)
    EXPECT_LE(Peak(played), std::max(Peak(alone), decoded) * 11 / 10);
    EXPECT_LE(Rms(played), Rms(alone) * 1.5);
    RecordProperty("peak_alone", Peak(alone));
    RecordProperty("peak_joined", Peak(played));
    const std::string log = ReadTextFile(home.UserFolder() + "/log.txt");
    const std::string line = "\"assets/music/menu.ogg\": link 2 is missing its opening page; the sound ends there\n";
    const size_t at = log.find(line);
    EXPECT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find(line, at + 1), std::string::npos) << "said once\n" << log;
}

// A menu music track whose first audio page was written twice (no end of
// the stream before it): it plays on past that page, as vorbisfile plays
// it, instead of looping the page. Its first second is quiet, and the
// page's samples all lie in it.
TEST(MenuMusicOutput, AnAudioPageWrittenTwicePlaysOn)
{
    if (IsChild())
        GTEST_SKIP();
    TempDataHome home;
    const long quiet = 22050;
    const std::vector<uint8_t> music = EncodeVorbis(1, 22050, 0.3f, 3 * 22050, 7, 0, quiet);
    const std::vector<size_t> ends = OggPageEnds(music);
    // The first page that ends an audio packet (its granule position, at
    // byte 6 of its header, above 0).
    size_t page = 0;
    int64_t granule = 0;
    for (; page + 1 < ends.size() && granule <= 0; ++page) {
        const size_t start = page == 0 ? 0 : ends[page - 1];
        granule = 0;
        for (int i = 7; i >= 0; --i)
            granule = granule << 8 | music.at(start + 6 + static_cast<size_t>(i));
    }
    ASSERT_GT(granule, 0);
    ASSERT_LT(granule, quiet) << "the first audio page lies in the quiet second";
    std::vector<uint8_t> twice(music.begin(), music.begin() + static_cast<long>(ends[page - 1]));
    twice.insert(twice.end(), music.begin() + static_cast<long>(ends[page - 2]), music.end());

    long total = 0;
    ASSERT_GT(LoudFrames(PlayedAsMenuMusic(home, "intact", music), &total), 0);
    EXPECT_GT(LoudFrames(PlayedAsMenuMusic(home, "twice", twice), &total), 0) << "the music after the page is heard";
}

// The shipped menu music with a setup header the decoder would divide by
// zero on, its pages numbered from 1: refused when it opens, as numbered
// from 0, and the game goes on (the decoder would end it with SIGFPE).
TEST(MenuMusicOutput, AFaultingSetupHeaderIsRefusedWhateverThePageNumbers)
{
    if (IsChild())
        GTEST_SKIP();
    TempDataHome home;
    std::vector<uint8_t> music = ReadFileBytes(std::string(RZ_SOURCE_DIR) + "/assets/music/mainmenu.ogg");
    ASSERT_EQ(music.at(809), 0xF7);
    music[809] = 0x39;
    MendOggChecksums(music);
    long total = 0;
    EXPECT_EQ(LoudFrames(PlayedAsMenuMusic(home, "refused", WithOggPageNumbersOffset(music, 1), true), &total), 0);
}

// Menu music of 6 channels (front left, centre, front right, rear left,
// rear right, LFE), mixed down to stereo: its tone in the rear right channel
// alone is heard on the right, and one in the LFE channel alone is left out
// (a sound of more than 2 channels was refused, and the music silent).
TEST(MenuMusicOutput, MusicOf6ChannelsIsHeardMixedDownToStereo)
{
    if (IsChild())
        GTEST_SKIP();
    TempDataHome home;
    std::vector<float> rearRight(6, 0.0f);
    rearRight[4] = 0.8f;
    const std::string played = PlayedAsMenuMusic(home, "rearright", EncodeVorbisTone(48000, 48000, rearRight));
    EXPECT_GT(Peak(played, 1), 2000);
    EXPECT_LT(Peak(played, 0), Peak(played, 1) / 4);
    std::vector<float> lfe(6, 0.0f);
    lfe[5] = 0.8f;
    EXPECT_LT(Peak(PlayedAsMenuMusic(home, "lfe", EncodeVorbisTone(48000, 48000, lfe))), 100);
}

TEST(NoSoundDevice, GameRunsSilentlyAndLogsOnce)
{
    if (IsChild())
        GTEST_SKIP();
    EXPECT_EQ(RunChild("NoDevice", "ALSOFT_DRIVERS=no-such-driver"), 0);
}

TEST(NoSoundDevice, OpenedInBackgroundLogsWhereTheManagerIsMade)
{
    if (IsChild())
        GTEST_SKIP();
    EXPECT_EQ(RunChild("NoDeviceInBackground", "ALSOFT_DRIVERS=no-such-driver"), 0);
}

// ---- run only inside the child process ----

// The device fails to open on the worker; its line is written when the
// manager is made, after every line written in between, and only once.
TEST(SoundChild, NoDeviceInBackground)
{
    if (!IsChild())
        GTEST_SKIP();
    TempDataHome home;
    TLog* log = TLog::Instance();
    log->UserFolderReady();
    log->Printf("before");
    TSoundManager::OpenDeviceInBackground();
    TSoundManager::OpenDeviceInBackground(); // already on its way
    // However long the worker takes, nothing of it reaches the log yet.
    for (int i = 0; i < 20; ++i) {
        log->Printf("meanwhile %d", i);
        SDL_Delay(2);
    }
    TSoundManager* mgr = TSoundManager::Instance();
    log->Printf("after");
    EXPECT_FALSE(TAlSoundDevice::Instance()->HasContext());
    EXPECT_EQ(TSoundManager::Instance(), mgr);
    TSoundManager::DestroyInstance();
    const std::string text = ReadTextFile(home.UserFolder() + "/log.txt");
    std::string expected = "before\n";
    for (int i = 0; i < 20; ++i)
        expected += "meanwhile " + std::to_string(i) + "\n";
    expected += "Cannot open the sound device, playing without sound\nafter\n";
    EXPECT_NE(text.find(expected), std::string::npos) << text;
}

TEST(SoundChild, PlayOneFile)
{
    if (!IsChild())
        GTEST_SKIP();
    TAlSoundDevice* device = TAlSoundDevice::Instance();
    ASSERT_TRUE(device->HasContext());
    unsigned key = device->OpenStream(std::getenv("RZ_SOUND_FILE"));
    ASSERT_NE(key, 0u);
    SDL_Delay(100);
    unsigned playback = device->Play(key, false, 1.0f);
    ASSERT_NE(playback, 0u);
    int passes = 0;
    while (device->IsPlaying(playback) && passes++ < 15000) {
        device->Update();
        SDL_Delay(20);
    }
    EXPECT_FALSE(device->IsPlaying(playback));
    SDL_Delay(100);
    TAlSoundDevice::DestroyInstance(); // closes the wave file
}

TEST(SoundChild, PlayMenuMusic)
{
    if (!IsChild())
        GTEST_SKIP();
    const fs::path oldDir = fs::current_path();
    fs::current_path(std::getenv("RZ_GAME_DIR"));
    // The log in the parent's user folder (that of its data home).
    TPlatform* platform = TPlatform::Instance();
    platform->SetCompanyFolderName("Kestrune Games");
    platform->SetGameFolderName("Rizurude1");
    platform->MakeUserFolders();
    TLog::Instance()->UserFolderReady();
    TSoundManager* mgr = TSoundManager::Instance();
    ASSERT_TRUE(TAlSoundDevice::Instance()->HasContext());
    mgr->ReadSoundFile("sounds.xml");
    mgr->PlayMusic("mainmenu");
    const char* seconds = std::getenv("RZ_MUSIC_SECONDS");
    for (int i = 0; i < (seconds ? std::atoi(seconds) : 3) * 50; ++i) {
        mgr->Update(0.02f);
        SDL_Delay(20);
    }
    EXPECT_EQ(mgr->IsAnyMusicPlaying(), std::getenv("RZ_MUSIC_REFUSED") == nullptr);
    mgr->StopMusic();
    TSoundManager::DestroyInstance(); // closes the wave file
    fs::current_path(oldDir);
}

TEST(SoundChild, NoDevice)
{
    if (!IsChild())
        GTEST_SKIP();
    TempDataHome home;
    TLog::Instance()->UserFolderReady();
    const fs::path oldDir = fs::current_path();
    fs::current_path(RZ_SOURCE_DIR);
    TSoundManager* mgr = TSoundManager::Instance();
    EXPECT_FALSE(TAlSoundDevice::Instance()->HasContext());
    mgr->ReadSoundFile("sounds.xml");
    PlayGameSound("fillcell");
    mgr->PlayMusic("mainmenu");
    mgr->PlayMusicList("music1", true);
    for (int i = 0; i < 20; ++i) {
        mgr->Update(0.5f);
        SDL_Delay(5);
    }
    mgr->PauseAll(true);
    mgr->PauseAll(false);
    mgr->StopMusic();
    EXPECT_FALSE(mgr->IsAnyMusicPlaying());
    EXPECT_FALSE(mgr->IsSoundPlaying("fillcell"));
    TSoundManager::DestroyInstance();
    TSoundManager::Instance(); // a second manager does not log again
    TSoundManager::DestroyInstance();
    fs::current_path(oldDir);
    const std::string log = ReadTextFile(home.UserFolder() + "/log.txt");
    size_t first = log.find("Cannot open the sound device");
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find("Cannot open the sound device", first + 1), std::string::npos) << log;
}

} // namespace
