/*
 * Runs one scene from XML to screen: loading fills the object tree first, then the effectors,
 * whose copies depend on the effector names that the objects recorded, and binding comes last.
 * Activation loads images and sizes the space, and showing or hiding picks one entry of the
 * reaction lists by the show counter. Those entries, and the reports of the objects, leave through
 * the scene listener, while flags become posted commands and states go to the user profile.
 * Drawing walks the objects forwards and mouse routing walks them backwards, so the object drawn
 * last within a pass is asked first.
 */
#include "scene/GameSpace.h"

#include "engine/images/ImageFile.h"
#include "engine/files/Log.h"
#include "engine/images/Renderer.h"
#include "engine/images/TextureCache.h"
#include "engine/files/UserInfoBase.h"
#include "engine/files/Xml.h"
#include "scene/Effector.h"
#include "scene/GameSpaceCommand.h"
#include "scene/EffectorBinding.h"
#include "scene/Object.h"
#include "scene/SceneCoordinate.h"
#include "scene/SceneFactories.h"
#include "scene/StepLists.h"
#include "scene/Tool.h"
#include "sound/Playlist.h"
#include "sound/SoundManager.h"

#include <SDL.h>
#include <tinyxml.h>

#include <cstdlib>
#include <functional>
#include <set>

TGameSpace::TGameSpace()
{
    // The position tweens rest at 0, so a space that nobody moves gets a zero offset from Update.
    mPositionTweenX.SetValue(0.0f);
    mPositionTweenY.SetValue(0.0f);
    mThirdTween.SetValue(1.0f);
    // What is put on the space's timed list is the space's to delete.
    mTimedDrawList.ownsObjects = true;
}

TGameSpace::~TGameSpace()
{
    for (auto& effect : mEffects)
        effect.reset();
    mEffectors.clear();
    mAttachedEffector.reset();
    mTimedDrawList.Clear();
    mItemsToFind.clear();
    // A virtual call inside a destructor runs this class's own version, so an override in a
    // derived class is not reached from here.
    UnloadSoundList();
    // Objects belong to whoever resets the space; a plain space frees them
    // here too so that nothing leaks.
    mObjects.clear();
}

// ---- Sounds ------------------------------------------------------------------------

void TGameSpace::PlaySound(const std::string& id)
{
    // An empty id stands for "no sound", which lets Show and Hide pass their sound attributes on
    // without checking them.
    if (!id.empty())
        TSoundManager::Instance()->PlaySound(id);
}

void TGameSpace::PlayRunSounds()
{
    for (const std::string& id : mRunSounds)
        PlaySound(id);
}

void TGameSpace::StopRunSounds()
{
    // HasInstance is asked before Instance so that a stop at shutdown does nothing when there is
    // no sound manager.
    if (mRunSounds.empty() || !TSoundManager::HasInstance())
        return;
    for (const std::string& id : mRunSounds)
        TSoundManager::Instance()->StopSound(id);
}

// Registers the "sound" children as a list named after the space, so mName must have been read
// before this runs. A space without a name or without such children registers nothing, and
// mOwnsSoundList stays as it was.
void TGameSpace::ReadSoundList(const TiXmlElement* element)
{
    if (!element || mName.empty() || !element->FirstChildElement("sound"))
        return;
    TSoundManager* sounds = TSoundManager::Instance();
    // A space never replaces a list the game (or another space) made, such
    // as the game's own "sound" and "voice" lists.
    if (!mOwnsSoundList && sounds->FindSoundList(mName)) {
        // Leaving mOwnsSoundList false here also keeps LoadSoundList and UnloadSoundList away from
        // the list that belongs to someone else.
        TLog::Instance()->Printf("room %s: sound list name already in use, room sounds ignored", mName.c_str());
        return;
    }
    sounds->AddSoundList(mName, element, "sound", false, 0);
    mOwnsSoundList = true;
}

void TGameSpace::LoadSoundList()
{
    if (!mOwnsSoundList || !TSoundManager::HasInstance())
        return;
    // The list is looked up by name on each call and no pointer is kept, so mName must not change
    // between registering the list and unloading it.
    if (SharedPtr<TSoundPlayList> list = TSoundManager::Instance()->FindSoundList(mName))
        list->LoadSounds();
}

void TGameSpace::UnloadSoundList()
{
    if (!mOwnsSoundList || !TSoundManager::HasInstance())
        return;
    if (SharedPtr<TSoundPlayList> list = TSoundManager::Instance()->FindSoundList(mName))
        list->UnloadSounds();
}

// ---- Loading -----------------------------------------------------------------------

