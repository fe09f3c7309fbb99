// The box that tells why progress can't be kept holds its whole text at the
// full and at the small window size: every message with every cause and a
// folder name as long as one is shown, drawn inside the box, under its
// caption and clear of its button.
#include "BoardEnv.h"

#include "engine/text/Terms.h"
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
    // A folder far longer than is shown whole, and of wide letters as far
    // as it is shown.
    const std::string folder = "/home/" + std::string(150, 'W');
    const FolderFault kinds[] = {FolderFault::NoHome,    FolderFault::HomeGone,  FolderFault::Link,
                                 FolderFault::NotFolder, FolderFault::OtherUser, FolderFault::CantWrite,
                                 FolderFault::DiskFull};
    TMyWindowManager* manager = GetWindowManager();
    const struct
    {
        const char* caption;
        const char* lead;
    } messages[] = {{"nosave_caption", "nosave"},
                    {"savefailed_caption", "savefailed_cause"},
                    {"savefailed_caption", "resultnotsaved_cause"}};
    for (const auto& m : messages) {
        for (const FolderFault kind : kinds) {
            const std::u16string text = SaveFaultText(m.lead, kind, folder);
            const std::string narrow = TTerms::Instance()->ToNarrow(text);
            SCOPED_TRACE(narrow);
            EXPECT_EQ(narrow.find("$$"), std::string::npos);
            TMessageBoxOkWindow* box = NewSaveFaultBox(nullptr, m.caption, text, -1);
            ASSERT_NE(box->CaptionWidget(), nullptr);
            EXPECT_NE(TTerms::Instance()->ToNarrow(box->CaptionWidget()->text), m.caption);
            manager->AddPopup(box, 0.0f);
            env.Run(1.5f);
            ASSERT_TRUE(box->IsStaying());
            TMyWindow* ok = box->FindChild("ok");
            ASSERT_NE(ok, nullptr);
            int bx = 0, by = 0, okX = 0, okY = 0;
            box->GetScreenPos(bx, by);
            ok->GetScreenPos(okX, okY);

            // Where the box drawn with a text differs from the box drawn
            // without it, in and well around the box: the text's pixels.
            const int left = std::max(0, bx - 120), top = std::max(0, by - 120);
            const int right = std::min(1366, bx + box->w + 120), bottom = std::min(768, by + box->h + 120);
            const auto drawnBy = [&](TSimpleTextImage* label) {
                env.Frame();
                env.ReadBack();
                std::vector<uint32_t> with;
                for (int y = top; y < bottom; ++y)
                    for (int x = left; x < right; ++x)
                        with.push_back(env.PixelAtDesign(x, y));
                label->SetWideText(std::u16string());
                env.Frame();
                env.ReadBack();
                Bounds drawn;
                size_t at = 0;
                for (int y = top; y < bottom; ++y) {
                    for (int x = left; x < right; ++x) {
                        if (with[at++] == env.PixelAtDesign(x, y))
                            continue;
                        drawn.left = std::min(drawn.left, x);
                        drawn.right = std::max(drawn.right, x);
                        drawn.top = std::min(drawn.top, y);
                        drawn.bottom = std::max(drawn.bottom, y);
                    }
                }
                return drawn;
            };
            int captionX = 0, captionY = 0;
            box->CaptionWidget()->GetScreenPos(captionX, captionY);
            const Bounds message = drawnBy(box->MessageWidget());
            const Bounds caption = drawnBy(box->CaptionWidget());
            ASSERT_GE(message.right, 0) << "no text drawn";
            ASSERT_GE(caption.right, 0) << "no caption drawn";
            for (const Bounds& drawn : {message, caption}) {
                EXPECT_GE(drawn.left - bx, kMargin);
                EXPECT_GE(bx + box->w - drawn.right, kMargin);
                EXPECT_GE(drawn.top - by, 4);
            }
            // The message below the caption's band, above the button.
            EXPECT_GE(message.top - (captionY + box->CaptionWidget()->h), 4);
            EXPECT_GE(okY - message.bottom, 4);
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
