/*
 * Turns the XML attributes of a scene object into its fields and finds the executers it names.
 * LoadFromXml gathers the attributes and passes them to the virtual LoadAttributes, which reads
 * plain values first and then derives others from them, such as click limits, the executer name
 * and the blink value. Lists are filled through tables that pair an attribute name with a pointer
 * to a member. Executers are looked up while loading, through one function pointer shared by all
 * objects, so it has to be installed before any object loads.
 */
#include "scene/Object.h"

#include "engine/draw/Angles.h"
#include "engine/files/Log.h"
#include "engine/draw/StaticImage.h"
#include "engine/files/Xml.h"
#include "scene/Effector.h"
#include "scene/SceneCoordinate.h"
#include "scene/StepLists.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>

namespace {

// A later change of the lookup does not reach objects already loaded, since they keep the pointers
// they were given.
TExecuterLookup gExecuterLookup = nullptr;

} // namespace

void SetExecuterLookup(TExecuterLookup lookup)
{
    gExecuterLookup = lookup;
}

TExecuter* FindExecuter(const std::string& name)
{
    return gExecuterLookup ? gExecuterLookup(name) : nullptr;
}

// Defined here because mImage is a unique_ptr to StaticImage, which the header only declares; the
// constructor and destructor need the complete type.
TObject::TObject() = default;

TObject::~TObject()
{
    // A virtual call from a destructor runs this class's own version, so an override of
    // FreeContent in a derived class is not reached from here.
    FreeContent();
}

void TObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TXmlAttributes attributes;
    // Without attributes the object is left untouched: nothing is freed and no default is applied.
    if (attributes.Load(element) > 0)
        LoadAttributes(attributes, folder);
}

const std::vector<TReactionFamily>& ObjectReactionFamilies()
{
    // Built once, on the first call, and shared. The rows hold member pointers rather than
    // addresses, so one table serves every object; a new reaction list needs a field and a row
    // here to be read.
    static const std::vector<TReactionFamily> kFamilies = {
        {"unlockafterevent", "uae", &TObject::mUnlockAfterEvent},
        {"unlockaftertool", "uat", &TObject::mUnlockAfterTool},
        {"unlockafterclick", "uac", &TObject::mUnlockAfterClick},
        {"deactivateafterevent", "dae", &TObject::mDeactivateAfterEvent},
        {"deactivateaftertool", "dat", &TObject::mDeactivateAfterTool},
        {"deactivateafterclick", "dac", &TObject::mDeactivateAfterClick},
        {"activateafterevent", "aae", &TObject::mActivateAfterEvent},
        {"activateaftertool", "aat", &TObject::mActivateAfterTool},
        {"activateafterclick", "aac", &TObject::mActivateAfterClick},
        {"visibleafterevent", "vae", &TObject::mVisibleAfterEvent},
        {"visibleaftertool", "vat", &TObject::mVisibleAfterTool},
        {"visibleafterclick", "vac", &TObject::mVisibleAfterClick},
        {"hideafterevent", "hae", &TObject::mHideAfterEvent},
        {"hideaftertool", "hat", &TObject::mHideAfterTool},
        {"hideafterclick", "hac", &TObject::mHideAfterClick},
        {"visibleaftertoolcf", "vatcf", &TObject::mVisibleAfterToolCf},
        {"visibleafterclickcf", "vaccf", &TObject::mVisibleAfterClickCf},
        {"hideaftertoolcf", "hatcf", &TObject::mHideAfterToolCf},
        {"hideafterclickcf", "haccf", &TObject::mHideAfterClickCf},
        {"lockafterevent", "lae", &TObject::mLockAfterEvent},
        {"lockaftertool", "lat", &TObject::mLockAfterTool},
        {"lockafterclick", "lac", &TObject::mLockAfterClick},
        {"effaftertool", "eat", &TObject::mEffAfterTool},
        {"effafterclick", "eac", &TObject::mEffAfterClick},
        {"effafterevent", "eae", &TObject::mEffAfterEvent},
        {"effsafterevent", "esae", &TObject::mEffsAfterEvent},
        {"effsaftertool", "esat", &TObject::mEffsAfterTool},
        {"effsafterclick", "esac", &TObject::mEffsAfterClick},
    };
    return kFamilies;
}