void TGameSpace::LoadAttributes(const TiXmlElement* element)
{
    // The name goes both to mName, which the sound list and the profile use, and to the inherited
    // name, which logs and path names use.
    mName = XmlGetString(element, "name");
    name = mName;
    mFolder = XmlGetString(element, "folder");
    mRules = XmlGetString(element, "rules");
    // The present value is passed as the default, so an absent attribute leaves it alone. The
    // reset button, canbeopened and canshowbackhint attributes work the same way.
    mHelpFontName = XmlGetString(element, "helpfontname", mHelpFontName);
    mResetButtonAvailable = XmlGetBool(element, "resetbtnavalible", mResetButtonAvailable);
    XmlGetRect(element, "cliprect", mClipRect[0], mClipRect[1], mClipRect[2], mClipRect[3], ".");
    // HoldSceneRect changes the rectangle in place and its result tells whether to log. The
    // message uses mFileName, which has to be set before the attributes are read.
    if (HoldSceneRect(mClipRect))
        TLog::Instance()->Printf("%s: cliprect held within %d pixels of the origin", mFileName.c_str(),
                                 kMaxScenePixel);
    mVirtualWidth = XmlGetInt(element, "virtualwidth", 0);
    mVirtualHeight = XmlGetInt(element, "virtualheight", 0);
    mShowSound = XmlGetString(element, "showsound");
    mHideSound = XmlGetString(element, "hidesound");
    // The four values are gathered in an array so that they can be held within range together
    // before any of them reaches the fields.
    int box[4] = {XmlGetInt(element, "x", 0), XmlGetInt(element, "y", 0), XmlGetInt(element, "w", 0),
                  XmlGetInt(element, "h", 0)};
    if (HoldSceneRect(box))
        TLog::Instance()->Printf("%s: x, y, w, h held within %d pixels of the origin", mFileName.c_str(),
                                 kMaxScenePixel);
    mX = box[0];
    mY = box[1];
    mW = box[2];
    mH = box[3];
    mCanBeOpened = XmlGetBool(element, "canbeopened", mCanBeOpened);
    mCanShowBackHint = XmlGetBool(element, "canshowbackhint", mCanShowBackHint);
    LoadReactionLists(element);
    LoadMusic(element);
}

void TGameSpace::LoadMusic(const TiXmlElement* element)
{
    mStartMusicNow = XmlGetBool(element, "StartMusicNow", true);
    mStartMusicAfterShowCount = XmlGetInt(element, "AnywayStartMusicAfterShowCount", 0);
    mStopPrevMusic = XmlGetBool(element, "StopPrevMusic", true);
    // A file that writes either switch asks for silence without music of
    // its own; one that writes neither (the main menu's) keeps the music.
    mMusicStopAsked = element && ((element->Attribute("StartMusicNow") && !mStartMusicNow) ||
                                  (element->Attribute("StopPrevMusic") && mStopPrevMusic));
    // Emptied first so that a second load without a "music" attribute does not keep the earlier
    // names.
    mMusic.clear();
    XmlGetList(element, "music", ',', mMusic);
    // This has to follow the computation of mMusicStopAsked. With StartMusicNow="true" written and
    // no music, the switch is still true up there and asks for no stop; forcing it to false
    // earlier would turn that file into one that silences the music.
    if (mMusic.empty())
        mStartMusicNow = false;
}

// Turns the attributes into lists with one entry per show, which Show and Hide later index. The
// four parsing helpers leave a list untouched when its text is empty, so values from an earlier
// load survive.
void TGameSpace::LoadReactionLists(const TiXmlElement* element)
{
    // Per-show lists keep their value when the attribute is absent or empty.
    auto reactions = [element](const char* attr, TReactionList& list) {
        const std::string text = XmlGetString(element, attr);
        if (!text.empty())
            ParseReactionList(text, list);
    };
    auto tasks = [element](const char* attr, TTaskList& list) {
        const std::string text = XmlGetString(element, attr);
        if (!text.empty())
            ParseTaskList(text, list);
    };
    auto flags = [element](const char* attr, TFlagList& list) {
        const std::string text = XmlGetString(element, attr);
        if (!text.empty())
            ParseFlagList(text, list);
    };
    auto states = [element](const char* attr, TStateList& list) {
        const std::string text = XmlGetString(element, attr);
        if (!text.empty())
            ParseStateList(text, list);
    };
    // Unlike the helpers above, this one clears the list first, so an absent attribute leaves it
    // empty.
    auto names = [element](const char* attr, TNameList& list) {
        list.clear();
        XmlGetList(element, attr, ',', list);
    };
    reactions("unlock", mUnlock);
    reactions("activate", mActivate);
    reactions("deactivate", mDeactivate);
    reactions("visible", mVisible);
    reactions("hide", mHide);
    reactions("lock", mLock);
    reactions("unlockshow", mUnlockShow);
    reactions("activateshow", mActivateShow);
    reactions("deactivateshow", mDeactivateShow);
    reactions("visibleshow", mVisibleShow);
    reactions("hideshow", mHideShow);
    reactions("lockshow", mLockShow);
    reactions("unlockhide", mUnlockHide);
    reactions("activatehide", mActivateHide);
    reactions("deactivatehide", mDeactivateHide);
    reactions("visiblehide", mVisibleHide);
    reactions("hidehide", mHideHide);
    reactions("lockshide", mLockHide);
    tasks("taskshide", mTasksShow);
    tasks("tasksshow", mTasksShow);
    tasks("tasksr", mTasksRemoved);
    tasks("tasksshowremove", mTasksShowRemove);
    flags("flagsshow", mFlagsShow);
    flags("flags", mFlags);
    flags("flagshide", mFlagsHide);
    states("states", mStates);
    states("statesshow", mStatesShow);
    states("stateshide", mStatesHide);
    names("aobj", mAddObj);
    names("robj", mRemoveObj);
    names("cobj", mChangeObj);
    names("aobjshow", mAddObjShow);
    names("robjshow", mRemoveObjShow);
    names("cobjshow", mChangeObjShow);
    mFreeze = XmlGetBool(element, "freeze", false);
    mFreezeHide = XmlGetBool(element, "freezehide", false);
}

