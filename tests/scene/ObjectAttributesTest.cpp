// A scene object's attribute vocabulary: names, aliases, derived rules, step
// lists and frame cutting, one table of cases; and where each draw type puts
// the drawn rectangle.
#include "engine/files/BufferBin.h"
#include "engine/files/Xml.h"
#include "scene/Object.h"
#include "scene/StepLists.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace {

// An object loaded from the attributes of one "object" element.
std::unique_ptr<TObject> LoadObject(const std::string& attributes, const std::string& folder = "rooms/hall/")
{
    TiXmlDocument doc;
    const std::string xml = "<object " + attributes + "/>";
    doc.Parse(xml.c_str());
    auto object = std::make_unique<TObject>();
    // The document is destroyed on return, so the object must not keep pointers into it.
    object->LoadFromXml(doc.RootElement(), folder);
    return object;
}

// One row of the table: a label for failure messages, the attribute text, and the expectations to
// run on the object loaded from it.
struct AttributeCase
{
    const char* label;
    const char* attributes;
    std::function<void(const TObject&)> check;
};

// Writes each step in square brackets and each target as (space|second|object), so empty parts
// show. For example, "door;room2.lamp" gives "[(||door)][(room2||lamp)]", and a target with four
// parts, "a.b.c.d", stays as a step with an empty target.
std::string Targets(const TReactionList& list)
{
    std::string out;
    for (const auto& step : list) {
        out += "[";
        for (const TReactionTarget& t : step)
            out += "(" + t.space + "|" + t.second + "|" + t.object + ")";
        out += "]";
    }
    return out;
}

