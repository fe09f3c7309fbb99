// Places puzzles played through the room host with real SDL events: a piece
// is set in place, locked and marked only when it shows its own wanted
// picture, however the use of the tool ended (a piece pressed with its own
// picture, a drop on a piece dropped on before), and every drop that
// changes a piece uses the tool in hand up, so no tool is left in hand with a
// picture that no piece it came from shows. Pieces that give tools of their
// own stay carried by their tools while other pieces are taken.
#include "roomhost/RoomHost.h"
#include "roomhost/RoomHostDriver.h"

#include "scene/Object.h"
#include "scene/Room.h"
#include "scene/Tool.h"
#include "support/TestEnv.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace places_host_test {

namespace fs = std::filesystem;

// Long enough for a picture to glide home.
constexpr int kGlide = 40;

struct Rect
{
    int x, y, w, h;
};

// The pixels of the frame inside the rectangle that differ from before.
int Differing(const std::vector<uint32_t>& before, const std::vector<uint32_t>& after, Rect r)
{
    int count = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            count += RoomHostDriver::PixelOf(before, x, y) != RoomHostDriver::PixelOf(after, x, y) ? 1 : 0;
    return count;
}

int CountLines(const std::vector<std::string>& lines, const std::string& line)
{
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

class PlacesHost : public ::testing::Test
{
protected:
    // Each test enters the source tree or a folder of its own.
    void SetUp() override
    {
        GlobalToolList().clear();
        UsedToolList().clear();
    }
    void TearDown() override
    {
        GlobalToolList().clear();
        UsedToolList().clear();
        mFolder.Leave();
    }
    std::vector<std::string> Log(RoomHostDriver& drive)
    {
        return drive.TakeLog([](const std::string&) { return true; });
    }
    // Writes the test's own room (rooms/own.xml) and shows it in the host.
    void ShowOwnRoom(RoomHost& host, const std::string& xml)
    {
        ASSERT_TRUE(WriteTextFile(mFolder.Path() + "/assets/rooms/own.xml", xml));
        ASSERT_TRUE(host.Open(false));
        ASSERT_TRUE(host.LoadRoom("rooms/own.xml"));
        host.SetEcho(false);
    }

    HostWorkFolder mFolder;
};

// The sample room's pieces, centres of their 72 x 72 pictures: the picture
// pieces p1..p3 in the upper row, the item pieces q1..q3 in the lower one.
struct Family
{
    const char* label;
    const char* pieces[3];
    int row;
    const char* done;
    Rect area; // the pieces and the done picture
};

const Family kFamilies[] = {
    {"picture pieces", {"p1", "p2", "p3"}, 236, "show done1", {250, 200, 390, 72}},
    {"item pieces", {"q1", "q2", "q3"}, 506, "show done2", {250, 470, 390, 72}},
};

constexpr int kColumn[3] = {286, 406, 526};

// Each piece taken and pressed with its own picture, then the room left and
// shown again: nothing is in place, nothing reported, nothing drawn
// differently. The puzzle is then solved by two exchanges, each using the
// tool up (the pieces dropped on were pressed before), and reports once.
TEST_F(PlacesHost, SamplePiecesPressedWithTheirOwnPictureAreNotSolved)
{
    ASSERT_NO_FATAL_FAILURE(mFolder.EnterSourceTree());
    for (const Family& family : kFamilies) {
        SCOPED_TRACE(family.label);
        RoomHost host;
        ASSERT_TRUE(host.Open(false));
        ASSERT_TRUE(host.LoadRoom("rooms/samples/puzzles/places.xml"));
        host.SetEcho(false);
        RoomHostDriver drive(host);
        drive.Frames(2);
        const std::vector<uint32_t> start = host.Capture();
        Log(drive);
        for (int i = 0; i < 3; ++i) {
            drive.Click(kColumn[i], family.row, 2);
            EXPECT_NE(host.HeldTool(), nullptr) << "taken";
            drive.Click(kColumn[i], family.row, kGlide);
        }
        drive.Key(SDLK_s);
        drive.Frames(kGlide);
        std::vector<std::string> lines = Log(drive);
        EXPECT_EQ(CountLines(lines, family.done), 0);
        for (const char* id : family.pieces)
            EXPECT_FALSE(host.Room()->FindObjectById(id)->IsLocked()) << id;
        drive.Move(700, 700);
        EXPECT_EQ(Differing(start, host.Capture(), family.area), 0) << "no mark, no done picture";

        // Solved for real: the middle piece onto the left one, then onto the
        // right one (picture pieces); the right piece onto the left one,
        // then onto the middle one (item pieces).
        const int moves[2][2] = {{1, 0}, {1, 2}};
        const int itemMoves[2][2] = {{2, 0}, {2, 1}};
        const auto& play = family.row == 236 ? moves : itemMoves;
        for (const auto& move : play) {
            drive.Click(kColumn[move[0]], family.row, 2);
            ASSERT_NE(host.HeldTool(), nullptr);
            drive.Click(kColumn[move[1]], family.row, kGlide);
            EXPECT_EQ(host.HeldTool(), nullptr) << "the drop used the tool up";
        }
        lines = Log(drive);
        EXPECT_EQ(CountLines(lines, family.done), 1);
        for (const char* id : family.pieces)
            EXPECT_TRUE(host.Room()->FindObjectById(id)->IsLocked()) << id;
        drive.Move(700, 700);
        EXPECT_GT(Differing(start, host.Capture(), family.area), 0);
        GlobalToolList().clear();
        UsedToolList().clear();
    }
}

// A second drop on the same piece exchanges and uses the tool up: the next
// press on another piece takes that piece, it does not drop a tool whose
// picture no piece it came from shows, and that piece is not locked over a
// wrong picture.
TEST_F(PlacesHost, SampleSecondDropLeavesNoToolInHand)
{
    ASSERT_NO_FATAL_FAILURE(mFolder.EnterSourceTree());
    for (const Family& family : kFamilies) {
        SCOPED_TRACE(family.label);
        RoomHost host;
        ASSERT_TRUE(host.Open(false));
        ASSERT_TRUE(host.LoadRoom("rooms/samples/puzzles/places.xml"));
        host.SetEcho(false);
        RoomHostDriver drive(host);
        drive.Frames(2);
        const std::vector<uint32_t> start = host.Capture();
        // The first piece takes a drop (its own picture), then a second one
        // from the middle piece.
        drive.Click(kColumn[0], family.row, 2);
        drive.Click(kColumn[0], family.row, 2);
        drive.Click(kColumn[1], family.row, 2);
        drive.Click(kColumn[0], family.row, kGlide);
        EXPECT_EQ(host.HeldTool(), nullptr);
        Log(drive);
        // The right piece, still wrong, is pressed.
        drive.Click(kColumn[2], family.row, kGlide);
        const std::vector<std::string> lines = Log(drive);
        EXPECT_EQ(CountLines(lines, "tool given " + std::string(family.row == 236 ? "tile" : "item") + " by " +
                                        family.pieces[2]),
                  1)
            << "the press takes the piece";
        drive.Key(SDLK_s);
        drive.Frames(kGlide);
        EXPECT_FALSE(host.Room()->FindObjectById(family.pieces[2])->IsLocked());
        drive.RightClick(700, 700);
        drive.Move(700, 700);
        EXPECT_EQ(Differing(start, host.Capture(), {kColumn[2] - 36, family.row - 36, 72, 72}), 0)
            << "the right piece shows its picture and no mark";
        GlobalToolList().clear();
        UsedToolList().clear();
    }
}

// A room of the test's own: red, green and blue pieces that each want the
// next colour round; two pieces are pressed with their own picture, then the
// third is dropped on the first. Only the third is right.
struct Colour
{
    uint8_t r, g, b;
};

void WriteSquare(const std::string& path, int size, Colour c)
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, 255));
    fs::create_directories(fs::path(path).parent_path());
    EXPECT_EQ(IMG_SavePNG(s, path.c_str()), 0) << SDL_GetError();
    SDL_FreeSurface(s);
}