void TGameSpace::LoadObjects(const TiXmlElement* element, TObject* parent)
{
    // Top-level objects are depth 0, and each level of nested "object" elements adds one.
    LoadObjectsAt(element, parent, 0);
}

void TGameSpace::LoadObjectsAt(const TiXmlElement* element, TObject* parent, int depth)
{
    if (!element)
        return;
    // Bounds the recursion: depths 0 to 31 are loaded, and the children of an object at depth 31
    // are skipped while that object itself stays.
    if (depth >= kMaxObjectDepth) {
        TLog::Instance()->Printf("%s: objects nested deeper than %d skipped", mFileName.c_str(), kMaxObjectDepth);
        return;
    }
    for (const TiXmlElement* child = element->FirstChildElement("object"); child;
         child = child->NextSiblingElement("object")) {
        // The count covers the whole tree and carries over between calls. It returns to zero only
        // where the objects are deleted, in Reset and ClearObjects.
        if (mLoadedObjectCount >= kMaxSpaceObjects) {
            TLog::Instance()->Printf("%s: more than %d objects, the rest skipped", mFileName.c_str(),
                                     kMaxSpaceObjects);
            return;
        }
        const std::string type = XmlGetString(child, "type");
        TObject* object = ObjectFactory().MakeObject(type);
        if (!object) {
            // Logged once per type and file.
            if (mSkippedTypes.insert(type).second)
                TLog::Instance()->Printf("%s: object type \"%s\" (id \"%s\") is not available, skipped",
                                         mFileName.c_str(), type.c_str(), XmlGetString(child, "id").c_str());
            // The elements nested in a skipped object are skipped with it, because the recursion
            // below is never reached.
            continue;
        }
        ++mLoadedObjectCount;
        object->mOwner = this;
        object->mQualifiedName = object->FullName();
        object->mTypeName = type;
        // mFolder is passed along, so the space's own attributes must be read before its objects.
        // The parent link is set only after this call, so the object cannot rely on it while it
        // reads its attributes.
        object->LoadFromXml(child, mFolder);
        // Keeps the address of a string inside the object. Objects live on the heap, so the
        // address holds while the owning vectors grow, but it dies with the object; Reset
        // therefore empties this list before it deletes any.
        mPendingEffectorNames.push_back(&object->mEffectorName);
        // The raw pointer from the factory gets its owner here: the parent's child list or the
        // space's top-level list. mParent is only a link back.
        if (parent) {
            parent->mChildren.emplace_back(object);
            object->mParent = parent;
        } else {
            mObjects.emplace_back(object);
        }
        // Children are loaded before OnLoaded runs, so an object finds its subtree in place there.
        // An object that reads its own "object" elements is left to do so, or they would be loaded
        // twice.
        if (!object->ReadsOwnObjectElements())
            LoadObjectsAt(child, object, depth + 1);
        object->OnLoaded();
    }
}

// Adds objects from attribute maps instead of XML. It does not recurse: everything in maps becomes
// a child of the one parent, or top-level when parent is null. Maps of an unknown type are passed
// over silently, and these objects are not added to mLoadedObjectCount.
void TGameSpace::CreateObject(std::vector<TXmlAttributes>& maps, TObject* parent)
{
    for (TXmlAttributes& map : maps) {
        const std::string type = map.Get("type");
        TObject* object = ObjectFactory().MakeObject(type);
        if (!object)
            continue;
        object->mOwner = this;
        object->mQualifiedName = object->FullName();
        object->mTypeName = type;
        object->LoadAttributes(map, mFolder);
        mPendingEffectorNames.push_back(&object->mEffectorName);
        if (parent) {
            parent->mChildren.emplace_back(object);
            object->mParent = parent;
        } else {
            mObjects.emplace_back(object);
        }
        object->OnLoaded();
        // Resources are loaded at once because Activate, which does this for the other objects,
        // returns early on a space that is already active.
        object->LoadResources();
    }
}

// Call this after LoadObjects: the copies are worked out from the effector names that the loaded
// objects left in mPendingEffectorNames. Without an installed factory the space simply has no
// effectors.
void TGameSpace::LoadEffectors(const TiXmlElement* element)
{
    if (!element || !gEffectorsFactory)
        return;
    TEffectorCopies copies(mPendingEffectorNames, mEffectors, mFileName);
    for (const TiXmlElement* child = element->FirstChildElement("effector"); child;
         child = child->NextSiblingElement("effector")) {
        const std::string type = XmlGetString(child, "type");
        std::unique_ptr<TEffector> effector(gEffectorsFactory->MakeEffector(type));
        if (!effector) {
            TLog::Instance()->Printf("%s: effector type \"%s\" (name \"%s\") is not available, skipped",
                                     mFileName.c_str(), type.c_str(), XmlGetString(child, "name").c_str());
            continue;
        }
        effector->LoadFromXml(child);
        // Ownership moves into the helper, which is given mEffectors as the destination, so the
        // local pointer is empty afterwards.
        copies.Add(std::move(effector), mEffectors);
    }
}