// Each row gets an object of its own, so whatever its attributes leave out has the defaults
// checked in the first row.
const AttributeCase kAttributeCases[] = {
    {"only id", "id='lamp'",
     [](const TObject& o) {
         EXPECT_EQ(o.name, "lamp");
         EXPECT_TRUE(o.visible);
         EXPECT_FALSE(o.mLocked);
         EXPECT_TRUE(o.mClickable);
         EXPECT_EQ(o.mMaxClicks, kUnlimitedClicks);
         EXPECT_EQ(o.mMaxToolClicks, kUnlimitedClicks);
         EXPECT_EQ(o.mAlphaThreshold, 63);
         EXPECT_EQ(o.mHintExecuterName, "hint");
         EXPECT_EQ(o.mClickFreeze, kUnlimitedClicks);
         EXPECT_EQ(o.mToolClickFreeze, 1);
         EXPECT_FLOAT_EQ(o.mToolPower, -1.0f);
         EXPECT_TRUE(o.mVisibleAfterTempTool);
     }},
    {"tool sets one tool click", "tool='key'", [](const TObject& o) { EXPECT_EQ(o.mMaxToolClicks, 1); }},
    {"maxclickstool kept", "tool='key' maxclickstool='3'", [](const TObject& o) { EXPECT_EQ(o.mMaxToolClicks, 3); }},
    {"tools entries and modes", "tools='key;rope,false;saw,x,cut'",
     [](const TObject& o) {
         // The number of parts in an entry picks its mode: "key" gives 0, "rope,false" gives 1 and
         // "saw,x,cut" gives 2, with the third part kept as text.
         ASSERT_EQ(o.mToolUses.size(), 3u);
         EXPECT_EQ(o.mToolUses[0].mode, 0);
         EXPECT_EQ(o.mToolUses[1].mode, 1);
         EXPECT_EQ(o.mToolUses[2].mode, 2);
         EXPECT_EQ(o.mToolUses[2].text, "cut");
         // The entry points back at its object, which is on the heap, so the pointer still holds
         // after the loader hands the object over.
         EXPECT_EQ(o.mToolUses[0].owner, &o);
         // No maxclicks is given, and the limit comes out as 3 for the three tool entries.
         EXPECT_EQ(o.mMaxClicks, 3);
         EXPECT_EQ(o.mExecuterName, "tool");
         EXPECT_FLOAT_EQ(o.mBlinkValue, 3.0f);
     }},
    {"tools with accepted tool", "tools='key' tool='rope'",
     [](const TObject& o) { EXPECT_EQ(o.mExecuterName, "toolaftertool"); }},
    {"toolsae keeps two-part entries", "toolsae='key,true;rope;saw,false,x'",
     [](const TObject& o) {
         // "rope" has one part and "saw,false,x" has three, so both are dropped. Unlike entries
         // from "tools", the one that stays has no owner.
         ASSERT_EQ(o.mToolUsesAfterEvent.size(), 1u);
         EXPECT_EQ(o.mToolUsesAfterEvent[0].tool, "key");
         EXPECT_EQ(o.mToolUsesAfterEvent[0].mode, 1);
         EXPECT_EQ(o.mToolUsesAfterEvent[0].owner, nullptr);
     }},
    {"c wins over cursor", "c='hand' cursor='eye'", [](const TObject& o) { EXPECT_EQ(o.mCursorName, "hand"); }},
    {"empty c falls back", "c='' cursor='eye'",
     [](const TObject& o) {
         // An empty "c" counts as not given. The cursor also raises the blink value, just as a
         // tools list does.
         EXPECT_EQ(o.mCursorName, "eye");
         EXPECT_FLOAT_EQ(o.mBlinkValue, 3.0f);
     }},
    {"scalex 1 keeps scale", "scale='2' scalex='1'",
     [](const TObject& o) {
         // A scalex of 1 doesn't override scale, so it can't be used to set one axis back to
         // normal size.
         EXPECT_FLOAT_EQ(o.scaleX, 2.0f);
         EXPECT_FLOAT_EQ(o.scaleY, 2.0f);
     }},
    {"scalex alone", "scalex='0.5'",
     [](const TObject& o) {
         EXPECT_FLOAT_EQ(o.scaleX, 0.5f);
         EXPECT_FLOAT_EQ(o.scaleY, 1.0f);
     }},
    {"testalpha 100", "testalpha='100'", [](const TObject& o) { EXPECT_EQ(o.mAlphaThreshold, 255); }},
    {"testalpha 0", "testalpha='0'", [](const TObject& o) { EXPECT_EQ(o.mAlphaThreshold, 0); }},
    {"blendmode case-sensitive", "blendmode='Additive'", [](const TObject& o) { EXPECT_EQ(o.mBlendMode, 1); }},
    {"blendmode additive", "blendmode='additive'", [](const TObject& o) { EXPECT_EQ(o.mBlendMode, 2); }},
    {"blendmode multiplicative", "blendmode='multiplicative'", [](const TObject& o) { EXPECT_EQ(o.mBlendMode, 3); }},
    {"hint_mod unknown", "hint_mod='sometimes'", [](const TObject& o) { EXPECT_EQ(o.mHintMode, 0); }},
    {"hint_mod alias default", "default='show_hint'", [](const TObject& o) { EXPECT_EQ(o.mHintMode, 2); }},
    {"hint_mod no_hint", "hint_mod='no_hint'", [](const TObject& o) { EXPECT_EQ(o.mHintMode, 1); }},
    {"v wins over visible", "v='0' visible='1'", [](const TObject& o) { EXPECT_FALSE(o.visible); }},
    {"visible alone", "visible='0'", [](const TObject& o) { EXPECT_FALSE(o.visible); }},
    {"locked alias", "l='true'", [](const TObject& o) { EXPECT_TRUE(o.mLocked); }},
    {"checkonlybounds alias", "checkonlybounds='1'", [](const TObject& o) { EXPECT_TRUE(o.mBoundsOnly); }},
    {"freeze aliases", "fc='2' ftc='4'",
     [](const TObject& o) {
         EXPECT_EQ(o.mClickFreeze, 2);
         EXPECT_EQ(o.mToolClickFreeze, 4);
     }},
    {"sound aliases", "drop_tool='thud' need_tool='hm'",
     [](const TObject& o) {
         EXPECT_EQ(o.mToolSound, "thud");
         EXPECT_EQ(o.mNeedToolSound, "hm");
     }},
    {"reaction steps and parts", "unlockafterclick='door;room2.lamp;a.b.c.d' uac='ignored'",
     [](const TObject& o) { EXPECT_EQ(Targets(o.mUnlockAfterClick), "[(||door)][(room2||lamp)][(||)]"); }},
    {"reaction alias", "uac='door' hat='x.y.z'",
     [](const TObject& o) {
         // The short name is read here because the long one is absent; in the row before, the long
         // name wins and "uac" is ignored.
         EXPECT_EQ(Targets(o.mUnlockAfterClick), "[(||door)]");
         EXPECT_EQ(Targets(o.mHideAfterTool), "[(x|y|z)]");
     }},
    {"flags", "flags='lit.0;lit.2;lit.2.on'",
     [](const TObject& o) {
         // "lit.0" keeps "0" as text beside the number 0, while "lit.2" gives the number 2 and
         // empty text. In "lit.2.on" the third part becomes the text.
         ASSERT_EQ(o.mClickFlags.size(), 3u);
         EXPECT_EQ(o.mClickFlags[0][0].text, "0");
         EXPECT_EQ(o.mClickFlags[0][0].number, 0);
         EXPECT_EQ(o.mClickFlags[1][0].number, 2);
         EXPECT_EQ(o.mClickFlags[1][0].text, "");
         EXPECT_EQ(o.mClickFlags[2][0].text, "on");
     }},
    {"states", "states='door.open,lamp.on;safe.closed' estates='door'",
     [](const TObject& o) {
         // Semicolons part the steps and commas the entries within a step, so the first step holds
         // door.open and lamp.on. An entry without a dot, like "door", is kept with an empty key.
         ASSERT_EQ(o.mClickStates.size(), 2u);
         EXPECT_EQ(o.mClickStates[0].size(), 2u);
         EXPECT_EQ(o.mClickStates[0][1].value, "on");
         ASSERT_EQ(o.mEventStates.size(), 1u);
         EXPECT_EQ(o.mEventStates[0][0].key, "");
     }},
    {"tasks kept whole", "tasks='a.b,c;;d'",
     [](const TObject& o) {
         // Task names aren't split at dots, and the empty piece between the two semicolons makes
         // no step, so "d" is at index 1.
         ASSERT_EQ(o.mTasks.size(), 2u);
         EXPECT_EQ(o.mTasks[0][0], "a.b");
         EXPECT_EQ(o.mTasks[1][0], "d");
     }},
    {"frames cut from texrects", "texrects='0.0.64.32' frames='5' texw='128' animmode='loop'",
     [](const TObject& o) {
         // A texture 128 wide fits two frames of 64 in a row. Frame 1 starts at left 64, frame 2
         // opens the second row at top 32, and frame 4 is in the third row, from 64 to 96.
         ASSERT_EQ(o.mFrames.size(), 5u);
         EXPECT_EQ(o.mFrames[1].left, 64);
         EXPECT_EQ(o.mFrames[2].top, 32);
         EXPECT_EQ(o.mFrames[4].bottom, 96);
         EXPECT_EQ(o.mFrameMode, 1);
     }},
    {"texrects width 0 cuts nothing", "texrects='0.0.0.32' frames='5' texw='128'",
     [](const TObject& o) { EXPECT_TRUE(o.mFrames.empty()); }},
    {"texw narrower than a frame", "texrects='0.0.64.32' frames='5' texw='10'",
     [](const TObject& o) { EXPECT_TRUE(o.mFrames.empty()); }},
    {"texture name in folder", "name='key'", [](const TObject& o) { EXPECT_EQ(o.mTextureName, "rooms/hall/key"); }},
    {"udf 0 uses textures", "name='key' udf='0'", [](const TObject& o) { EXPECT_EQ(o.mTextureName, "textures/key"); }},
    {"angle in radians", "angle='90'", [](const TObject& o) { EXPECT_NEAR(o.angle, 1.5707963f, 1e-5); }},
    {"position, start edges and tag", "x='10' y='20' w='30' h='40' tag='7' drawtype='1'",
     [](const TObject& o) {
         // RawX stays as written, while the start edges for this draw type lie half a size back:
         // 10 - 30 / 2 = -5 and 20 - 40 / 2 = 0.
         EXPECT_FLOAT_EQ(o.RawX(), 10.0f);
         EXPECT_EQ(o.mStartLeft, -5);
         EXPECT_EQ(o.mStartTop, 0);
         EXPECT_FLOAT_EQ(o.tag, 7.0f);
     }},
    {"cliprect and drawz", "cliprect='1.2.3.4' drawz='2' tcx='5' tcy='6'",
     [](const TObject& o) {
         EXPECT_EQ(o.mClipRect[2], 3);
         EXPECT_EQ(o.mDrawPass, 2);
         EXPECT_EQ(o.textureCentreX, 5);
         EXPECT_EQ(o.textureCentreY, 6);
     }},
    {"blink stays 0 without cursor or tools", "sound='ding'", [](const TObject& o) {
         // A click sound alone doesn't raise the blink value; a cursor or a tools list does.
         EXPECT_FLOAT_EQ(o.mBlinkValue, 0.0f);
         EXPECT_EQ(o.mClickSound, "ding");
     }},
};

