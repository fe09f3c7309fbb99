#pragma once
// A headless GUI environment for widget tests: a temporary user folder, the
// source folder as working folder (so "assets/" is the game's), a software
// canvas of the design size as the engine's renderer, the game's fonts and a
// recorder of the GUI's sounds. Everything is torn down in the right order:
// windows, fonts and cursors before the canvas.
#include "engine/draw/Cursors.h"
#include "engine/files/Xml.h"
#include "gui/UiSound.h"
#include "gui/WindowHost.h"
#include "gui/WindowManager.h"
#include "gui/fonts/FontTable.h"
#include "gui/support/HeadlessCanvas.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

class GuiTestEnv
{
public:
    GuiTestEnv()
    {
        char buffer[4096];
        if (getcwd(buffer, sizeof(buffer)))
            mOldCwd = buffer;
        EXPECT_EQ(chdir(RZ_SOURCE_DIR), 0);
        mCanvas = std::make_unique<HeadlessCanvas>(1366, 768);
        if (TiXmlElement* root = LoadXmlFileShared("fonts.xml"))
            GetFontTable()->Load(root);
        FreeSharedXmlDocument();
        SetUiSoundSink([this](const std::string& id) { sounds.push_back(id); });
        SetAppHost(&mHost);
    }
    ~GuiTestEnv()
    {
        SetAppHost(nullptr);
        SetUiSoundSink(nullptr);
        TMyWindowManager::Destroy();
        FontTable::Destroy();
        TGameCursors::Destroy();
        mCanvas.reset();
        if (!mOldCwd.empty()) {
            EXPECT_EQ(chdir(mOldCwd.c_str()), 0);
        }
    }
    GuiTestEnv(const GuiTestEnv&) = delete;
    GuiTestEnv& operator=(const GuiTestEnv&) = delete;

    HeadlessCanvas& Canvas() { return *mCanvas; }
    TWindowHost& Host() { return mHost; }
    // Writes a file into the temporary user folder; answers the name to load
    // it by ("user:" and the name).
    std::string WriteAsset(const std::string& name, const std::string& content)
    {
        EXPECT_TRUE(WriteTextFile(mHome.UserFolder() + "/" + name, content));
        return "user:" + name;
    }
    bool Played(const std::string& id) const
    {
        for (const std::string& s : sounds)
            if (s == id)
                return true;
        return false;
    }

    std::vector<std::string> sounds;

private:
    TempDataHome mHome;
    TWindowHost mHost;
    std::string mOldCwd;
    std::unique_ptr<HeadlessCanvas> mCanvas;
};