// Joins objects to effectors by name, so both must be loaded already. The log call comes second
// because it reports what the binding left over.
void TGameSpace::BindEffectors()
{
    BindEffectorsByName(mObjects, mEffectors);
    LogUnboundEffectors(mFileName, mEffectors, mObjects);
}

void TGameSpace::LoadItemsToFind(const TiXmlElement* element)
{
    if (!element)
        return;
    for (const TiXmlElement* child = element->FirstChildElement("itemtofind"); child;
         child = child->NextSiblingElement("itemtofind")) {
        // The same limit as for objects is applied to this list on its own, and it stops without a
        // log line.
        if (mItemsToFind.size() >= static_cast<size_t>(kMaxSpaceObjects))
            break;
        auto item = std::make_unique<TItemToFind>();
        item->id = XmlGetString(child, "id");
        LoadStaticImageXml(child, item->image, mFolder);
        mItemsToFind.push_back(std::move(item));
    }
}

// Reads just the folder and name from the "Common" element, without building any objects. Returns
// 1 on success and 0 when the file gives no root; mFileName has changed even then, while the
// folder and names keep their values.
int TGameSpace::ReadFileHeader(const std::string& fileName)
{
    mFileName = fileName;
    const TiXmlElement* root = LoadXmlFileShared(fileName);
    if (!root)
        return 0;
    const TiXmlElement* common = root->FirstChildElement("Common");
    mFolder = XmlGetString(common, "folder");
    mName = XmlGetString(common, "name");
    // An unnamed space gets a random number as its name so that logs and paths have something to
    // show. mName stays empty, which is what ReadSoundList tests.
    name = mName.empty() ? std::to_string(std::rand() % 2147483647) : mName;
    // The shared document is released only after the strings have been copied out; root and common
    // must not be used past this point.
    FreeSharedXmlDocument();
    return 1;
}

// ---- Activation --------------------------------------------------------------------

void TGameSpace::Activate(int arg)
{
    (void)arg;
    // Makes a repeated call harmless: nothing is loaded or measured again until Deactivate or
    // Reset clears the flag.
    if (mActive)
        return;
    // A new load of the room's videos: each clip is tried afresh.
    mVideoBudget->Forget();
    // An image that gives nothing is tried once for all the objects.
    const TImageLoadScope imageLoad;
    // The objects' images decode on workers side by side while they load
    // one after the other.
    std::vector<std::string> names;
    // The set drops repeated names while the vector keeps the order of first use, parents before
    // children. Textures a, b, a give the names a, b.
    std::set<std::string> seen;
    const std::function<void(const TObject&)> collect = [&](const TObject& object) {
        if (!object.TextureName().empty() && seen.insert(object.TextureName()).second)
            names.push_back(object.TextureName());
        for (const auto& child : object.Children())
            collect(*child);
    };
    for (const auto& object : mObjects)
        collect(*object);
    // Held in a local variable so that the prefetch lives through the loading loop below; a
    // discarded result would be destroyed at the end of this statement.
    const std::unique_ptr<TImagePrefetch> prefetch = PrefetchTextureFiles(names);
    int maxW = 0;
    int maxH = 0;
    for (const auto& object : mObjects) {
        object->LoadResources();
        // Sizes are read after the object has loaded its resources. Only top-level objects are
        // measured.
        maxW = std::max(maxW, object->GetWidth());
        maxH = std::max(maxH, object->GetHeight());
    }
    // Only a size that is still 0 is filled in. Objects of 800 x 600 and 300 x 900 give a space of
    // 800 x 900, whereas a width of 1024 from the file stays 1024. Since the result is stored, a
    // later activation does not measure anew.
    if (mW == 0)
        mW = maxW;
    if (mH == 0)
        mH = maxH;
    mActive = true;
}

void TGameSpace::Deactivate()
{
    for (const auto& object : mObjects)
        object->UnloadResources();
    mVideoBudget->Forget();
    mActive = false;
}

void TGameSpace::LoadResources(int arg)
{
    // The ticks are unsigned 32-bit, so the difference stays right when the counter wraps: a start
    // of 4294967290 and an end of 10 give 16.
    const Uint32 start = SDL_GetTicks();
    Activate(arg);
    LoadSoundList();
    const Uint32 end = SDL_GetTicks();
    TLog::Instance()->Printf("loadresource %s time  = %d", name.c_str(), static_cast<int>(end - start));
    // The hook for derived classes runs last, with images and sounds loaded, and its own time is
    // not part of the logged figure.
    AfterLoadResources(arg);
}

void TGameSpace::UnloadResources()
{
    const Uint32 start = SDL_GetTicks();
    Deactivate();
    // Running sounds are stopped before their list is unloaded, so that none is still playing from
    // data that is about to go.
    StopRunSounds();
    UnloadSoundList();
    const Uint32 end = SDL_GetTicks();
    TLog::Instance()->Printf("unloadresource %s time  = %d", name.c_str(), static_cast<int>(end - start));
}