TEST(ObjectAttributes, Table)
{
    for (const AttributeCase& c : kAttributeCases) {
        SCOPED_TRACE(c.label);
        auto object = LoadObject(c.attributes);
        // A failed ASSERT inside a check returns only from that lambda, so the remaining rows
        // still run.
        c.check(*object);
    }
}

// A room file may give any number: positions and sizes are held to about a
// million design pixels either way, and what isn't a finite number is 0.
TEST(ObjectAttributes, PositionAndSizeStayWithinTheCoordinateRange)
{
    // The limit is 1048576, or 2 to the power 20, which a float holds exactly. Each value is held
    // to the limit on its own side of zero.
    auto huge = LoadObject("x='28011111111111111111' y='-9e30' w='1e38' h='-1e38'");
    EXPECT_FLOAT_EQ(huge->x, 1048576.0f);
    EXPECT_FLOAT_EQ(huge->y, -1048576.0f);
    EXPECT_FLOAT_EQ(huge->width, 1048576.0f);
    EXPECT_FLOAT_EQ(huge->height, -1048576.0f);
    // Without a drawtype the start edges aren't moved by the size, so they equal the limited
    // position.
    EXPECT_EQ(huge->mStartLeft, 1048576);
    EXPECT_EQ(huge->mStartTop, -1048576);
    auto plain = LoadObject("x='240.5' y='-12' w='64' h='32'");
    EXPECT_FLOAT_EQ(plain->x, 240.5f);
    EXPECT_FLOAT_EQ(plain->y, -12.0f);
    EXPECT_FLOAT_EQ(plain->width, 64.0f);
    EXPECT_FLOAT_EQ(plain->height, 32.0f);
}

