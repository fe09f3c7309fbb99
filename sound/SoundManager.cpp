/*
 * Routes play, stop and volume requests to named sound and music lists, and advances them once per
 * frame through Update. The first Instance call creates the device and then the manager, whose
 * constructor starts the audio thread. If no thread starts, mThread stays null and Update runs the
 * refill pass itself. Shutdown goes the other way: the thread is joined, the lists are freed, and
 * the device goes last. The volume levels are kept here too, so that lists added later start with
 * them.
 */
#include "sound/SoundManager.h"

#include "engine/files/Log.h"
#include "engine/files/Xml.h"
#include "engine/work/ThreadStart.h"
#include "sound/OpenALDevice.h"

#include <algorithm>

namespace {
TSoundManager* gManager = nullptr;

float Clamp01(float level)
{
    return level >= 0.0f ? std::min(level, 1.0f) : 0.0f; // NaN lands on 0
}
} // namespace

TSoundManager* TSoundManager::Instance()
{
    if (!gManager) {
        TAlSoundDevice::Instance();
        gManager = new TSoundManager();
    }
    return gManager;
}

void TSoundManager::OpenDeviceInBackground()
{
    // Instance creates the device before the manager, so with a manager there is nothing left to
    // open ahead.
    if (!gManager)
        TAlSoundDevice::OpenInBackground();
}

bool TSoundManager::HasInstance()
{
    return gManager != nullptr;
}

void TSoundManager::DestroyInstance()
{
    // The sounds free their streams through the back end as the lists go, so the device has to
    // outlive the manager.
    delete gManager;
    gManager = nullptr;
    TAlSoundDevice::DestroyInstance();
}

TSoundManager::TSoundManager()
{
    static const char* const kWithout = "the sounds are refilled between frames";
    if (ThreadRefusedForTests()) {
        TellThreadRefused("refilling the sounds", kWithout, "refused for a test");
        return;
    }
    mThread = SDL_CreateThread(AudioThreadMain, "audio", nullptr);
    if (!mThread)
        TellThreadRefused("refilling the sounds", kWithout, SDL_GetError());
    else
        TAlSoundDevice::Instance()->HandWorkToAudioThread(true);
}

TSoundManager::~TSoundManager()
{
    // HasInstance comes first because Instance could create a device just to shut it down. The
    // request has to precede the wait, which lasts until the thread function returns.
    if (TAlSoundDevice::HasInstance())
        TAlSoundDevice::Instance()->RequestQuit();
    if (mThread)
        SDL_WaitThread(mThread, nullptr);
    mThread = nullptr;
    if (TAlSoundDevice::HasInstance())
        TAlSoundDevice::Instance()->HandWorkToAudioThread(false);
    mMusicLists.clear();
    mSoundLists.clear();
}

void TSoundManager::ReadSoundFile(const std::string& fileName)
{
    const TiXmlElement* root = LoadXmlFileShared(fileName);
    if (!root)
        return;
    // The lists copy what they need from the elements while loading, so the document can be freed
    // right after the four are built.
    AddMusicList("music", root, "music");
    AddMusicList("music1", root, "music1");
    AddSoundList("sound", root, "sound", true, 0);
    AddSoundList("voice", root, "voice", true, 1);
    FreeSharedXmlDocument();
}

void TSoundManager::AddSoundList(const std::string& name, const TiXmlElement* element,
                                 const std::string& childName, bool loadNow, int channel)
{
    if (name.empty())
        return;
    SharedPtr<TSoundPlayList> list(new TSoundPlayList(element, childName, loadNow, channel));
    // A list of the same name is replaced; callers that hold a handle to the old one keep it
    // alive.
    mSoundLists[name] = list;
    list->SetVolume(Clamp01(channel == 0 ? mSoundVolume : mVoiceVolume));
}

void TSoundManager::AddMusicList(const std::string& name, const TiXmlElement* element,
                                 const std::string& childName)
{
    if (name.empty())
        return;
    SharedPtr<TMusicPlayList> list(new TMusicPlayList(element, childName));
    mMusicLists[name] = list;
    list->SetVolume(Clamp01(mMusicVolume));
}

SharedPtr<TSoundPlayList> TSoundManager::FindSoundList(const std::string& name) const
{
    auto it = mSoundLists.find(name);
    return it == mSoundLists.end() ? SharedPtr<TSoundPlayList>() : it->second;
}