// Returns the space to its unloaded state. With deleteContent false the objects and effectors
// stay. mShowCounter is kept in both cases, so a space that was shown before does not run its
// first-show steps again.
void TGameSpace::Reset(bool deleteContent)
{
    mLoaded = false;
    mActive = false;
    mPlayTime = 0.0f;
    mClosed = false;
    mMark = false;
    // These are addresses inside the objects, so they are dropped before the objects can be
    // deleted.
    mPendingEffectorNames.clear();
    if (deleteContent) {
        // Objects point at effectors; unbind before either goes.
        for (const auto& object : mObjects)
            object->BindEffector(nullptr);
        mEffectors.clear();
        // The pressed object is one of those deleted on the next line, so the pointer is cleared
        // first.
        mPressedObject = nullptr;
        mObjects.clear();
        mLoadedObjectCount = 0;
    }
    mTimedDrawList.Clear();
}

// ---- Show and hide -------------------------------------------------------------

void TGameSpace::OnFirstShow()
{
    // Show calls this only while mShowCounter is 0. The objects are told first, so they have
    // handled their first entry when the listener hears of it.
    for (const auto& object : mObjects)
        object->OnFirstEnter();
    if (mSceneListener)
        mSceneListener->OnSpaceFirstShown(this);
}

void TGameSpace::PassObjectLists()
{
    // Show calls this before it raises the counter, so the lists go out on the first show alone.
    // The call from CloseMinigame passes this test only for a space that was never shown.
    if (mShowCounter != 0 || !mSceneListener)
        return;
    // The order is remove, change, add, so added objects come after the other two steps.
    if (!mRemoveObjShow.empty())
        mSceneListener->RemoveObjects(mRemoveObjShow);
    if (!mChangeObjShow.empty())
        mSceneListener->ChangeObjects(mChangeObjShow);
    if (!mAddObjShow.empty())
        mSceneListener->AddObjects(mAddObjShow);
}

// Picks the entry at index from each of the six lists and sends it on through the space's own
// virtual methods, in the fixed order unlock, lock, show, hide, activate, deactivate. The
// parameters follow the same order.
void TGameSpace::PassShowLists(int index, const TReactionList& unlock, const TReactionList& lock,
                               const TReactionList& visible, const TReactionList& hide,
                               const TReactionList& activate, const TReactionList& deactivate)
{
    auto at = [index](const TReactionList& list) -> const std::vector<TReactionTarget>* {
        // A list may be shorter than the number of shows: with two entries, the third show has
        // index 2 and gets nothing from it. A negative index gets nothing either.
        return index >= 0 && index < static_cast<int>(list.size()) ? &list[static_cast<size_t>(index)] : nullptr;
    };
    if (auto* s = at(unlock)) UnlockObjects(*s);
    if (auto* s = at(lock)) LockObjects(*s);
    if (auto* s = at(visible)) ShowObjects(*s);
    if (auto* s = at(hide)) HideObjects(*s);
    if (auto* s = at(activate)) ActivateObjects(*s);
    if (auto* s = at(deactivate)) DeactivateObjects(*s);
}

void TGameSpace::Show()
{
    // Tested before the counter is raised below, which is what makes this the first show.
    if (mShowCounter == 0) {
        OnFirstShow();
        PassObjectLists();
    }
    for (const auto& object : mObjects)
        object->OnShow();
    // The index is the number of earlier shows: 0 on the first, 2 on the third. With mFreeze set,
    // each show repeats entry 0.
    const int index = mFreeze ? 0 : mShowCounter;
    ++mShowCounter;
    PassShowLists(index, mUnlockShow, mLockShow, mVisibleShow, mHideShow, mActivateShow, mDeactivateShow);
    ApplyStateEntries(index, mStatesShow);
    ApplyFlagEntries(index, mFlagsShow);
    PlaySound(mShowSound);
    PlayRunSounds();
    TLog::Instance()->Printf("Show Room %s", mName.c_str());
    // The listener is told last, when the lists, states, flags and sounds of this show have gone
    // out.
    if (mSceneListener)
        mSceneListener->OnSpaceShown(this);
}

int TGameSpace::Hide()
{
    // Effects still in their slots are dropped at once and do not finish.
    for (auto& effect : mEffects)
        effect.reset();
    PlaySound(mHideSound);
    for (const auto& object : mObjects)
        object->OnHide();
    // Show has already raised the counter, so one is taken off to get the index of the show that
    // is ending: after the third show the counter is 3 and the index 2. A hide before any show
    // gives -1, which every list ignores, unless mFreezeHide selects entry 0.
    const int index = mFreezeHide ? 0 : mShowCounter - 1;
    PassShowLists(index, mUnlockHide, mLockHide, mVisibleHide, mHideHide, mActivateHide, mDeactivateHide);
    ApplyStateEntries(index, mStatesHide);
    ApplyFlagEntries(index, mFlagsHide);
    StopRunSounds();
    // The result is whatever the listener answers, or 0 without one.
    return mSceneListener ? mSceneListener->OnSpaceHidden(this) : 0;
}