// Later moves, saved positions and scaled edges stay within the range too.
TEST(ObjectAttributes, PositionsSetLaterStayWithinTheCoordinateRange)
{
    auto moved = LoadObject("x='10' y='20'");
    // The NaN gives 0; it neither keeps the old y of 20 nor goes to a limit.
    moved->SetPosition(1e12f, std::nanf(""), false);
    EXPECT_FLOAT_EQ(moved->x, 1048576.0f);
    EXPECT_FLOAT_EQ(moved->y, 0.0f);

    auto scaled = LoadObject("x='0' y='0' w='40' h='20' scale='1e30' drawtype='1'");
    // Half the scaled width would put the edge near -2e31, so the result of the sum is limited too
    // and not just the inputs.
    EXPECT_FLOAT_EQ(scaled->GetX(), -1048576.0f);
    EXPECT_FLOAT_EQ(scaled->GetY(), -1048576.0f);

    auto saved = LoadObject("x='10' y='20' moveable='1' effector='path'");
    ASSERT_TRUE(saved->IsMovable());
    TBufferBin state;
    // INT32_MAX thousandths are about 2147483 pixels, beyond the limit, while -1500 below is
    // within it and comes back as -1.5.
    state.WriteInt(INT32_MAX); // thousandths of a pixel
    state.WriteInt(-1500);
    saved->LoadState(state);
    EXPECT_FLOAT_EQ(saved->x, 1048576.0f);
    EXPECT_FLOAT_EQ(saved->y, -1.5f);
}

TEST(ObjectAttributes, EmptyFolderUsesTextures)
{
    // An empty folder gives the same prefix as udf='0' does in the table.
    EXPECT_EQ(LoadObject("name='key'", "")->mTextureName, "textures/key");
}

// Where x and y put the drawn left and top edge, by draw type.
TEST(ObjectGeometry, DrawTypeTable)
{
    // The scaled size is 80 by 40. Type 1 goes back half of it on both axes, to 60 and 180; types
    // 2 and 4 go back half the width but the full height, to 60 and 160. A tcx of 5 moves the left
    // edge by 5, unscaled, for types 0 and 1, and does nothing for type 5.
    struct Case
    {
        int drawType;
        int tcx;
        float left, top;
    };
    // x 100, y 200, w 40, h 20, scale 2; no image, no owner.
    const Case cases[] = {
        {0, 0, 100, 200},  {3, 0, 100, 200},  {7, 0, 100, 200},  {1, 0, 60, 180},  {1, 5, 65, 180},
        {2, 0, 60, 160},   {4, 0, 60, 160},   {5, 5, 100, 200},  {0, 5, 105, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "drawtype " << c.drawType << " tcx " << c.tcx);
        auto o = LoadObject("x='100' y='200' w='40' h='20' scale='2' drawtype='" + std::to_string(c.drawType) +
                            "' tcx='" + std::to_string(c.tcx) + "'");
        EXPECT_FLOAT_EQ(o->GetX(), c.left);
        EXPECT_FLOAT_EQ(o->GetY(), c.top);
    }
}

TEST(StepLists, SplittingDropsEmptyPieces)
{
    TTaskList tasks;
    // Spaces are trimmed before the test for emptiness, so the piece after "a ," is dropped, as
    // are the empty steps, leaving two steps.
    ParseTaskList(" a , ;; b ;", tasks);
    ASSERT_EQ(tasks.size(), 2u);
    EXPECT_EQ(tasks[0], (std::vector<std::string>{"a"}));
    // Parsing into a list that is already filled replaces it: empty text leaves no steps, not the
    // earlier two.
    ParseTaskList("", tasks);
    EXPECT_TRUE(tasks.empty());
}

} // namespace