// The tools a piece accepts (`tool`) and the one taking it gives (`tools`).
const char* const kCarry = "tool='carry' tools='carry'";

std::string PieceAttributes(const std::string& tools)
{
    return "exe='tool' " + tools +
           " allowclickwithtool='1' maxclicks='99999998' freezeclicks='1' hideaftertaketool='0' lock_after_set='1' "
           "image='mark.png'";
}

std::string PicturePiece(const char* id, int x, const char* shows, const char* needs, int y = 300,
                         const std::string& tools = kCarry)
{
    return std::string("<object id='") + id + "' type='places_object' name='" + shows + "' needed_image='" + needs +
           "' x='" + std::to_string(x) + "' y='" + std::to_string(y) + "' " + PieceAttributes(tools) + "/>";
}

std::string ItemPiece(const char* id, int x, int index, int correct, int y = 300, const std::string& tools = kCarry)
{
    const std::string top = std::to_string(y);
    std::string xml = std::string("<object id='") + id + "' type='placesitems_object' x='" + std::to_string(x) +
                      "' y='" + top + "' w='60' h='60' index='" + std::to_string(index) + "' correctindex='" +
                      std::to_string(correct) + "' " + PieceAttributes(tools) + ">";
    const char* names[] = {"red.png", "green.png", "blue.png"};
    for (int i = 0; i < 3; ++i)
        xml += std::string("<object id='") + id + std::to_string(i) + "' name='" + names[i] + "' x='" +
               std::to_string(x) + "' y='" + top + "' onclick='0'/>";
    return xml + "</object>";
}

