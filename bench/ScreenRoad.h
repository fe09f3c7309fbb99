#pragma once
// The whole game started in this process and taken to one of its screens,
// for the measures of what happens there (a quit, say): a working folder
// whose assets/ is the game's without the splash image (the logos are
// skipped) and a fresh user folder, both removed again afterwards; a
// player who has seen every tip, so none comes up over a screen.
#include <filesystem>
#include <functional>
#include <string>

enum class RoadScreen
{
    MainMenu,
    Options,
    Help,
    Map,
    Board,
    LevelComplete,
};

// The screen's name as the measures print it ("main menu", "board", ...).
const char* RoadScreenName(RoadScreen screen);

// Made on construction, entered (the working folder and the user's data
// folder) and removed on destruction; `tag` tells folders of one process
// apart.
class RoadFolder
{
public:
    explicit RoadFolder(const std::string& tag = "");
    ~RoadFolder();
    RoadFolder(const RoadFolder&) = delete;
    RoadFolder& operator=(const RoadFolder&) = delete;

private:
    std::filesystem::path mOld;
    std::filesystem::path mDir;
};

// Starts the program (in the current folder) and runs frames with a fixed
// step until the screen stands with nothing moving over it; false with the
// reason in error when a step failed (the program may be running then:
// ShutdownProgram ends it).
bool StartAndGoTo(RoadScreen screen, std::string& error);

// Runs frames until the condition holds; false when a quit came first or
// after more frames than any screen of the game takes to come (a minute of
// play at the fixed step).
bool RoadFramesUntil(const std::function<bool()>& condition);

// The player (one is made when there is none) has seen every tip, so none
// comes up over a screen, and plays the first difficulty.
void MakeSeasonedPlayer();