void TGameSpace::ApplyStateEntries(int index, const TStateList& lists)
{
    if (index < 0 || index >= static_cast<int>(lists.size()))
        return;
    // States live in the player's profile, so they are dropped when there is no current one.
    TBaseUserInfo* profile = CurrentUserInfo();
    if (!profile)
        return;
    for (const TStateEntry& entry : lists[static_cast<size_t>(index)])
        profile->AddPair(entry.key, entry.value);
}

void TGameSpace::ApplyFlagEntries(int index, const TFlagList& lists)
{
    if (index < 0 || index >= static_cast<int>(lists.size()))
        return;
    // A flag is not stored here. It is posted as a command, with its number in the place of the
    // delay.
    for (const TFlagEntry& entry : lists[static_cast<size_t>(index)])
        PostSpaceCommand(entry.name, entry.number, entry.text);
}

// Marks the space closed and announces it three ways: a posted command, a pair in the user's
// profile and a call to the listener. It neither hides the space nor frees anything.
void TGameSpace::CloseMinigame()
{
    mClosed = true;
    PostSpaceCommand("closeminigame", 150, std::string());
    AddCurrentUserPair("GSD", mName);
    if (mSceneListener)
        mSceneListener->OnMinigameClosed(this);
    PassObjectLists();
}

bool TGameSpace::ShowHint()
{
    // The base class only notes the request and answers false; showing a hint is left to derived
    // classes.
    mHintAsked = true;
    return false;
}

// ---- Commands --------------------------------------------------------------------

void TGameSpace::PostSpaceCommand(const std::string& command, int delay, const std::string& text)
{
    PostGameSpaceCommand(GameSpaceCommand(command, delay, text));
}

// ---- Frame ---------------------------------------------------------------------------

bool TGameSpace::Update(float dt)
{
    // The tweens advance first so that the offsets already hold this frame's position when the
    // objects update.
    mPositionTweenX.Update(dt);
    mPositionTweenY.Update(dt);
    offsetX = mPositionTweenX.current;
    offsetY = mPositionTweenY.current;
    mThirdTween.Update(dt);
    if (mAttachedEffector)
        mAttachedEffector->Update(dt);
    // Clearing mUpdateObjects pauses the objects alone; the tweens, effect slots and timed list
    // keep running.
    if (mUpdateObjects) {
        for (const auto& object : mObjects)
            object->Update(dt);
    }
    UpdateEffects(dt);
    mTimedDrawList.Update(dt);
    return false;
}

void TGameSpace::UpdateEffects(float dt)
{
    for (auto& effect : mEffects) {
        if (!effect)
            continue;
        effect->Update(dt);
        // Checked right after the update, so a finished effect is freed in the same frame and its
        // slot is free for another.
        if (effect->IsFinished())
            effect.reset();
    }
}

void TGameSpace::DrawLayerPass(int n)
{
    // The clip needs a named variable: it applies until the function returns, and so covers the
    // whole loop.
    ScopedClipRect clip(IntRect{mClipRect[0], mClipRect[1], mClipRect[2], mClipRect[3]});
    // Drawn in list order, so later objects cover earlier ones. The mouse methods walk the list in
    // reverse to match; change both together.
    for (const auto& object : mObjects) {
        if (object->mDrawPass == n)
            object->Draw(1.0f);
    }
}

void TGameSpace::DrawLayer0()
{
    DrawLayerPass(0);
    // Drawn after the pass has returned, so the space's clip rectangle no longer applies to the
    // timed list, which lies over the objects of pass 0.
    mTimedDrawList.Draw();
}

void TGameSpace::DrawLayer1()
{
    DrawLayerPass(1);
}

void TGameSpace::DrawLayer2()
{
    DrawLayerPass(2);
}

void TGameSpace::DrawTopEffect()
{
    // Only the last of the three slots is drawn here, although UpdateEffects advances all of them.
    if (mEffects[2])
        mEffects[2]->Draw(1.0f);
}

// ---- Mouse ---------------------------------------------------------------------------

namespace {

// An object that accepts tools is judged by its tool counters alone, any other by its click
// counters. The test is against the maximum less one: with a maximum of 3, a counter of 1 still
// passes and a counter of 2 does not.
bool HasPressesLeft(const TObject& object)
{
    if (!object.mAcceptedTools.empty())
        return object.mToolClickCounter < object.mMaxToolClicks - 1;
    return object.mClickCounter < object.mMaxClicks - 1;
}

} // namespace

bool TGameSpace::RouteMouseDown(const TMouseRecord& mouse)
{
    // Cleared before the search, so a press that nobody takes does not leave the previous object
    // marked as pressed.
    mPressedObject = nullptr;
    mHeldTool = mouse.tool;
    for (auto it = mObjects.rbegin(); it != mObjects.rend(); ++it) {
        TObject& object = **it;
        // An object with no presses left is skipped, which lets the press reach the objects
        // beneath it.
        if (!HasPressesLeft(object))
            continue;
        if (object.OnMouseDown(mouse)) {
            mPressedObject = &object;
            return true;
        }
    }
    return false;
}

bool TGameSpace::OnMouseDown(const TMouseRecord& mouse)
{
    return RouteMouseDown(mouse);
}

