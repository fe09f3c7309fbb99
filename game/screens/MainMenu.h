#pragma once
// The hub of the game: the animated background room, the two self-colouring
// demo pictures, the current player's name and the buttons that lead to the
// stage map, free colouring, options, help, players, more games and quitting.
#include "game/screens/DemoPicture.h"
#include "game/screens/Navigation.h"
#include "gui/ClassicWindow.h"
#include "gui/Listeners.h"
#include "gui/Shadow.h"
#include "scene/EffectorListener.h"
#include "scene/Room.h"

#include <memory>

class TMyButton;
class TSimpleTextImage;

class TMainMenu : public TClassicWindow,
                  public TFlyWindowListener,
                  public TMyWindowListener,
                  public TEffectorListener
{
public:
    static constexpr int kWindowId = 5;
    static constexpr int kQuitConfirmId = 20;
    // The message of a copy started while another one keeps the user folder;
    // this copy closes once it is answered.
    static constexpr int kGameRunningId = 21;
    // The message that no lock keeps a second copy out of the user folder.
    static constexpr int kNoLockId = 22;
    // The message that nothing can be saved in this run, and why.
    static constexpr int kNoSaveId = 23;
    static constexpr int kUserNameId = kUserNameWindowId;
    static constexpr int kSelectUserId = 305;

    TMainMenu();
    ~TMainMenu() override;

    void OnShow() override;
    bool Update(float dt) override;
    void DrawSelf() override;
    void DrawOver() override;

    void OnButtonClick(int parentId, TMyWindow* parent, int buttonId, TMyButton* button) override;
    void OnFlyWindowClosed(TFlyWindow* window, int id, int result) override;
    void OnFlyWindowShow(TFlyWindow* window, int id) override;
    void OnFlyWindowHide(TFlyWindow* window, int id) override;
    void OnWindowMouseUp(TMyWindow* window, const WindowMouseEvent& event) override;

    // Starts the game over for the current player and shows the stage map.
    void StartNewGame();

    // The sound "gamename" plays at the first showing of a run only.
    static void ResetFirstShowing();

    TRoom room;
    EffectColorByNumber leftDemo;
    EffectColorByNumber rightDemo;
    TMyButton* playButton = nullptr;
    TMyButton* freeModeButton = nullptr;
    TMyButton* optionsButton = nullptr;
    TMyButton* helpButton = nullptr;
    TMyButton* profilesButton = nullptr;
    TMyButton* exitButton = nullptr;
    TMyButton* moreGamesButton = nullptr;
    TSimpleTextImage* nameLabel = nullptr;
    TSimpleTextImage* notYouLabel = nullptr;
    std::unique_ptr<TShadow> shade;

private:
    void PlayRoad(bool freeColouring);
};
