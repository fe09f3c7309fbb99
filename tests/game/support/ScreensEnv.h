#pragma once
// A headless game for the dialog tests: the GUI environment plus the text
// table, the shared UI records, the difficulty ranges and presets of the
// game's "settings.xml" and the settings with one player; real SDL events go
// through the frame loop to the window manager.
#include "app/GameHost.h"
#include "engine/app/MainLoop.h"
#include "engine/text/Terms.h"
#include "engine/files/Xml.h"
#include "game/BoardScreens.h"
#include "game/Difficulty.h"
#include "game/Settings.h"
#include "game/UserInfo.h"
#include "game/screens/TutorialHooks.h"
#include "gui/GuiStartup.h"
#include "gui/TutorialWindow.h"
#include "gui/ui/UIInfoHolder.h"
#include "gui/support/GuiTestEnv.h"
#include "gui/support/SdlEvents.h"
#include "sound/SoundManager.h"

#include <SDL.h>
#include <gtest/gtest.h>

class ScreensEnv : public ::testing::Test, protected SdlEventDriver
{
protected:
    void SetUp() override
    {
        TTerms::Instance()->Load("termins.xml");
        LoadGlobalUIDescriptions();
        if (TiXmlElement* root = LoadXmlFileShared("settings.xml"))
            GetDifficultyRanges()->Load(root);
        FreeSharedXmlDocument();
        CreateSettings("mysettings");
        GetSettings()->AddUser("Tester");
        InstallTutorialHooks();
        SetAppHost(&GetGameHost());
        SetFixedFrameStep(16);
        FlushEvents();
    }
    void TearDown() override
    {
        SetFixedFrameStep(0);
        SetAppHost(&env.Host());
        ResetFocusPause();
        GetBoardScreenMakers() = BoardScreenMakers();
        FreeTutorialWindow();
        TMyWindowManager::Destroy();
        SetTutorialProfileSource(nullptr);
        FreeSettings();
        FreeUserInfo();
        FreeDifficultyRanges();
        GlobalUIInfoHolder.mRecords.clear();
        GlobalUIInfoHolder.mStyles.clear();
        TTerms::Destroy();
    }

    // One frame of the loop: events, the windows' 16 ms step, drawing.
    void Frame()
    {
        RunFrame();
        env.Canvas().Clear();
        GetWindowManager()->Draw();
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    // Clicks a child of a window in the middle of its rectangle.
    void ClickChild(TMyWindow* window, TMyWindow* child)
    {
        ASSERT_NE(child, nullptr);
        int sx = 0, sy = 0;
        child->GetScreenPos(sx, sy);
        Click(sx + child->w / 2, sy + child->h / 2);
        Frame();
        (void)window;
    }

    GuiTestEnv env;
};