void TObject::ReadReactionFamilies(TXmlAttributes& a)
{
    // Each family is parsed even when its text is empty, unlike the task, flag and state lists.
    for (const TReactionFamily& family : ObjectReactionFamilies())
        ParseReactionList(a.Get(family.name, family.alias), this->*family.list);
}

// Two kinds of default are used. Where the field itself is passed as the default, as for mActive
// or mMovable, a missing attribute keeps the value set earlier, for example by a derived class;
// where a constant is passed, a missing attribute resets the field. Several later steps use fields
// read above them, so the order matters.
void TObject::LoadAttributes(TXmlAttributes& a, const std::string& folder)
{
    // Comes before any reading, so that freeing old content cannot undo a value just loaded.
    FreeContent();

    const bool useFolder = a.GetBool("udf", true);
    mTextureName = a.Get("name");
    // The folder is joined as it stands, so it must bring its own trailing slash: "lamp" with
    // folder "rooms/hall/" gives "rooms/hall/lamp", and with udf off "textures/lamp". An empty
    // name stays empty and gets no prefix.
    if (!mTextureName.empty())
        mTextureName = (useFolder && !folder.empty() ? folder : std::string("textures/")) + mTextureName;
    name = a.Get("id");

    mRoom = a.Get("room");
    mRoomXo = a.Get("roomxo");
    mPocket = a.Get("pocket");
    mMinigame = a.Get("minigame");
    mDialog = a.Get("dialog");
    mDialog2 = a.Get("dialog2");
    mRoomAfterTool = a.Get("roomaftertool");
    mRoomXoAfterTool = a.Get("roomxoaftertool");
    mPocketAfterTool = a.Get("pocketaftertool");
    mMinigameAfterTool = a.Get("minigameaftertool");
    mDialogAfterTool = a.Get("dialogaftertool");
    mDialog2AfterTool = a.Get("dialogaftertool2");

    mClickSound = a.Get("sound");
    mToolSound = a.Get("soundtool", "drop_tool");
    mNeedToolSound = a.Get("soundneedtool", "need_tool");
    mHoverSound = a.Get("soundmouseenter");
    mLeaveSound = a.Get("soundmouseleave");
    a.GetList("sounda", mStartSounds);
    mEffectorName = a.Get("effector");
    mParam1 = a.Get("param1");
    mParam2 = a.Get("param2");
    mParentHint = a.GetBool("phint", mParentHint);
    mClickable = a.GetBool("onclick", true);
    mActive = a.GetBool("active", mActive);
    const std::string hintMode = a.Get("hint_mod", "default");
    // Any other text leaves mHintMode unchanged.
    if (hintMode == "show_hint")
        mHintMode = 2;
    else if (hintMode == "no_hint")
        mHintMode = 1;
    else if (hintMode == "default")
        mHintMode = 0;
    mMovable = a.GetBool("moveable", mMovable);
    a.GetList("tooltoopenpocket", mToolsToOpenPocket);
    a.GetList("tooltoopenminigame", mToolsToOpenMinigame);
    a.GetList("tool", mAcceptedTools);
    mCursorName = a.Get("c", "cursor");
    mHideAfterTakingTool = a.GetBool("hideaftertaketool", mHideAfterTakingTool);
    a.GetList("hint", mHints);
    a.GetList("hintlocked", mHintsLocked);
    a.GetList("hinttool", mHintTools);
    mHintToolRecords.clear();
    mHintExecuterName = a.Get("hintexe");
    if (mHintExecuterName.empty())
        mHintExecuterName = "hint";
    mHintExecuter = FindExecuter(mHintExecuterName);
    mDrawType = a.GetInt("drawtype", mDrawType);
    // A negative maximum or freeze counts no click, as 0 does; held there,
    // the counters can be compared with it less one.
    mMaxClicks = std::max(0, a.GetInt("maxclicks", kUnlimitedClicks));
    mMaxToolClicks = std::max(0, a.GetInt("maxclickstool", kUnlimitedClicks));
    mClickFreeze = std::max(0, a.GetInt("freezeclicks", kUnlimitedClicks, "fc"));
    mToolClickFreeze = std::max(0, a.GetInt("freezetoolclicks", 1, "ftc"));
    mClickDelay = a.GetFloat("delayclick", 0.0f);
    mBoundsOnly = a.GetBool("cob", false, "checkonlybounds");
    mCacheColours = a.GetBool("cachergb", mCacheColours);
    // An object that accepts tools takes one tool use unless the file sets a limit; a
    // maxclickstool of 3 stays 3.
    if (!mAcceptedTools.empty() && mMaxToolClicks == kUnlimitedClicks)
        mMaxToolClicks = 1;
    // The attribute is a percentage while the field is on the 0-255 scale. Multiplying first keeps
    // the integer division from losing the value: the default 25 gives 6375 / 100 = 63, and 100
    // gives 255.
    mAlphaThreshold = std::clamp(a.GetInt("testalpha", 25), 0, 100) * 255 / 100;
    visible = a.GetBool("v", true, "visible");
    mDummy = a.GetBool("d", false, "dummy");
    mHideOnClick = a.GetBool("hideonclick", false);
    mHoldToolAfterUse = a.GetInt("holdtoolafteruse", 0);
    mLocked = a.GetBool("locked", false, "l");
    mVisibleAfterTempTool = a.GetBool("setvisibleaftertemptool", true);
    alpha = a.GetFloat("a", alpha, "alpha");
    angle = a.GetFloat("angle", 0.0f) * kDegToRad;
    // The common scale sets both axes, then an axis value other than 1 replaces its own: scale 2
    // with scalex 0.5 gives 0.5 across and 2 down.
    const float scale = a.GetFloat("scale", 1.0f);
    scaleX = scaleY = scale;
    const float sx = a.GetFloat("scalex", 1.0f);
    if (sx != 1.0f)
        scaleX = sx;
    const float sy = a.GetFloat("scaley", 1.0f);
    if (sy != 1.0f)
        scaleY = sy;
    mHintOffsetX = ScenePixel(a.GetInt("hpx", 0));
    mHintOffsetY = ScenePixel(a.GetInt("hpy", 0));
    const std::string blend = a.Get("blendmode");
    // Unknown or missing text falls back to mode 1.
    mBlendMode = blend == "additive" ? 2 : blend == "multiplicative" ? 3 : 1;
    mBlinkValue = a.GetFloat("blink", 0.0f);
    mBlinkOffsetX = ScenePixel(a.GetInt("bx", 0));
    mBlinkOffsetY = ScenePixel(a.GetInt("by", 0));
    x = baseX = SceneCoordinate(a.GetFloat("x", 0.0f));
    y = baseY = SceneCoordinate(a.GetFloat("y", 0.0f));
    width = SceneCoordinate(a.GetFloat("w", 0.0f));
    height = SceneCoordinate(a.GetFloat("h", 0.0f));
    // The start corner is the drawn edge, not the raw position, so it is taken after x and y are
    // set; the cast cuts towards zero.
    mStartLeft = static_cast<int>(GetX());
    mStartTop = static_cast<int>(GetY());
    tag = a.GetFloat("tag", 0.0f);

    ParseToolUses(a.Get("tools"), this, mToolUses);
    // Without a limit of its own, the object allows one click for each tool-use entry, so three
    // entries give a maximum of 3.
    if (!mToolUses.empty() && mMaxClicks == kUnlimitedClicks)
        mMaxClicks = static_cast<int>(mToolUses.size());
    ParseToolUsesAfterEvent(a.Get("toolsae"), mToolUsesAfterEvent);

    ReadReactionFamilies(a);

    // An empty text leaves a task, flag or state list as it was.
    struct TaskAttr
    {
        const char* name;
        TTaskList TObject::*list;
    };
    static const TaskAttr kTasks[] = {
        {"tasks", &TObject::mTasks},           {"ttasks", &TObject::mToolTasks},
        {"tasksr", &TObject::mTasksRemove},    {"ttasksr", &TObject::mToolTasksRemove},
        {"etasks", &TObject::mEventTasks},     {"etasksr", &TObject::mEventTasksRemove},
    };
    // In these tables a name without a prefix belongs to clicks, a leading t to tools and a
    // leading e to events.
    for (const TaskAttr& t : kTasks) {
        const std::string text = a.Get(t.name);
        if (!text.empty())
            ParseTaskList(text, this->*t.list);
    }

    struct NameAttr
    {
        const char* name;
        TNameList TObject::*list;
    };
    static const NameAttr kNames[] = {
        {"aobjafterclick", &TObject::mAddObjAfterClick},       {"aobjaftertool", &TObject::mAddObjAfterTool},
        {"aobjafterevent", &TObject::mAddObjAfterEvent},       {"robjafterclick", &TObject::mRemoveObjAfterClick},
        {"robjaftertool", &TObject::mRemoveObjAfterTool},      {"robjafterevent", &TObject::mRemoveObjAfterEvent},
        {"cobjafterclick", &TObject::mChangeObjAfterClick},    {"cobjaftertool", &TObject::mChangeObjAfterTool},
        {"cobjafterevent", &TObject::mChangeObjAfterEvent},
    };
    for (const NameAttr& n : kNames)
        a.GetList(n.name, this->*n.list);

    struct FlagAttr
    {
        const char* name;
        TFlagList TObject::*list;
    };
    static const FlagAttr kFlags[] = {
        {"flags", &TObject::mClickFlags}, {"tflags", &TObject::mToolFlags}, {"eflags", &TObject::mEventFlags}};
    for (const FlagAttr& f : kFlags) {
        const std::string text = a.Get(f.name);
        if (!text.empty())
            ParseFlagList(text, this->*f.list);
    }
    struct StateAttr
    {
        const char* name;
        TStateList TObject::*list;
    };
    static const StateAttr kStates[] = {
        {"states", &TObject::mClickStates}, {"tstates", &TObject::mToolStates}, {"estates", &TObject::mEventStates}};
    for (const StateAttr& s : kStates) {
        const std::string text = a.Get(s.name);
        if (!text.empty())
            ParseStateList(text, this->*s.list);
    }

    mExecuterName = a.Get("exe");
    // A name given in the file wins. Otherwise an object with tool uses gets "tool", or
    // "toolaftertool" when it also accepts tools, which is why both lists are read earlier; an
    // object without tool uses gets no executer.
    if (mExecuterName.empty() && !mToolUses.empty())
        mExecuterName = mAcceptedTools.empty() ? "tool" : "toolaftertool";
    mExecuter = mExecuterName.empty() ? nullptr : FindExecuter(mExecuterName);
    mToolPower = a.GetFloat("toolpower", -1.0f);
    textureCentreX = ScenePixel(a.GetInt("tcx", 0));
    textureCentreY = ScenePixel(a.GetInt("tcy", 0));

    int rx = 0, ry = 0, rw = 0, rh = 0;
    // Only the rectangle's size goes into the frame cutting; its corner is not passed on.
    if (a.GetRect("texrects", rx, ry, rw, rh, ".")) {
        const int frames = a.GetInt("frames", 0);
        const int textureW = a.GetInt("texw", 0);
        mFrames = CutFrames(rw, rh, frames, textureW);
    }
    mCurrentFrame = a.GetInt("startframe", 0);
    mFrameDelay = a.GetFloat("framedelay", 0.0f);
    const std::string mode = a.Get("animmode");
    // Any other mode leaves mFrameMode as it was.
    if (mode == "loop")
        mFrameMode = 1;
    else if (mode == "noloop")
        mFrameMode = 2;
    // Checked after the frames are cut, since the valid range depends on their number: with four
    // frames 0 to 3 are kept and 4 becomes 0.
    if (mFrames.empty() || mCurrentFrame < 0 || mCurrentFrame >= static_cast<int>(mFrames.size()))
        mCurrentFrame = 0;
    mIgnoreSubObjects = a.GetBool("ignoresubobjects", false);
    mSkipOwnerOffset = a.GetBool("skipowneroffset", false);
    // A blink of 0 counts as not given, so an object with a cursor or tool uses gets 3.
    if (mBlinkValue == 0.0f && (!mCursorName.empty() || !mToolUses.empty()))
        mBlinkValue = 3.0f;
    a.GetRect("cliprect", mClipRect[0], mClipRect[1], mClipRect[2], mClipRect[3], ".");
    // The message identifies the object by its id, which was read near the top.
    if (HoldSceneRect(mClipRect))
        TLog::Instance()->Printf("object \"%s\": cliprect held within %d pixels of the origin", name.c_str(),
                                 kMaxScenePixel);
    mCanRunXoEffect = a.GetBool("canrunxoeffect", mCanRunXoEffect);
    mDrawChildrenFirst = a.GetBool("drawchildsfirst", mDrawChildrenFirst);
    mDrawPass = a.GetInt("drawz", mDrawPass);
    mClickWithTool = a.GetBool("allowclickwithtool", mClickWithTool);
    mCanBeWrongClick = a.GetBool("canbewrongclickxo", mCanBeWrongClick);
    mTargetReached = false;
}
