#include "game/screens/TutorialHooks.h"

#include "game/Board.h"
#include "game/BoardScreens.h"
#include "game/UserInfo.h"
#include "gui/TutorialWindow.h"

void InstallTutorialHooks()
{
    SetTutorialProfileSource([]() -> TBaseUserInfo* { return GetUserInfo(); });
    BoardScreenMakers& makers = GetBoardScreenMakers();
    makers.showTutorial = [](const std::string& record, const std::string& sound) {
        GetTutorialWindowWithListener(BoardExists() ? GetBoard() : nullptr);
        ShowTutorial(record, true, -1, sound);
    };
    makers.hideTutorial = []() {
        if (TMyTutorialWindow* window = FindTutorialWindow())
            if (window->IsHintUp())
                window->CloseWithResult(0);
    };
    makers.forgetTutorialTarget = []() {
        if (TMyTutorialWindow* window = FindTutorialWindow())
            window->ForgetTarget();
    };
}
