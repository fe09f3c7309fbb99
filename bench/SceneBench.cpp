// Costs of the scene layer, each next to a baseline timed in the same run:
// - a main menu background frame (the menu's backdrop, then the room's
//   update and layer 0) with the shipped "mainmenu.xml", against the same
//   frame with an empty room;
// - a room of 1,000 objects: update and draw per frame, against the empty
//   frame;
// - loading "mainmenu.xml" (room file, objects and textures), against
//   decoding its PNGs with SDL_image alone;
// - one frame (update and every layer) of each sample room, against the
//   empty frame;
// - loading the sample room that names the most image bytes, against
//   decoding those PNGs;
// - a room of 1,000 mixed objects: the objects of every sample room in
//   turn, repeated.
#include "BenchStage.h"

#include "engine/images/Renderer.h"
#include "engine/draw/StaticImage.h"
#include "engine/images/Texture.h"
#include "scene/Room.h"
#include "scene/SceneStartup.h"
#include "support/RoomFiles.h"

#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The drawing benchmarks' stage (made first, gone last) with the shipped
// assets/, the scene's services and the menu's backdrop.
class SceneStage : private BenchStage
{
public:
    SceneStage()
    {
        fs::remove("assets");
        fs::create_directory_symlink(fs::path(RZ_SOURCE_DIR) / "assets", "assets");
        StartSceneServices();
        backdrop.SetImage("gui/screenback");
    }
    ~SceneStage()
    {
        backdrop.FreeImage();
        FreeSceneServices();
    }
    SceneStage(const SceneStage&) = delete;
    SceneStage& operator=(const SceneStage&) = delete;

    // One frame: the backdrop, then the room's update and layer 0, or every
    // layer and the top effect.
    void Frame(TRoom& room, bool everyLayer = false)
    {
        SDL_Renderer* renderer = GetSDLRenderer();
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        backdrop.Draw(1.0f);
        room.Update(1.0f / 60.0f);
        room.DrawLayer0();
        if (everyLayer) {
            room.DrawLayer1();
            room.DrawLayer2();
            room.DrawTopEffect();
        }
        SDL_RenderFlush(renderer);
    }

    StaticImage backdrop;
};

// What an iteration does after the timed part when nothing is to be done.
struct NoCleanUp
{
    void operator()() const {}
};

// Runs the benchmark's loop: each iteration times measured() and, outside
// the timing, baseline() before it and cleanUp() after it; answers the
// baseline's mean time in milliseconds.
template <class Baseline, class Measured, class CleanUp = NoCleanUp>
double TimeAgainstBaseline(benchmark::State& state, Baseline baseline, Measured measured, CleanUp cleanUp = {})
{
    double seconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto start = Clock::now();
        baseline();
        seconds += Seconds(start, Clock::now());
        state.ResumeTiming();
        measured();
        if constexpr (!std::is_same_v<CleanUp, NoCleanUp>) {
            state.PauseTiming();
            cleanUp();
            state.ResumeTiming();
        }
    }
    return state.iterations() > 0 ? seconds * 1000.0 / static_cast<double>(state.iterations()) : 0.0;
}

// Loads and activates the room file each iteration, reset outside the
// timing, against decoding the PNGs with SDL_image alone; answers the
// decoding's mean time in milliseconds.
double TimeRoomLoad(benchmark::State& state, const std::string& file, const std::vector<std::string>& pngs)
{
    std::optional<TRoom> room;
    return TimeAgainstBaseline(
        state,
        [&] {
            for (const std::string& png : pngs)
                SDL_FreeSurface(IMG_Load(png.c_str()));
        },
        [&] {
            room.emplace();
            room->LoadFile(file);
            room->Activate(0);
        },
        [&] { room->Reset(true); });
}

std::unique_ptr<TRoom> ShownRoom(const std::string& file)
{
    auto room = std::make_unique<TRoom>();
    room->LoadFile(file);
    room->Activate(0);
    room->mShown = true;
    room->Show();
    return room;
}

void BM_MainMenuRoomFrame(benchmark::State& state)
{
    SceneStage stage;
    auto room = ShownRoom("mainmenu.xml");
    TRoom empty;
    empty.Show();
    const double emptyMs =
        TimeAgainstBaseline(state, [&] { stage.Frame(empty); }, [&] { stage.Frame(*room); });
    state.counters["empty_room_ms"] = emptyMs;
}
BENCHMARK(BM_MainMenuRoomFrame)->Unit(benchmark::kMillisecond);

