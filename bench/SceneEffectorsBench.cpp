// A frame of a room of 1,000 scene objects, each animated by an effector
// (key-frame slides, fades with scale pulses, turns, and random drifts, each
// element copied for its 250 objects), updated and drawn into a 1366 x 768
// software target; the baseline is the same frame of an empty room, timed
// in the same iterations.
#include "BenchStage.h"
#include "engine/images/Renderer.h"
#include "scene/Room.h"
#include "scene/SceneFactories.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr int kObjects = 1000;
constexpr float kFrame = 1.0f / 60.0f;

// RoomXml picks a name by object number modulo 4, so 1,000 objects give 250 to each. Each name
// must match an effector element written there, and a longer list needs the modulo changed with
// it.
const char* const kEffectors[] = {"slide", "fade", "turn", "drift"};

// The multipliers scatter the objects without random numbers, keeping x in 20 to 1345 and y in 20
// to 747. Object 100 gets x = 20 + 3700 % 1326 = 1068 and y = 20 + 5300 % 728 = 224. With a count
// of 0 the object list is empty but the effector elements are still written, so the two room files
// differ only in their objects.
std::string RoomXml(int objects)
{
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\"?>\n<room name=\"bench\">\n<Objects>\n";
    for (int i = 0; i < objects; ++i)
        xml << "<object id=\"o" << i << "\" name=\"bench/sprite\" drawtype=\"1\" x=\"" << 20 + (i * 37) % 1326
            << "\" y=\"" << 20 + (i * 53) % 728 << "\" effector=\"" << kEffectors[i % 4] << "\"/>\n";
    xml << "</Objects>\n"
           "<effector name=\"slide\"><key id=\"x\" time=\"0\" value=\"100\"/><key id=\"x\" time=\"3\" value=\"1200\"/>"
           "<key id=\"x\" time=\"6\" value=\"100\"/></effector>\n"
           "<effector name=\"fade\"><key id=\"o\" time=\"0\" value=\"1\"/><key id=\"o\" time=\"1\" value=\"0.3\"/>"
           "<key id=\"o\" time=\"2\" value=\"1\"/><key id=\"s\" time=\"0\" value=\"1\"/><key id=\"s\" time=\"1.5\" value=\"1.4\"/>"
           "<key id=\"s\" time=\"3\" value=\"1\"/></effector>\n"
           "<effector name=\"turn\"><key id=\"a\" time=\"0\" value=\"0\"/><key id=\"a\" time=\"4\" value=\"6.283\"/></effector>\n"
           "<effector name=\"drift\" type=\"random\" tracks=\"x,y\" minmax=\"-30,30;-20,20\" relative=\"1\" changes=\"3\" "
           "dt=\"1\" dtd=\"1\" tbc=\"0.5\" tbcd=\"0.5\"/>\n"
           "</room>\n";
    return xml.str();
}

void WriteRoom(const std::string& name, int objects)
{
    std::ofstream("assets/" + name) << RoomXml(objects);
}

void Frame(TRoom& room, SDL_Renderer* renderer)
{
    // The update is part of the timed frame, and a fixed step keeps the animation independent of
    // how fast the machine runs.
    room.Update(kFrame);
    SDL_RenderClear(renderer);
    room.DrawLayer0();
    SDL_RenderFlush(renderer);
    benchmark::ClobberMemory();
}

void BM_RoomOf1000ObjectsWithEffectors(benchmark::State& state)
{
    BenchStage stage;
    BenchStage::WriteImage("textures/bench/sprite.png", 24);
    WriteRoom("full.xml", kObjects);
    WriteRoom("empty.xml", 0);
    // Set before the rooms load, so whatever draws on rand() from here on repeats from run to run.
    std::srand(5);
    CreateSceneFactories();
    {
        // The inner block ends the lives of both rooms before FreeSceneFactories is called.
        TRoom full, empty;
        full.LoadFile("full.xml");
        empty.LoadFile("empty.xml");
        for (TRoom* room : {&full, &empty}) {
            room->Activate(0);
            room->Show();
        }
        SDL_Renderer* renderer = GetSDLRenderer();
        double base = 0.0, frame = 0.0, update = 0.0;
        for (auto _ : state) {
            const auto t0 = Clock::now();
            Frame(empty, renderer);
            const auto t1 = Clock::now();
            Frame(full, renderer);
            const auto t2 = Clock::now();
            // A second update, timed alone, to show how much of the frame is not drawing. It moves
            // the full room on by another step, so that room advances 1/30 s per iteration and the
            // empty one 1/60 s.
            full.Update(kFrame);
            const auto t3 = Clock::now();
            base += Seconds(t0, t1);
            frame += Seconds(t1, t2);
            update += Seconds(t2, t3);
            // Only the full room's drawn frame counts as the iteration's time; the baseline and
            // the extra update reach the counters alone.
            state.SetIterationTime(Seconds(t1, t2));
        }
        const double n = static_cast<double>(state.iterations());
        state.counters["frame_ms"] = frame / n * 1000.0;
        state.counters["update_ms"] = update / n * 1000.0;
        state.counters["empty_frame_ms"] = base / n * 1000.0;
        state.counters["x_empty_frame"] = frame / base;
        state.counters["effectors"] = full.GetEffectorCount();
    }
    FreeSceneFactories();
}
BENCHMARK(BM_RoomOf1000ObjectsWithEffectors)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
