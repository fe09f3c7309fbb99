#pragma once
// What the board hands the level-complete window about a finished level.
#include <string>

// The score a judged level earns is held to kMinLevelScore..kMaxLevelScore
// (from 0 for the game type that keeps even no score), and a picture keeps
// the best of its judged scores: no score the game gives lies outside
// 0..kMaxLevelScore.
constexpr int kMaxLevelScore = 99999;
constexpr int kMinLevelScore = 100;

struct LevelResult
{
    bool won = false;
    int score = 0;
    int time = 0; // whole seconds
    int reserved = 0;
    int gameType = 0;
    int stars = 0;
    bool newBestScore = false;
    std::string levelName;
    int previewType = 0;
    float speed = 1.0f;
    float elapsed = 0.0f;
    bool elapsedFrozen = false;
    // A picture finished in free colouring: nothing was judged or scored.
    bool freeColouring = false;
    // The result or the finished picture could not be saved: the window
    // says so.
    bool notKept = false;
};