void BM_ThousandObjectRoomFrame(benchmark::State& state)
{
    SceneStage stage;
    std::string objects;
    for (int i = 0; i < 1000; ++i) {
        objects += "<object id='o" + std::to_string(i) + "' name='" + (i % 2 ? "flower1.png" : "grass.png") +
                   "' x='" + std::to_string((i * 37) % 1300) + "' y='" + std::to_string((i * 53) % 700) +
                   "' drawtype='4' frames='0'/>";
    }
    // A name holding "assets/" is read as it is, beside the shipped assets.
    fs::create_directories("bench/assets");
    std::ofstream("bench/assets/many.xml") << "<room name='many' folder='rooms/mainmenu/'><Objects>" << objects
                                           << "</Objects></room>";
    auto room = ShownRoom("bench/assets/many.xml");
    TRoom empty;
    const double emptyMs =
        TimeAgainstBaseline(state, [&] { stage.Frame(empty); }, [&] { stage.Frame(*room); });
    state.counters["objects"] = static_cast<double>(room->Objects().size());
    state.counters["empty_room_ms"] = emptyMs;
}
BENCHMARK(BM_ThousandObjectRoomFrame)->Unit(benchmark::kMillisecond);

void BM_LoadMainMenuRoom(benchmark::State& state)
{
    SceneStage stage;
    std::vector<std::string> pngs;
    for (const auto& entry : fs::directory_iterator("assets/rooms/mainmenu"))
        pngs.push_back(entry.path().string());
    state.counters["decode_pngs_ms"] = TimeRoomLoad(state, "mainmenu.xml", pngs);
}
BENCHMARK(BM_LoadMainMenuRoom)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// The sample rooms (every room file but the main menu's).
const std::vector<std::string>& SampleRooms()
{
    static const std::vector<std::string> rooms = [] {
        std::vector<std::string> all = RoomFiles();
        all.erase(std::remove(all.begin(), all.end(), std::string("mainmenu.xml")), all.end());
        return all;
    }();
    return rooms;
}

std::string FolderOf(const TiXmlElement* root)
{
    const TiXmlElement* common = root->FirstChildElement("Common");
    if (common && common->Attribute("folder"))
        return common->Attribute("folder");
    return root->Attribute("folder") ? root->Attribute("folder") : "";
}

// The PNG files a room's attributes name (in its folder), each once.
std::vector<std::string> NamedPngs(const std::string& room)
{
    TiXmlDocument doc;
    if (!doc.LoadFile((fs::path(RZ_SOURCE_DIR) / "assets" / room).string().c_str()) || !doc.RootElement())
        return {};
    const std::string folder = FolderOf(doc.RootElement());
    std::set<std::string> files;
    std::vector<const TiXmlElement*> stack = {doc.RootElement()};
    while (!stack.empty()) {
        const TiXmlElement* e = stack.back();
        stack.pop_back();
        for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
            std::string value = a->ValueStr();
            for (size_t start = 0; start <= value.size();) {
                size_t end = value.find_first_of(",;", start);
                if (end == std::string::npos)
                    end = value.size();
                std::string piece = value.substr(start, end - start);
                piece.erase(0, piece.find_first_not_of(' '));
                if (piece.size() > 4 && piece.compare(piece.size() - 4, 4, ".png") == 0) {
                    const fs::path path = fs::path("assets") / folder / piece;
                    if (fs::is_regular_file(path))
                        files.insert(path.string());
                }
                start = end + 1;
            }
        }
        for (const TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement())
            stack.push_back(c);
    }
    return {files.begin(), files.end()};
}

uintmax_t Bytes(const std::vector<std::string>& files)
{
    uintmax_t total = 0;
    for (const std::string& file : files)
        total += fs::file_size(file);
    return total;
}

void BM_SampleRoomFrame(benchmark::State& state)
{
    SceneStage stage;
    const std::string& file = SampleRooms()[static_cast<size_t>(state.range(0))];
    auto room = ShownRoom(file);
    TRoom empty;
    empty.Show();
    const double emptyMs = TimeAgainstBaseline(
        state, [&] { stage.Frame(empty, true); }, [&] { stage.Frame(*room, true); });
    state.SetLabel(file);
    state.counters["objects"] = static_cast<double>(room->Objects().size());
    state.counters["empty_room_ms"] = emptyMs;
}
BENCHMARK(BM_SampleRoomFrame)
    ->DenseRange(0, std::max(0, static_cast<int>(SampleRooms().size()) - 1))
    ->Unit(benchmark::kMillisecond);