bool TGameSpace::OnMouseMove(const TMouseRecord& mouse)
{
    mHeldTool = mouse.tool;
    bool claimed = false;
    bool any = false;
    // The call stands to the left of the "or" so that every object hears of the move. The other
    // way round, evaluation would stop calling objects after the first one that returned true.
    for (auto it = mObjects.rbegin(); it != mObjects.rend(); ++it)
        any = (*it)->OnMouseMove(mouse, claimed) || any;
    return any;
}

bool TGameSpace::OnMouseUp(const TMouseRecord& mouse)
{
    // The release is offered to all objects, top-most first, until one takes it; it is not tied to
    // mPressedObject.
    for (auto it = mObjects.rbegin(); it != mObjects.rend(); ++it)
        if ((*it)->OnMouseUp(mouse))
            return true;
    return false;
}

TObject* TGameSpace::ObjectAt(int px, int py)
{
    // A held tool answers for the point where it was used, once that is known.
    if (mHeldTool && mHeldTool->mUsePointSet) {
        // Overrides the caller's point, so while such a tool is held the answer does not follow
        // the px and py passed in.
        px = mHeldTool->mUsePoint.x;
        py = mHeldTool->mUsePoint.y;
    }
    for (auto it = mObjects.rbegin(); it != mObjects.rend(); ++it) {
        TObject& object = **it;
        if (object.HitTestTree(px, py, true)) {
            // The hit test covers the whole tree, and mHitChild names the child that was struck.
            // It is preferred over its top-level object unless that object asks for its children
            // to be ignored.
            if (object.mHitChild && !object.mIgnoreSubObjects)
                return object.mHitChild;
            return &object;
        }
    }
    return nullptr;
}

TObject* TGameSpace::GetHoveredObject()
{
    // Reads the hover flags of top-level objects without testing any point, so the answer is as
    // fresh as the last update of those flags.
    for (auto it = mObjects.rbegin(); it != mObjects.rend(); ++it)
        if ((*it)->mHovered)
            return it->get();
    return nullptr;
}

// Returns false for no object, an invisible one or a locked one. True with an empty out is also
// possible and means an object without a special cursor.
bool TGameSpace::GetCursorName(int px, int py, std::string& out)
{
    out.clear();
    TObject* object = ObjectAt(px, py);
    if (!object || !object->IsVisible() || object->IsLocked())
        return false;
    // Running out of clicks switches off only the "active" and "tool" cursors. An object with tool
    // uses and a mRoomXo link shows "active" at first and "glass" once its clicks are used up.
    const bool pressesLeft = !object->AllClicksUsed();
    if (!object->mCursorName.empty())
        out = object->mCursorName;
    else if (pressesLeft && !object->mToolUses.empty())
        out = "active";
    else if (pressesLeft && !object->mAcceptedTools.empty())
        out = "tool";
    else if (!object->mRoomXo.empty() || !object->mPocket.empty() || !object->mMinigame.empty() ||
             !object->mDialog.empty())
        out = "glass";
    return true;
}

// ---- Look-ups ------------------------------------------------------------------------

TObject* TGameSpace::FindObjectForToolName(const std::string& toolName)
{
    // Each object searches its own subtree, and the first match in list order wins.
    for (const auto& object : mObjects)
        if (TObject* found = object->FindObjectForToolName(toolName))
            return found;
    return nullptr;
}

TEffector* TGameSpace::GetEffector(int index) const
{
    if (index < 0 || index >= static_cast<int>(mEffectors.size()))
        return nullptr;
    return mEffectors[static_cast<size_t>(index)].get();
}

TObject* TGameSpace::FindObjectById(const std::string& id)
{
    // An object and its children are searched before the next top-level object, so with duplicate
    // ids the earliest in that order is returned.
    for (const auto& object : mObjects) {
        if (object->name == id)
            return object.get();
        if (TObject* found = object->FindChild(id))
            return found;
    }
    return nullptr;
}

bool TGameSpace::ContainsPoint(int px, int py) const
{
    // The right and bottom edges are outside: with mX 10 and mW 5, the columns 10 to 14 count and
    // 15 does not. A space with zero width or height contains no point.
    return mX <= px && px < mX + mW && mY <= py && py < mY + mH;
}

void TGameSpace::BroadcastA(int arg)
{
    for (const auto& object : mObjects)
        object->BroadcastA(arg);
}

void TGameSpace::BroadcastB(int arg)
{
    for (const auto& object : mObjects)
        object->BroadcastB(arg);
}

// Builds the dotted path from the outermost parent inwards, such as "map.house.cellar", and caches
// it. A name or parent changed after the first call no longer shows in the result.
std::string TGameSpace::GetPathName()
{
    if (mPathName.empty()) {
        std::string path = name;
        int guard = 0;
        // The guard allows at most 32 parents, which also ends the walk if the parent links form a
        // loop.
        for (TGameSpace* p = mParentSpace; p && guard < kMaxObjectDepth; p = p->mParentSpace, ++guard)
            path = p->mName + "." + path;
        mPathName = path;
    }
    return mPathName;
}

std::string TGameSpace::GetOutermostName() const
{
    std::string result = name;
    int guard = 0;
    // Keeps the last name found that is not empty, so an unnamed outer space is passed over:
    // "cellar" inside "house" inside an unnamed space gives "house". Without parents the answer is
    // the space's own name.
    for (const TGameSpace* p = mParentSpace; p && guard < kMaxObjectDepth; p = p->mParentSpace, ++guard)
        if (!p->name.empty())
            result = p->name;
    return result;
}

