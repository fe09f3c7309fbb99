// The first failed save of a session names its cause where the player can be
// told it (a folder that can't be written), and falls back to the general
// message where not. A save that fails on the save writer's thread reaches
// the screen at the next frame, with no other save needed.
#include "engine/files/BufferBin.h"
#include "engine/app/MainLoop.h"
#include "engine/files/Platform.h"
#include "engine/files/SaveWriter.h"
#include "engine/text/Terms.h"
#include "gui/MessageBox.h"
#include "gui/SaveFailureNotice.h"
#include "gui/support/GuiTestEnv.h"
#include "support/PlayerIdentity.h"

#include <filesystem>
#include <functional>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Every "$$" of text becomes part.
std::u16string Fill(std::u16string text, const std::u16string& part)
{
    for (size_t at = text.find(u"$$"); at != std::u16string::npos; at = text.find(u"$$", at + part.size()))
        text.replace(at, 2, part);
    return text;
}

// Takes every pop-up away, a save notice that stays over screen changes
// (DeleteAllPopups leaves it) too.
void CloseEveryPopup(TMyWindowManager* manager)
{
    const std::vector<TMyWindow*> popups = manager->Popups();
    for (TMyWindow* popup : popups)
        delete manager->RemoveWindow(popup);
    manager->DeleteAllPopups();
}

struct CauseCase
{
    const char* name;
    // Makes the save of "user:1/picture.dat" fail (the player's folder "1"
    // is given).
    std::function<void(const std::string& folder)> spoil;
    // The box's caption and text (the folder given).
    const char* captionKey;
    std::function<std::u16string(const std::string& folder)> told;
};

TEST(SaveFailureCauseTest, TheFirstFailedSaveNamesItsCauseOnTheNextFrame)
{
    GuiTestEnv env;
    TTerms* terms = TTerms::Instance();
    ASSERT_TRUE(terms->Load("termins.xml"));
    const std::string user = TPlatform::Instance()->GetUserFolder();
    const std::string folder = user + "/1";
    ASSERT_TRUE(fs::create_directory(folder));
    PlayerIdentity::GiveToPlayer(fs::path(user).parent_path().parent_path().string());

    const CauseCase cases[] = {
        {"FolderThatCantBeWritten", [](const std::string& f) { ASSERT_EQ(chmod(f.c_str(), 0500), 0); },
         "savefailed_caption",
         [terms](const std::string& f) {
             return Fill(terms->GetWText("savefailed_cause"), Fill(terms->GetWText("savewhy_cantwrite"), U(f)));
         }},
        // A folder in the way of the save's temporary file: nothing the
        // player could be told to mend.
        {"FolderInTheWay",
         [](const std::string& f) {
             ASSERT_EQ(chmod(f.c_str(), 0700), 0);
             fs::create_directory(f + "/picture.dat.tmp");
             ASSERT_TRUE(fs::is_directory(f + "/picture.dat.tmp"));
         },
         "", [terms](const std::string&) { return terms->GetWText("savefailed"); }},
    };
    TMyWindowManager* manager = TMyWindowManager::Instance();
    PlayerIdentity player;
    for (const CauseCase& c : cases) {
        for (const bool onWriterThread : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (onWriterThread ? " on the writer's thread" : " at once"));
            c.spoil(folder);
            player.BecomePlayer();
            CloseEveryPopup(manager);
            InstallSaveFailureNotice();
            if (onWriterThread)
                StartSaveWriter();
            TBufferBin buffer;
            buffer.WriteInt(1);
            buffer.Save("user:1/picture.dat", true, kSaveCrcSeed);
            DrainSaves();
            EXPECT_EQ(manager->Popups().size(), onWriterThread ? 0u : 1u);
            UpdateFrame(0.02f);
            StopSaveWriter();
            player.BecomeRootAgain();
            ASSERT_EQ(manager->Popups().size(), 1u);
            auto* box = dynamic_cast<TMessageBoxOkWindow*>(manager->Popups().back());
            ASSERT_NE(box, nullptr);
            ASSERT_NE(box->MessageWidget(), nullptr);
            ASSERT_NE(box->CaptionWidget(), nullptr);
            EXPECT_EQ(box->CaptionWidget()->text, terms->GetWText(c.captionKey));
            const std::u16string told = c.told(folder);
            EXPECT_EQ(terms->ToNarrow(box->MessageWidget()->text), terms->ToNarrow(told));
            EXPECT_EQ(told.find(u"$$"), std::u16string::npos);
            EXPECT_FALSE(fs::exists(folder + "/picture.dat"));
        }
    }
    RemoveSaveFailureNotice();
    CloseEveryPopup(manager);
    TTerms::Destroy();
}

} // namespace
