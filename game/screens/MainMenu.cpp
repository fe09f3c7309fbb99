#include "game/screens/MainMenu.h"

#include "engine/files/Log.h"
#include "engine/files/Platform.h"
#include "engine/text/Terms.h"
#include "engine/files/Xml.h"
#include "game/Board.h"
#include "game/Settings.h"
#include "game/UserInfo.h"
#include "game/screens/Navigation.h"
#include "gui/Button.h"
#include "gui/MessageBox.h"
#include "gui/SaveFaultText.h"
#include "gui/TextWidgets.h"
#include "gui/WindowManager.h"
#include "sound/SoundManager.h"

#include <SDL.h>

namespace {
bool gFirstShowing = true;

// The main loop ends the program when it meets this event.
void PushQuit()
{
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

void LoadDemo(EffectColorByNumber& demo, const char* file)
{
    if (const TiXmlElement* root = LoadXmlFileShared(file))
        demo.Load(root);
    FreeSharedXmlDocument();
}
} // namespace

void TMainMenu::ResetFirstShowing()
{
    gFirstShowing = true;
}

TMainMenu::TMainMenu()
    : TClassicWindow("ui/mainmenu.xml", true)
{
    TLog::Instance()->Printf("mainmenu start constructor");
    id = kWindowId;
    autoDelete = true;
    // The player's profile is loaded at start-up and whenever the player
    // changes; reading it again here would drop what the options changed
    // without saving (the volumes after "menu").

    auto button = [this](const char* childName) { return dynamic_cast<TMyButton*>(FindChild(childName)); };
    playButton = button("main_play");
    freeModeButton = button("main_freemode");
    optionsButton = button("main_options");
    helpButton = button("main_help");
    profilesButton = button("main_profiles");
    exitButton = button("main_exit");
    moreGamesButton = button("main_moregames");
    nameLabel = dynamic_cast<TSimpleTextImage*>(FindChild("namelbl"));
    notYouLabel = dynamic_cast<TSimpleTextImage*>(FindChild("notyoulbl"));
    if (nameLabel)
        nameLabel->SetWideText(std::u16string());
    if (notYouLabel)
        notYouLabel->SetListener(this);

    room.LoadFile("mainmenu.xml");
    room.Activate(0);
    LoadDemo(leftDemo, "mainleft.xml");
    LoadDemo(rightDemo, "mainright.xml");
    TLog::Instance()->Printf("mainmenu end constructor");
}

TMainMenu::~TMainMenu() = default;

void TMainMenu::OnShow()
{
    TClassicWindow::OnShow();
    GetWindowManager()->DeleteAllPopups();
    TSoundManager* sound = TSoundManager::Instance();
    if (gFirstShowing) {
        sound->PlaySound("gamename");
        gFirstShowing = false;
        // Another copy of the game keeps this user folder: this one could
        // save nothing, so it says so and closes before anything is played.
        // Where nothing can be saved the player learns why, and where saves
        // work without a lock the player is warned not to start a second
        // copy: one message at most.
        const TPlatform* platform = TPlatform::Instance();
        const UserFolderFault& fault = platform->SaveFault();
        TMyWindowManager* manager = GetWindowManager();
        if (platform->UserFolderInUse())
            manager->AddPopup(new TMessageBoxOkWindow(this, "gamerunning_caption", "gamerunning", kGameRunningId),
                              0.0f);
        else if (fault.IsFault())
            manager->AddPopup(
                NewSaveFaultBox(this, "nosave_caption", SaveFaultText("nosave", fault.kind, fault.folder), kNoSaveId),
                0.0f);
        else if (platform->UserFolderUnguarded())
            manager->AddPopup(new TMessageBoxOkWindow(this, "", "nolock", kNoLockId), 0.0f);
    }
    if (!sound->IsMusicPlaying("mainmenu"))
        sound->PlayMusic("mainmenu");
    room.mShown = true;
    room.Show();
    leftDemo.StartPattern(0);
    rightDemo.StartPattern(0);
}

bool TMainMenu::Update(float dt)
{
    TClassicWindow::Update(dt);
    if (shade && shade->Update(dt))
        shade.reset();
    room.Update(dt);
    TSettings* settings = GetSettings();
    const bool player = settings->GetUserCount() > 0;
    if (nameLabel) {
        if (!player)
            nameLabel->SetWideText(std::u16string());
        else
            nameLabel->SetText(settings->GetUserName(settings->GetCurrentUserIndex()));
    }
    // Without a player there is nobody to greet or to change.
    for (TMyWindow* part : {FindChild("welcome"), FindChild("plate"), static_cast<TMyWindow*>(notYouLabel)}) {
        if (!part)
            continue;
        part->visible = player;
        if (!player)
            part->hover = false;
    }
    leftDemo.Update(dt);
    rightDemo.Update(dt);
    closed = false;
    return false;
}

void TMainMenu::DrawSelf()
{
    TClassicWindow::DrawSelf();
    room.DrawLayer0();
    leftDemo.Draw(1.0f);
    rightDemo.Draw(1.0f);
}

void TMainMenu::DrawOver()
{
    if (shade)
        shade->Draw();
}

void TMainMenu::OnButtonClick(int parentId, TMyWindow* parent, int buttonId, TMyButton* button)
{
    (void)parentId, (void)parent, (void)buttonId;
    TMyWindowManager* manager = GetWindowManager();
    if (manager->ActiveTransition() || !manager->Popups().empty() || !manager->Pending().empty())
        return;
    if (!button)
        return;
    if (button == playButton) {
        PlayRoad(false);
    } else if (button == freeModeButton) {
        PlayRoad(true);
    } else if (button == optionsButton) {
        OpenOptionsWindow(nullptr);
    } else if (button == helpButton) {
        OpenHelpWindow(this);
    } else if (button == profilesButton) {
        OpenUserSelectWindow(this);
    } else if (button == exitButton) {
        manager->AddPopup(new TMessageBoxOkCancelWindow(this, "quit", "sureexit", kQuitConfirmId), 0);
    } else if (button == moreGamesButton) {
        ShowMoreGames();
    }
}

void TMainMenu::PlayRoad(bool freeColouring)
{
    SetStageMapMode(freeColouring);
    TSettings* settings = GetSettings();
    if (settings->GetUserCount() == 0) {
        OpenUserNameWindow(this);
        return;
    }
    // A profile that has been played in any mode goes straight to the map;
    // only a profile that holds nothing yet starts a new game.
    if (GetUserInfo()->HasProgress()) {
        ShowStageMap();
        return;
    }
    StartNewGame();
}

void TMainMenu::StartNewGame()
{
    TUserInfo* user = GetUserInfo();
    GetBoard()->mBackFader.Reset();
    // The game starts over: positions and results of both modes. The
    // player's volumes, difficulty and seen tutorials stay theirs.
    for (int mode = 0; mode < TUserInfo::kModeCount; ++mode)
        user->ResetModeProgress(mode);
    user->mMode = kModeUsual;
    if (!IsPlayableDifficulty(user->mDifficulty))
        user->ChooseDifficulty(kDifficultyCasual);
    GetSettings()->SaveUser();
    ShowStageMap();
}

void TMainMenu::OnFlyWindowClosed(TFlyWindow* window, int windowId, int value)
{
    TSettings* settings = GetSettings();
    switch (windowId) {
    case kQuitConfirmId:
        if (value == 1)
            PushQuit();
        break;
    case kGameRunningId:
        PushQuit();
        break;
    case kUserNameId:
        if (value == 1) {
            std::string name;
            if (!EnteredUserName(window, name))
                break;
            settings->AddUser(name);
            settings->LoadUser();
            StartNewGame();
        }
        break;
    case kSelectUserId: {
        int index = -1;
        if (ChosenUserIndex(window, index))
            settings->SelectUser(index);
        break;
    }
    default:
        break;
    }
}

void TMainMenu::OnFlyWindowShow(TFlyWindow* window, int windowId)
{
    (void)window, (void)windowId;
    shade = std::make_unique<TShadow>();
    shade->target = 0.6f;
    shade->stay = true;
    shade->Show();
}

void TMainMenu::OnFlyWindowHide(TFlyWindow* window, int windowId)
{
    (void)window, (void)windowId;
    if (shade)
        shade->Hide();
}

void TMainMenu::OnWindowMouseUp(TMyWindow* window, const WindowMouseEvent& event)
{
    (void)event;
    if (window && window == notYouLabel)
        OpenUserSelectWindow(this);
}

void ShowMainMenu()
{
    GetWindowManager()->ShowScreen(new TMainMenu(), true, 1);
}