void BM_LoadLargestSampleRoom(benchmark::State& state)
{
    SceneStage stage;
    std::string largest;
    std::vector<std::string> pngs;
    for (const std::string& room : SampleRooms()) {
        std::vector<std::string> named = NamedPngs(room);
        if (largest.empty() || Bytes(named) > Bytes(pngs)) {
            largest = room;
            pngs = std::move(named);
        }
    }
    if (largest.empty()) {
        state.SkipWithError("no sample rooms");
        return;
    }
    const double decodeMs = TimeRoomLoad(state, largest, pngs);
    state.SetLabel(largest);
    state.counters["pngs"] = static_cast<double>(pngs.size());
    state.counters["decode_pngs_ms"] = decodeMs;
}
BENCHMARK(BM_LoadLargestSampleRoom)->Unit(benchmark::kMillisecond);

// Names of files in the room's folder become names under "rooms/samples/",
// so that objects of rooms in different folders can share one room.
void Rebase(TiXmlElement* e, const std::string& folder, const std::string& base)
{
    const std::string sub = folder.substr(base.size());
    for (TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
        if (a->NameTStr() == "id" || a->NameTStr() == "type")
            continue;
        std::string value = a->ValueStr();
        std::string out;
        size_t start = 0;
        while (start <= value.size()) {
            size_t end = value.find_first_of(",;", start);
            if (end == std::string::npos)
                end = value.size();
            const std::string piece = value.substr(start, end - start);
            const fs::path path = fs::path("assets") / folder / piece;
            const bool isFile = !piece.empty() && (fs::is_regular_file(path) || fs::is_regular_file(path.string() + ".png"));
            out += (isFile ? sub + piece : piece);
            if (end < value.size())
                out += value[end];
            start = end + 1;
        }
        a->SetValue(out.c_str());
    }
    for (TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement())
        Rebase(c, folder, base);
}

// Writes bench/assets/mixed.xml: the top-level objects of every sample room,
// taken from each room in turn up to 1,000, with the rooms' effectors.
void WriteMixedRoom()
{
    const std::string base = "rooms/samples/";
    std::vector<std::vector<std::string>> objectsByRoom;
    std::string effectors;
    for (const std::string& room : SampleRooms()) {
        TiXmlDocument doc;
        if (!doc.LoadFile((fs::path(RZ_SOURCE_DIR) / "assets" / room).string().c_str()) || !doc.RootElement())
            continue;
        TiXmlElement* root = doc.RootElement();
        const std::string folder = FolderOf(root);
        if (folder.compare(0, base.size(), base) != 0)
            continue;
        Rebase(root, folder, base);
        std::vector<std::string> objects;
        if (TiXmlElement* list = root->FirstChildElement("Objects"))
            for (TiXmlElement* o = list->FirstChildElement("object"); o; o = o->NextSiblingElement("object")) {
                TiXmlPrinter printer;
                o->Accept(&printer);
                objects.push_back(printer.CStr());
            }
        if (!objects.empty())
            objectsByRoom.push_back(std::move(objects));
        for (TiXmlElement* e = root->FirstChildElement("effector"); e; e = e->NextSiblingElement("effector")) {
            TiXmlPrinter printer;
            e->Accept(&printer);
            effectors += printer.CStr();
        }
    }
    std::string body;
    for (size_t i = 0, count = 0; !objectsByRoom.empty() && count < 1000; ++i) {
        const std::vector<std::string>& room = objectsByRoom[i % objectsByRoom.size()];
        body += room[(i / objectsByRoom.size()) % room.size()];
        ++count;
    }
    fs::create_directories("bench/assets");
    std::ofstream("bench/assets/mixed.xml") << "<room name='mixed' folder='" << base << "'><Common name='mixed' folder='"
                                            << base << "'/><Objects>" << body << "</Objects>" << effectors
                                            << "</room>";
}

void BM_ThousandMixedObjectRoomFrame(benchmark::State& state)
{
    SceneStage stage;
    WriteMixedRoom();
    auto room = ShownRoom("bench/assets/mixed.xml");
    TRoom empty;
    const double emptyMs =
        TimeAgainstBaseline(state, [&] { stage.Frame(empty); }, [&] { stage.Frame(*room); });
    state.counters["objects"] = static_cast<double>(room->Objects().size());
    state.counters["empty_room_ms"] = emptyMs;
}
BENCHMARK(BM_ThousandMixedObjectRoomFrame)->Unit(benchmark::kMillisecond);

} // namespace