// A hidden picture a handle shows when its puzzle is solved.
std::string DonePicture(const char* id, int y)
{
    return std::string("<object id='") + id + "' name='yellow.png' x='900' y='" + std::to_string(y) +
           "' v='0' onclick='0'/>";
}

std::string RoomOf(const std::string& objects, const std::vector<std::string>& tools = {"carry"})
{
    std::string list;
    for (const std::string& tool : tools)
        list += "<tool id='" + tool + "' soundtake='' sound=''/>";
    return "<?xml version='1.0'?><room name='own_places' folder='rooms/own/'><Objects>" + objects +
           "</Objects><tools>" + list + "</tools></room>";
}

std::string OwnRoom(const std::string& handle)
{
    return RoomOf(handle + DonePicture("done", 300));
}

// The pictures of the rooms of the tests' own, in rooms/own/ of the work
// folder.
void WriteOwnPictures(const std::string& work)
{
    const std::string folder = work + "/assets/rooms/own/";
    WriteSquare(folder + "red.png", 60, {210, 40, 40});
    WriteSquare(folder + "green.png", 60, {40, 200, 60});
    WriteSquare(folder + "blue.png", 60, {40, 60, 210});
    WriteSquare(folder + "yellow.png", 60, {250, 220, 40});
    WriteSquare(folder + "mark.png", 20, {250, 250, 250});
}

