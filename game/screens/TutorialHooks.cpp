#include "game/screens/TutorialHooks.h"

#include "game/Board.h"
#include "game/BoardScreens.h"
#include "game/UserInfo.h"
#include "gui/TutorialWindow.h"
#include "gui/WindowManager.h"

namespace {
// Stands between the tutorial window and the board: the board may go while
// the tutorial window stays, so the hidden hints are told to the board only
// while it still exists.
class BoardTutorialListener : public TMyTutorialWindowListener
{
public:
    void OnTutorialHidden(const std::string& name) override
    {
        if (BoardExists() && GetBoard() == board)
            board->OnTutorialHidden(name);
    }
    TBoardMahjong* board = nullptr;
};

BoardTutorialListener gBoardListener;

void ListenWithBoard()
{
    gBoardListener.board = BoardExists() ? GetBoard() : nullptr;
    GetTutorialWindowWithListener(&gBoardListener);
}
} // namespace

void InstallTutorialHooks()
{
    SetTutorialProfileSource([]() -> TBaseUserInfo* { return GetUserInfo(); });
    // On the board every click paints or counts as a mistake: the click that
    // closes a tip there does nothing else. Tips on the map pass it on.
    KeepDismissingClickFor(TBoardMahjong::kRoomWindowId);
    BoardScreenMakers& makers = GetBoardScreenMakers();
    makers.setTutorialListener = [](TMyTutorialWindowListener* listener) {
        if (listener && BoardExists() && listener == GetBoard())
            ListenWithBoard();
        else
            GetTutorialWindowWithListener(listener);
    };
    // A hint explains the screen that asks for it: the play screen or the
    // stage map, whichever is on top.
    makers.showTutorial = [](const std::string& record, const std::string& sound) {
        ListenWithBoard();
        const TMyWindow* top = GetWindowManager()->GetTopScreen();
        ShowTutorial(record, true, top ? top->id : -1, sound);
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