SharedPtr<TMusicPlayList> TSoundManager::FindMusicList(const std::string& name) const
{
    auto it = mMusicLists.find(name);
    return it == mMusicLists.end() ? SharedPtr<TMusicPlayList>() : it->second;
}

void TSoundManager::PlaySound(const std::string& id)
{
    if (id.empty())
        return;
    // The map is sorted by name, so "sound" is asked before "voice", and the first loaded list
    // that knows the id ends the search, even if that sound has no stream to play.
    for (auto& entry : mSoundLists) {
        if (entry.second->IsLoaded() && entry.second->Play(id))
            return;
    }
}

void TSoundManager::PlayMusic(const std::string& id)
{
    for (auto& entry : mMusicLists) {
        if (entry.second->IsLoaded() && entry.second->SwitchTo(id))
            return;
    }
}

void TSoundManager::PlayMusicList(const std::string& name, bool random)
{
    SharedPtr<TMusicPlayList> list = FindMusicList(name);
    if (list && list->IsLoaded())
        list->PlayList(random);
}

void TSoundManager::StopSound(const std::string& id)
{
    for (auto& entry : mSoundLists) {
        if (SharedPtr<TAlSoundInfo> sound = entry.second->FindSound(id)) {
            sound->Stop();
            return;
        }
    }
}

void TSoundManager::StopMusic()
{
    for (auto& entry : mMusicLists)
        entry.second->Stop();
}

void TSoundManager::SetSoundVolume(int channel, float level)
{
    for (auto& entry : mSoundLists) {
        if (entry.second->Channel() == channel)
            entry.second->SetVolume(Clamp01(level));
    }
    // The level is kept as given and clamped only on its way to a list: 1.5 plays at 1.0, yet
    // SoundVolume returns 1.5. Every channel but 0 counts as voice here.
    if (channel != 0)
        mVoiceVolume = level;
    else
        mSoundVolume = level;
}

void TSoundManager::SetMusicVolume(float level)
{
    for (auto& entry : mMusicLists)
        entry.second->SetVolume(Clamp01(level));
    mMusicVolume = level;
}

bool TSoundManager::IsSoundPlaying(const std::string& id) const
{
    for (const auto& entry : mSoundLists) {
        if (entry.second->IsPlaying(id))
            return true;
    }
    return false;
}

bool TSoundManager::IsMusicPlaying(const std::string& id) const
{
    for (const auto& entry : mMusicLists) {
        if (entry.second->IsPlaying(id))
            return true;
    }
    return false;
}

bool TSoundManager::IsAnyMusicPlaying() const
{
    for (const auto& entry : mMusicLists) {
        if (entry.second->IsAnyPlaying())
            return true;
    }
    return false;
}

void TSoundManager::Update(float dt)
{
    // Without the audio thread its refill pass runs here, as often.
    if (!mThread && TAlSoundDevice::HasInstance()) {
        // With frames of 0.04 seconds the sum goes 0.04, 0.08, 0.12, and the third frame refills.
        mSinceRefill += dt;
        if (mSinceRefill >= kRefillSeconds) {
            mSinceRefill = 0.0f;
            TAlSoundDevice::Instance()->Update();
        }
    }
    for (auto& entry : mSoundLists)
        entry.second->Update(dt);
    for (auto& entry : mMusicLists)
        entry.second->Update(dt);
}

float TSoundManager::SecondsUntilDue() const
{
    float due = kNothingDue;
    for (const auto& entry : mSoundLists)
        due = std::min(due, entry.second->SecondsUntilDue());
    for (const auto& entry : mMusicLists)
        due = std::min(due, entry.second->SecondsUntilDue());
    // With 0.07 seconds gone since the last refill, the next is due in 0.03; the max keeps the
    // result from going below 0.
    if (!mThread && due < kNothingDue)
        due = std::min(due, std::max(kRefillSeconds - mSinceRefill, 0.0f));
    return due;
}

void TSoundManager::PauseAll(bool pause)
{
    for (auto& entry : mSoundLists)
        entry.second->Pause(pause);
    for (auto& entry : mMusicLists)
        entry.second->Pause(pause);
}

void PlayGameSound(const char* id)
{
    // A null id becomes an empty one, which PlaySound ignores.
    TSoundManager::Instance()->PlaySound(id ? id : "");
}

void PlayGameSoundIfSet(const std::string& id)
{
    if (!id.empty())
        TSoundManager::Instance()->PlaySound(id);
}