TEST_F(PlacesHost, TwoPiecesPressedWithTheirOwnPictureAndOneExchange)
{
    ASSERT_NO_FATAL_FAILURE(mFolder.Enter({"textures"}));
    ASSERT_NO_FATAL_FAILURE(WriteOwnPictures(mFolder.Path()));
    const struct
    {
        const char* label;
        std::string xml;
    } cases[] = {
        {"picture pieces",
         OwnRoom("<object id='h' type='places_handle_object' moving_time='0.002' vae='done'>" +
                 PicturePiece("A", 200, "red.png", "green.png") + PicturePiece("B", 400, "green.png", "blue.png") +
                 PicturePiece("C", 600, "blue.png", "red.png") + "</object>")},
        {"item pieces", OwnRoom("<object id='h' type='placesitems_handle_object' vae='done'>" + ItemPiece("A", 200, 0, 1) +
                                ItemPiece("B", 400, 1, 2) + ItemPiece("C", 600, 2, 0) + "</object>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        RoomHost host;
        ASSERT_NO_FATAL_FAILURE(ShowOwnRoom(host, c.xml));
        RoomHostDriver drive(host);
        drive.Frames(2);
        drive.Click(230, 330, 2);
        drive.Click(230, 330, 2);
        drive.Click(430, 330, 2);
        drive.Click(430, 330, 2);
        drive.Click(630, 330, 2);
        drive.Click(230, 330, kGlide);
        EXPECT_EQ(host.HeldTool(), nullptr) << "the exchange used the tool up";
        drive.Key(SDLK_s);
        drive.Frames(kGlide);
        EXPECT_EQ(CountLines(Log(drive), "show done"), 0);
        drive.Move(700, 700);
        const std::vector<uint32_t> frame = host.Capture();
        // Blue on the first piece, green on the second, red on the third;
        // only the third shows the mark at its top left corner.
        const uint32_t white = 0xFFFAFAFA;
        EXPECT_EQ(RoomHostDriver::PixelOf(frame, 230, 340), 0xFF283CD2u);
        EXPECT_EQ(RoomHostDriver::PixelOf(frame, 430, 340), 0xFF28C83Cu);
        EXPECT_EQ(RoomHostDriver::PixelOf(frame, 630, 340), 0xFFD22828u);
        EXPECT_NE(RoomHostDriver::PixelOf(frame, 205, 305), white);
        EXPECT_NE(RoomHostDriver::PixelOf(frame, 405, 305), white);
        EXPECT_EQ(RoomHostDriver::PixelOf(frame, 605, 305), white);
        EXPECT_NE(RoomHostDriver::PixelOf(frame, 930, 330), 0xFFFADC28u) << "the done picture stays hidden";
        EXPECT_FALSE(host.Room()->FindObjectById("A")->IsLocked());
        EXPECT_FALSE(host.Room()->FindObjectById("B")->IsLocked());
        GlobalToolList().clear();
        UsedToolList().clear();
    }
}

// ---- Two handles whose pieces take the same tool --------------------------------------------

constexpr uint32_t kRed = 0xFFD22828u;
constexpr uint32_t kGreen = 0xFF28C83Cu;
constexpr uint32_t kBlue = 0xFF283CD2u;
constexpr uint32_t kMark = 0xFFFAFAFAu;

struct Point
{
    int x, y;
};

// The middle of what is drawn in the colour between rows top and bottom;
// (-1, -1) when nothing is.
Point DrawnAt(const std::vector<uint32_t>& frame, uint32_t colour, int top, int bottom)
{
    int left = 1366, right = -1, high = bottom, low = -1;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < 1366; ++x)
            if (RoomHostDriver::PixelOf(frame, x, y) == colour) {
                left = std::min(left, x);
                right = std::max(right, x);
                high = std::min(high, y);
                low = std::max(low, y);
            }
    if (right < 0)
        return {-1, -1};
    return {(left + right) / 2, (high + low) / 2};
}

// Upper handle: A1 shows red and wants green, A2 shows green and wants red.
// Lower handle: B1 shows blue and wants green, B2 shows green and wants blue.
// Every piece takes the tool "carry". Item pieces show children red, green,
// blue by index.
struct TwoHandles
{
    const char* label;
    std::string xml;
};

std::vector<TwoHandles> TwoHandleRooms()
{
    const std::string done = DonePicture("doneUp", 200) + DonePicture("doneLow", 450);
    const std::string pictures = "type='places_handle_object' moving_time='0.002'";
    const std::string items = "type='placesitems_handle_object'";
    return {
        {"picture pieces",
         RoomOf("<object id='up' " + pictures + " vae='doneUp'>" + PicturePiece("A1", 200, "red.png", "green.png", 200) +
                PicturePiece("A2", 400, "green.png", "red.png", 200) + "</object><object id='low' " + pictures +
                " vae='doneLow'>" + PicturePiece("B1", 200, "blue.png", "green.png", 450) +
                PicturePiece("B2", 400, "green.png", "blue.png", 450) + "</object>" + done)},
        {"item pieces",
         RoomOf("<object id='up' " + items + " vae='doneUp'>" + ItemPiece("A1", 200, 0, 1, 200) +
                ItemPiece("A2", 400, 1, 0, 200) + "</object><object id='low' " + items + " vae='doneLow'>" +
                ItemPiece("B1", 200, 2, 1, 450) + ItemPiece("B2", 400, 1, 2, 450) + "</object>" + done)},
    };
}

// Where the four pieces are drawn at the start.
struct Drawn
{
    Point a1, a2, b1, b2;
};

Drawn FindPieces(const std::vector<uint32_t>& frame)
{
    return {DrawnAt(frame, kRed, 0, 350), DrawnAt(frame, kGreen, 0, 350), DrawnAt(frame, kBlue, 350, 768),
            DrawnAt(frame, kGreen, 350, 768)};
}

bool AllFound(const Drawn& d)
{
    return d.a1.x >= 0 && d.a2.x >= 0 && d.b1.x >= 0 && d.b2.x >= 0;
}

// A1 is taken and dropped on B1 of the other handle: the tool is used up and
// nothing is exchanged. B2 is then taken and dropped on A2: the tool carries
// B2, which is not of A2's handle, so again nothing is exchanged (A1 was never
// carried by this tool). The upper puzzle is then solved for real.
TEST_F(PlacesHost, TwoHandlesSharingAToolNameExchangeOnlyTheCarriedPiece)
{
    ASSERT_NO_FATAL_FAILURE(mFolder.Enter({"textures"}));
    ASSERT_NO_FATAL_FAILURE(WriteOwnPictures(mFolder.Path()));
    for (const TwoHandles& c : TwoHandleRooms()) {
        SCOPED_TRACE(c.label);
        RoomHost host;
        ASSERT_NO_FATAL_FAILURE(ShowOwnRoom(host, c.xml));
        RoomHostDriver drive(host);
        drive.Frames(2);
        drive.Move(700, 700);
        const std::vector<uint32_t> start = host.Capture();
        const Drawn at = FindPieces(start);
        ASSERT_TRUE(AllFound(at));
        Log(drive);

        drive.Click(at.a1.x, at.a1.y, 2);
        ASSERT_NE(host.HeldTool(), nullptr);
        drive.Click(at.b1.x, at.b1.y, kGlide);
        EXPECT_EQ(host.HeldTool(), nullptr) << "the drop on the other handle used the tool up";
        drive.Click(at.b2.x, at.b2.y, 2);
        ASSERT_NE(host.HeldTool(), nullptr);
        EXPECT_TRUE(drive.Logged("tool given carry by B2"));
        drive.Click(at.a2.x, at.a2.y, kGlide);
        EXPECT_EQ(host.HeldTool(), nullptr) << "the drop used the tool up";
        drive.Key(SDLK_s);
        drive.Frames(kGlide);
        std::vector<std::string> lines = Log(drive);
        EXPECT_EQ(CountLines(lines, "show doneUp"), 0);
        EXPECT_EQ(CountLines(lines, "show doneLow"), 0);
        for (const char* id : {"A1", "A2", "B1", "B2"})
            EXPECT_FALSE(host.Room()->FindObjectById(id)->IsLocked()) << id;
        drive.Move(700, 700);
        EXPECT_EQ(Differing(start, host.Capture(), {0, 0, 1366, 768}), 0)
            << "every piece shows the picture it showed, none a mark";

        // A1 onto A2: both right, marked, and the upper puzzle reports once.
        drive.Click(at.a1.x, at.a1.y, 2);
        ASSERT_NE(host.HeldTool(), nullptr);
        drive.Click(at.a2.x, at.a2.y, kGlide);
        EXPECT_EQ(host.HeldTool(), nullptr);
        lines = Log(drive);
        EXPECT_EQ(CountLines(lines, "show doneUp"), 1);
        EXPECT_EQ(CountLines(lines, "show doneLow"), 0);
        EXPECT_TRUE(host.Room()->FindObjectById("A1")->IsLocked());
        EXPECT_TRUE(host.Room()->FindObjectById("A2")->IsLocked());
        drive.Move(700, 700);
        const std::vector<uint32_t> solved = host.Capture();
        EXPECT_EQ(RoomHostDriver::PixelOf(solved, at.a1.x, at.a1.y), kGreen);
        EXPECT_EQ(RoomHostDriver::PixelOf(solved, at.a2.x, at.a2.y), kRed);
        EXPECT_EQ(RoomHostDriver::PixelOf(solved, at.a1.x - 25, at.a1.y - 25), kMark);
        EXPECT_EQ(RoomHostDriver::PixelOf(solved, at.a2.x - 25, at.a2.y - 25), kMark);
        EXPECT_EQ(Differing(start, solved, {0, 350, 1366, 418}), 0) << "the lower handle is as it was";
        GlobalToolList().clear();
        UsedToolList().clear();
    }
}

// The tool given back after a restore (T) is dropped on A2: a use of the
// tool that exchanges nothing, and every piece shows what it showed.
void DropGivenBackOnA2(RoomHost& host, const Point& a2, const std::vector<uint32_t>& start)
{
    RoomHostDriver play(host);
    play.Frames(2);
    EXPECT_EQ(host.HeldTool(), nullptr);
    play.Key(SDLK_t);
    ASSERT_TRUE(play.Logged("tool back carry"));
    play.Click(a2.x, a2.y, kGlide);
    EXPECT_EQ(host.HeldTool(), nullptr) << "the drop used the tool up";
    EXPECT_TRUE(play.Logged("tool applied carry on A2"));
    EXPECT_FALSE(play.Logged("show doneUp"));
    play.Move(700, 700);
    EXPECT_EQ(Differing(start, host.Capture(), {0, 0, 1366, 768}), 0) << "nothing was exchanged";
}

// A1 is taken and the state saved with the tool in hand. Restored, in the
// host that saved and in a fresh one, A1 is put down: the tool given back
// carries no piece.
TEST_F(PlacesHost, PieceSavedWhileTakenComesBackPutDown)
{
    ASSERT_NO_FATAL_FAILURE(mFolder.Enter({"textures"}));
    ASSERT_NO_FATAL_FAILURE(WriteOwnPictures(mFolder.Path()));
    const std::string state = mFolder.Path() + "/places.state";
    for (const TwoHandles& c : TwoHandleRooms()) {
        SCOPED_TRACE(c.label);
        std::vector<uint32_t> start;
        Point a2{};
        {
            SCOPED_TRACE("the host that saved");
            RoomHost host;
            ASSERT_NO_FATAL_FAILURE(ShowOwnRoom(host, c.xml));
            host.SetStatePath(state);
            RoomHostDriver drive(host);
            drive.Frames(2);
            drive.Move(700, 700);
            start = host.Capture();
            const Drawn at = FindPieces(start);
            ASSERT_TRUE(AllFound(at));
            a2 = at.a2;
            drive.Click(at.a1.x, at.a1.y, 2);
            ASSERT_NE(host.HeldTool(), nullptr);
            drive.Key(SDLK_w);
            ASSERT_TRUE(drive.Logged("state saved " + state));
            ASSERT_TRUE(host.LoadStateFile(state));
            DropGivenBackOnA2(host, a2, start);
        }
        GlobalToolList().clear();
        UsedToolList().clear();
        {
            SCOPED_TRACE("a fresh host");
            RoomHost host;
            ASSERT_NO_FATAL_FAILURE(ShowOwnRoom(host, c.xml));
            ASSERT_TRUE(host.LoadStateFile(state));
            DropGivenBackOnA2(host, a2, start);
        }
        GlobalToolList().clear();
        UsedToolList().clear();
    }
}

// ---- One handle whose pieces each give a tool of their own ---------------------------------------

// a1 shows red and gives m1, a2 green and gives m2, a3 blue and gives m3;
// every piece takes all three tools. a1 wants blue, a2 red, a3 green: the
// exchange of a1 and a3 sets a1 right, one of a2 and a3 then solves it.
std::vector<TwoHandles> OwnToolRooms()
{
    const auto gives = [](const char* tool) { return std::string("tool='m1,m2,m3' tools='") + tool + "'"; };
    const std::vector<std::string> tools = {"m1", "m2", "m3"};
    const std::string done = DonePicture("done", 300);
    return {
        {"picture pieces",
         RoomOf("<object id='h' type='places_handle_object' vae='done'>" +
                    PicturePiece("a1", 200, "red.png", "blue.png", 300, gives("m1")) +
                    PicturePiece("a2", 400, "green.png", "red.png", 300, gives("m2")) +
                    PicturePiece("a3", 600, "blue.png", "green.png", 300, gives("m3")) + "</object>" + done,
                tools)},
        {"item pieces",
         RoomOf("<object id='h' type='placesitems_handle_object' vae='done'>" +
                    ItemPiece("a1", 200, 0, 2, 300, gives("m1")) + ItemPiece("a2", 400, 1, 0, 300, gives("m2")) +
                    ItemPiece("a3", 600, 2, 1, 300, gives("m3")) + "</object>" + done,
                tools)},
    };
}

// Where the three pieces are drawn at the start.
struct OwnToolPieces
{
    Point a1, a2, a3;
};

OwnToolPieces FindOwnToolPieces(const std::vector<uint32_t>& frame)
{
    return {DrawnAt(frame, kRed, 0, 768), DrawnAt(frame, kGreen, 0, 768), DrawnAt(frame, kBlue, 0, 768)};
}

bool AllFound(const OwnToolPieces& p)
{
    return p.a1.x >= 0 && p.a2.x >= 0 && p.a3.x >= 0;
}

std::string HeldName(const RoomHost& host)
{
    return host.HeldTool() ? host.HeldTool()->GetName() : std::string("(none)");
}

uint32_t PixelAt(const std::vector<uint32_t>& frame, const Point& p)
{
    return RoomHostDriver::PixelOf(frame, p.x, p.y);
}

// The mark of a piece set in place shows at its top left corner.
uint32_t MarkOf(const std::vector<uint32_t>& frame, const Point& p)
{
    return RoomHostDriver::PixelOf(frame, p.x - 25, p.y - 25);
}

bool IsLocked(RoomHost& host, const char* id)
{
    return host.Room()->FindObjectById(id)->IsLocked();
}

// a1 is taken (m1) and m1 dropped with the right button, a2 likewise (m2).
// T gives m1 back: it was neither used nor took another piece, so it still
// carries a1, and dropped on a3 it exchanges the two (a1 is then right) and
// is used up. T then gives m2 back, still carrying a2: dropped on a3 it
// exchanges them, which solves the puzzle, and the handle reports once.
TEST_F(PlacesHost, PiecesGivingToolsOfTheirOwnStayCarriedByTheirTools)
{
    ASSERT_NO_FATAL_FAILURE(mFolder.Enter({"textures"}));
    ASSERT_NO_FATAL_FAILURE(WriteOwnPictures(mFolder.Path()));
    for (const TwoHandles& c : OwnToolRooms()) {
        SCOPED_TRACE(c.label);
        RoomHost host;
        ASSERT_NO_FATAL_FAILURE(ShowOwnRoom(host, c.xml));
        RoomHostDriver drive(host);
        drive.Frames(2);
        drive.Move(700, 700);
        const OwnToolPieces at = FindOwnToolPieces(host.Capture());
        ASSERT_TRUE(AllFound(at));
        Log(drive);

        drive.Click(at.a1.x, at.a1.y, 2);
        ASSERT_EQ(HeldName(host), "m1");
        drive.RightClick(700, 700);
        ASSERT_EQ(host.HeldTool(), nullptr);
        drive.Click(at.a2.x, at.a2.y, 2);
        ASSERT_EQ(HeldName(host), "m2");
        drive.RightClick(700, 700);
        drive.Key(SDLK_t);
        ASSERT_EQ(HeldName(host), "m1");
        drive.Click(at.a3.x, at.a3.y, kGlide);
        EXPECT_EQ(host.HeldTool(), nullptr) << "the drop used m1 up";
        std::vector<std::string> lines = Log(drive);
        EXPECT_EQ(CountLines(lines, "tool applied m1 on a3"), 1);
        EXPECT_EQ(CountLines(lines, "show done"), 0);
        drive.Move(700, 700);
        std::vector<uint32_t> frame = host.Capture();
        EXPECT_EQ(PixelAt(frame, at.a1), kBlue) << "a1 shows what a3 showed";
        EXPECT_EQ(PixelAt(frame, at.a2), kGreen);
        EXPECT_EQ(PixelAt(frame, at.a3), kRed) << "a3 shows what a1 showed";
        EXPECT_EQ(MarkOf(frame, at.a1), kMark) << "a1 is right";
        EXPECT_NE(MarkOf(frame, at.a3), kMark);
        EXPECT_TRUE(IsLocked(host, "a1"));
        EXPECT_FALSE(IsLocked(host, "a3"));

        drive.Key(SDLK_t);
        ASSERT_EQ(HeldName(host), "m2");
        drive.Click(at.a3.x, at.a3.y, kGlide);
        EXPECT_EQ(host.HeldTool(), nullptr);
        lines = Log(drive);
        EXPECT_EQ(CountLines(lines, "tool applied m2 on a3"), 1);
        EXPECT_EQ(CountLines(lines, "show done"), 1);
        drive.Move(700, 700);
        frame = host.Capture();
        EXPECT_EQ(PixelAt(frame, at.a2), kRed);
        EXPECT_EQ(PixelAt(frame, at.a3), kGreen);
        for (const Point& p : {at.a1, at.a2, at.a3})
            EXPECT_EQ(MarkOf(frame, p), kMark);
        for (const char* id : {"a1", "a2", "a3"})
            EXPECT_TRUE(IsLocked(host, id)) << id;
        EXPECT_EQ(RoomHostDriver::PixelOf(frame, 930, 330), 0xFFFADC28u) << "the done picture shows";
        GlobalToolList().clear();
        UsedToolList().clear();
    }
}

// a1 is taken (m1) and m1 dropped with the right button; a2 is taken (m2)
// and dropped on a1, which exchanges them. m1 carried the red picture,
// which a1 no longer shows: given back and dropped on a3 it is used up and
// exchanges nothing.
TEST_F(PlacesHost, APieceWhosePictureAnotherToolExchangedIsCarriedNoMore)
{
    ASSERT_NO_FATAL_FAILURE(mFolder.Enter({"textures"}));
    ASSERT_NO_FATAL_FAILURE(WriteOwnPictures(mFolder.Path()));
    for (const TwoHandles& c : OwnToolRooms()) {
        SCOPED_TRACE(c.label);
        RoomHost host;
        ASSERT_NO_FATAL_FAILURE(ShowOwnRoom(host, c.xml));
        RoomHostDriver drive(host);
        drive.Frames(2);
        drive.Move(700, 700);
        const OwnToolPieces at = FindOwnToolPieces(host.Capture());
        ASSERT_TRUE(AllFound(at));

        drive.Click(at.a1.x, at.a1.y, 2);
        ASSERT_EQ(HeldName(host), "m1");
        drive.RightClick(700, 700);
        drive.Click(at.a2.x, at.a2.y, 2);
        ASSERT_EQ(HeldName(host), "m2");
        drive.Click(at.a1.x, at.a1.y, kGlide);
        EXPECT_EQ(host.HeldTool(), nullptr);
        drive.Move(700, 700);
        const std::vector<uint32_t> exchanged = host.Capture();
        ASSERT_EQ(PixelAt(exchanged, at.a1), kGreen);
        ASSERT_EQ(PixelAt(exchanged, at.a2), kRed);
        Log(drive);

        drive.Key(SDLK_t);
        ASSERT_EQ(HeldName(host), "m1");
        drive.Click(at.a3.x, at.a3.y, kGlide);
        EXPECT_EQ(host.HeldTool(), nullptr) << "the drop used m1 up";
        EXPECT_TRUE(drive.Logged("tool applied m1 on a3"));
        drive.Move(700, 700);
        EXPECT_EQ(Differing(exchanged, host.Capture(), {0, 0, 1366, 768}), 0) << "nothing was exchanged";
        GlobalToolList().clear();
        UsedToolList().clear();
    }
}

// What a play reported and the frame it ended on.
struct Played
{
    std::vector<std::string> lines;
    std::vector<uint32_t> frame;
};

// A real solve of the own-tool puzzle as it starts: a1 taken and dropped on
// a3, then a2 taken and dropped on a3.
Played SolveOwnTools(RoomHost& host, RoomHostDriver& drive, const OwnToolPieces& at)
{
    drive.Move(700, 700);
    drive.TakeLog([](const std::string&) { return true; });
    drive.Click(at.a1.x, at.a1.y, 2);
    drive.Click(at.a3.x, at.a3.y, kGlide);
    drive.Click(at.a2.x, at.a2.y, 2);
    drive.Click(at.a3.x, at.a3.y, kGlide);
    drive.Move(700, 700);
    Played played;
    played.lines = drive.TakeLog([](const std::string&) { return true; });
    played.frame = host.Capture();
    return played;
}

// a1 is taken (m1) and m1 dropped with the right button, a2 is taken (m2)
// and the state saved with m2 in hand, both tools carrying their pieces.
// Restored, in the host that saved and in a fresh one, both pieces come back
// put down: T gives m1, then m2, and neither drop exchanges anything. Played
// on, the puzzle is solved as in a room that was never saved: the same
// reports, the same last frame.
TEST_F(PlacesHost, PiecesSavedWhileTheirOwnToolsCarryThemComeBackPutDown)
{
    ASSERT_NO_FATAL_FAILURE(mFolder.Enter({"textures"}));
    ASSERT_NO_FATAL_FAILURE(WriteOwnPictures(mFolder.Path()));
    const std::string state = mFolder.Path() + "/own_tools.state";
    for (const TwoHandles& c : OwnToolRooms()) {
        SCOPED_TRACE(c.label);
        std::vector<uint32_t> start;
        OwnToolPieces at{};
        Played uninterrupted;
        {
            RoomHost host;
            ASSERT_NO_FATAL_FAILURE(ShowOwnRoom(host, c.xml));
            RoomHostDriver drive(host);
            drive.Frames(2);
            drive.Move(700, 700);
            start = host.Capture();
            at = FindOwnToolPieces(start);
            ASSERT_TRUE(AllFound(at));
            uninterrupted = SolveOwnTools(host, drive, at);
            ASSERT_EQ(CountLines(uninterrupted.lines, "show done"), 1);
        }
        GlobalToolList().clear();
        UsedToolList().clear();

        // The profile belongs to the session, not to the room's state: the
        // pairs a host's profile holds already are not added (nor reported)
        // again.
        const auto playOnRestored = [&](RoomHost& host, const std::vector<std::string>& pairsHeld) {
            RoomHostDriver play(host);
            play.Frames(2);
            EXPECT_EQ(host.HeldTool(), nullptr);
            play.Key(SDLK_t);
            ASSERT_EQ(HeldName(host), "m1");
            play.Click(at.a3.x, at.a3.y, kGlide);
            EXPECT_EQ(host.HeldTool(), nullptr) << "the drop used m1 up";
            play.Key(SDLK_t);
            ASSERT_EQ(HeldName(host), "m2");
            play.Click(at.a1.x, at.a1.y, kGlide);
            EXPECT_EQ(host.HeldTool(), nullptr) << "the drop used m2 up";
            std::vector<std::string> lines = play.TakeLog([](const std::string&) { return true; });
            EXPECT_EQ(CountLines(lines, "tool applied m1 on a3"), 1);
            EXPECT_EQ(CountLines(lines, "tool applied m2 on a1"), 1);
            play.Move(700, 700);
            EXPECT_EQ(Differing(start, host.Capture(), {0, 0, 1366, 768}), 0) << "nothing was exchanged";
            const Played restored = SolveOwnTools(host, play, at);
            std::vector<std::string> expected;
            for (const std::string& line : uninterrupted.lines)
                if (std::find(pairsHeld.begin(), pairsHeld.end(), line) == pairsHeld.end())
                    expected.push_back(line);
            EXPECT_EQ(restored.lines, expected);
            EXPECT_EQ(Differing(uninterrupted.frame, restored.frame, {0, 0, 1366, 768}), 0);
        };
        {
            SCOPED_TRACE("the host that saved");
            RoomHost host;
            ASSERT_NO_FATAL_FAILURE(ShowOwnRoom(host, c.xml));
            host.SetStatePath(state);
            RoomHostDriver drive(host);
            drive.Frames(2);
            drive.Click(at.a1.x, at.a1.y, 2);
            ASSERT_EQ(HeldName(host), "m1");
            drive.RightClick(700, 700);
            drive.Click(at.a2.x, at.a2.y, 2);
            ASSERT_EQ(HeldName(host), "m2");
            drive.Key(SDLK_w);
            ASSERT_TRUE(drive.Logged("state saved " + state));
            const std::vector<std::string> pairsHeld =
                drive.TakeLog([](const std::string& line) { return line.rfind("pair ", 0) == 0; });
            ASSERT_TRUE(host.LoadStateFile(state));
            playOnRestored(host, pairsHeld);
        }
        GlobalToolList().clear();
        UsedToolList().clear();
        {
            SCOPED_TRACE("a fresh host");
            RoomHost host;
            ASSERT_NO_FATAL_FAILURE(ShowOwnRoom(host, c.xml));
            ASSERT_TRUE(host.LoadStateFile(state));
            playOnRestored(host, {});
        }
        GlobalToolList().clear();
        UsedToolList().clear();
    }
}

} // namespace places_host_test
