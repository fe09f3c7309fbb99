#pragma once
// Shown when a picture has been judged: the finished picture in a frame sized
// by the level's preview type, the run's score and stars (earned ones are
// revealed one by one with sparkles), and buttons to repeat, go to the main
// menu or go on to the next picture.
#include "engine/draw/StaticImage.h"
#include "engine/draw/TimedDrawList.h"
#include "game/LevelResult.h"
#include "game/StarStats.h"
#include "gui/FlyWindow.h"

#include <string>
#include <utility>
#include <vector>

class TMyButton;
class TMyImage;
class TSimpleTextImage;
struct TLevelInfoMosaic;

class TLevelCompleteWindow : public TFlyWindow
{
public:
    static constexpr int kWindowId = 314;
    // The results its buttons close it with.
    static constexpr int kRepeatResult = 1;
    static constexpr int kMainMenuResult = 2;
    static constexpr int kNextLevelResult = 3;
    enum State : int
    {
        kNothingToReveal = 0,
        kCountingScore = 1,
        kRevealingStars = 2,
        kRevealDone = 3,
        kStarting = 4,
    };

    TLevelCompleteWindow(const LevelResult& result, const TLevelInfoMosaic* level, const StarStats& stats,
                         TFlyWindowListener* listener);

    bool Update(float dt) override;
    void DrawSelf() override;
    void DrawOver() override {}
    void OnFlyInDoneHook(TFlyWindow* window, int windowId) override;
    void OnFlyOutStartHook(TFlyWindow* window, int windowId) override;
    // Escape leaves for the main menu, as "mainmenu" does.
    bool OnKeyUp(const WindowKeyEvent& event) override;

    bool won = false;
    int score = 0;
    int time = 0;
    int gameType = 0;
    int earnedStars = 0;
    std::string pictureText;
    int previewType = 0;

    TSimpleTextImage* scoreLabel = nullptr;
    // Says that the result was not saved (hidden when it was).
    TSimpleTextImage* notKeptLabel = nullptr;
    TMyButton* nextLevelButton = nullptr;
    TMyButton* mainMenuButton = nullptr;
    TMyButton* repeatButton = nullptr;
    TMyImage* pictureImage = nullptr;
    StaticImage renderedPicture;

    int state = kStarting;
    int revealIndex = 0;
    float revealCountdown = 0.0f;
    float revealInterval = 0.5f;
    int shownScore = 0;
    int scoreStep = 0;

    std::vector<TSimpleTextImage*> starLabels; // children of the window
    std::vector<StaticImage> starShapes;
    std::vector<StaticImage> earnedStarImages;
    // The row of each earned star: the condition it was earned by.
    std::vector<int> earnedRows;
    // Star centres in the window's coordinates, one per shape.
    std::vector<std::pair<float, float>> starCentres;
    TimedDrawList effects;

private:
    void BuildStars(const TLevelInfoMosaic* level, const StarStats& stats);
    void RevealNextStar();
    void FollowStars();
};