void TGameSpace::ClearObjects(bool deleteObjects)
{
    // The content is freed in either case; deleteObjects decides whether the emptied objects go as
    // well. Effectors are not touched.
    for (const auto& object : mObjects)
        object->FreeContent();
    if (deleteObjects) {
        mPressedObject = nullptr;
        mObjects.clear();
        mLoadedObjectCount = 0;
    }
}

void TGameSpace::SetObjectsListener(TObjectListener* listener)
{
    for (const auto& object : mObjects)
        object->SetListener(listener);
}

void TGameSpace::CollectHintTargets(std::vector<TObject*>& list)
{
    for (const auto& object : mObjects)
        object->CollectHintTargets(list);
}

// Fills out with one entry per target, in the same order, and null where nothing takes the tool,
// so callers can pair the two lists by index. The result says only that there were targets, not
// that a receiver was found.
bool TGameSpace::FindToolTargets(const std::vector<TObject*>& targets, std::vector<TObject*>& out)
{
    out.clear();
    for (TObject* target : targets) {
        TObject* receiver = nullptr;
        // Only the first tool use of a target counts. A null target, one without tool uses or an
        // unknown tool name leaves the receiver null.
        TTool* tool = target && !target->mToolUses.empty() ? FindToolByName(target->mToolUses.front().tool) : nullptr;
        if (tool) {
            // Top-level objects that take the tool themselves are preferred over any child, even a
            // child of an earlier object.
            for (const auto& object : mObjects) {
                if (object->HasTools() && object->AcceptsTool(tool)) {
                    receiver = object.get();
                    break;
                }
            }
            // Else the first object with a child that takes it.
            for (size_t i = 0; !receiver && i < mObjects.size(); ++i)
                receiver = mObjects[i]->FindChildForTool(tool);
        }
        out.push_back(receiver);
    }
    return !targets.empty();
}

TObject* TGameSpace::FindObjectOwning(const TObject* object)
{
    // Each top-level object searches its own tree for the parent, and the first answer ends the
    // search.
    for (const auto& top : mObjects)
        if (TObject* found = top->FindParentOf(object))
            return found;
    return nullptr;
}

// ---- Object reports ------------------------------------------------------------------

bool TGameSpace::OnToolUseDone(const std::vector<TToolUse>& result, TObject* object, float delay)
{
    // Object reports go straight to the scene listener, and without one they are dropped. The
    // result is false either way.
    if (mSceneListener)
        mSceneListener->OnToolUseDone(result, object, delay);
    return false;
}

void TGameSpace::UnlockObjects(const std::vector<TReactionTarget>& list)
{
    // This and the five methods after it serve two callers, the objects that report and
    // PassShowLists, so an override in a derived class changes both.
    if (mSceneListener)
        mSceneListener->UnlockObjects(list);
}

void TGameSpace::LockObjects(const std::vector<TReactionTarget>& list)
{
    if (mSceneListener)
        mSceneListener->LockObjects(list);
}

void TGameSpace::ActivateObjects(const std::vector<TReactionTarget>& list)
{
    if (mSceneListener)
        mSceneListener->ActivateObjects(list);
}

void TGameSpace::DeactivateObjects(const std::vector<TReactionTarget>& list)
{
    if (mSceneListener)
        mSceneListener->DeactivateObjects(list);
}

void TGameSpace::ShowObjects(const std::vector<TReactionTarget>& list)
{
    if (mSceneListener)
        mSceneListener->ShowObjects(list);
}

void TGameSpace::HideObjects(const std::vector<TReactionTarget>& list)
{
    if (mSceneListener)
        mSceneListener->HideObjects(list);
}

void TGameSpace::ApplyEffList(const std::vector<TReactionTarget>& list, TObject* object)
{
    if (mSceneListener)
        mSceneListener->OnEffList(list, object);
}

void TGameSpace::ApplyEffsList(const std::vector<TReactionTarget>& list, TObject* object)
{
    if (mSceneListener)
        mSceneListener->OnEffsList(list, object);
}

void TGameSpace::AddTasks(const std::vector<std::string>& list, TObject* object)
{
    (void)object;
    // The listener's task calls take only the list, so which object asked is lost here.
    if (mSceneListener)
        mSceneListener->OnAddTasks(list);
}

void TGameSpace::RemoveTasks(const std::vector<std::string>& list, TObject* object)
{
    (void)object;
    if (mSceneListener)
        mSceneListener->OnRemoveTasks(list);
}

void TGameSpace::AddObjects(const TNameList& list, bool b)
{
    (void)b;
    // The flag is ignored and the list goes out as it is, with no check for an empty one as
    // PassObjectLists has.
    if (mSceneListener)
        mSceneListener->AddObjects(list);
}

void TGameSpace::RemoveObjects(const TNameList& list, bool b)
{
    (void)b;
    if (mSceneListener)
        mSceneListener->RemoveObjects(list);
}

void TGameSpace::ChangeObjects(const TNameList& list, bool b)
{
    (void)b;
    if (mSceneListener)
        mSceneListener->ChangeObjects(list);
}
