// The box that tells why progress can't be kept holds its whole text at the
// full and at the small window size: every message with every cause and a
// folder name as long as one is shown, drawn inside the box and clear of its
// button.
#include "BoardEnv.h"

#include "engine/Terms.h"
#include "gui/MessageBox.h"
#include "gui/SaveFaultText.h"
#include "gui/WindowManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

namespace {

struct ScreenSize
{
    const char* name;
    int width;
    int height;
};

void PrintTo(const ScreenSize& size, std::ostream* os)
{
    *os << size.name;
}

struct Bounds
{
    int left = 1 << 20;
    int top = 1 << 20;
    int right = -1;
    int bottom = -1;
};

class SaveFaultBoxFit : public ::testing::TestWithParam<ScreenSize>
{
};

TEST_P(SaveFaultBoxFit, EveryMessageIsDrawnInsideTheBoxAboveItsButton)
{
    // Design pixels between the text and the box's edges, and its button.
    constexpr int kMargin = 16;
    BoardEnv env(GetParam().width, GetParam().height);
    // Wide letters, a folder far longer than is shown whole.
    const std::string folder = "/home/" + std::string(120, 'W') + "/.local/share/Kestrune Games/Rizurude1";
    const FolderFault kinds[] = {FolderFault::NoHome,    FolderFault::Link,      FolderFault::NotFolder,
                                 FolderFault::OtherUser, FolderFault::CantWrite, FolderFault::DiskFull};
    TMyWindowManager* manager = GetWindowManager();
    for (const char* lead : {"nosave", "savefailed_folder", "savefailed_cause"}) {
        for (const FolderFault kind : kinds) {
            const std::u16string text = SaveFaultText(lead, kind, folder);
            const std::string narrow = TTerms::Instance()->ToNarrow(text);
            SCOPED_TRACE(narrow);
            EXPECT_EQ(narrow.find("$$"), std::string::npos);
            TMessageBoxOkWindow* box = NewSaveFaultBox(nullptr, text, -1);
            manager->AddPopup(box, 0.0f);
            env.Run(1.5f);
            ASSERT_TRUE(box->IsStaying());
            TMyWindow* ok = box->FindChild("ok");
            ASSERT_NE(ok, nullptr);
            int bx = 0, by = 0, okX = 0, okY = 0;
            box->GetScreenPos(bx, by);
            ok->GetScreenPos(okX, okY);

            // The text's pixels: where the box drawn with it differs from
            // the box drawn without it, anywhere on the screen.
            env.ReadBack();
            std::vector<uint32_t> with;
            const int designW = 1366, designH = 768;
            for (int y = 0; y < designH; ++y)
                for (int x = 0; x < designW; ++x)
                    with.push_back(env.PixelAtDesign(x, y));
            box->MessageWidget()->SetWideText(std::u16string());
            env.Frame();
            env.ReadBack();
            Bounds drawn;
            for (int y = 0; y < designH; ++y) {
                for (int x = 0; x < designW; ++x) {
                    if (with[static_cast<size_t>(y * designW + x)] == env.PixelAtDesign(x, y))
                        continue;
                    drawn.left = std::min(drawn.left, x);
                    drawn.right = std::max(drawn.right, x);
                    drawn.top = std::min(drawn.top, y);
                    drawn.bottom = std::max(drawn.bottom, y);
                }
            }
            ASSERT_GE(drawn.right, 0) << "no text drawn";
            EXPECT_GE(drawn.left - bx, kMargin);
            EXPECT_GE(bx + box->w - drawn.right, kMargin);
            EXPECT_GE(drawn.top - by, kMargin);
            EXPECT_GE(okY - drawn.bottom, 4);
            manager->DeleteAllPopups();
            env.Frame();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, SaveFaultBoxFit,
                         ::testing::Values(ScreenSize{"Wide1366x768", 1366, 768},
                                           ScreenSize{"Small1024x600", 1024, 600}),
                         [](const ::testing::TestParamInfo<ScreenSize>& info) { return std::string(info.param.name); });

} // namespace
