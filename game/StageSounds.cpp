#include "game/Stages.h"

#include "sound/SoundManager.h"

void RegisterStageSoundList(const std::string& name, const TiXmlElement* element)
{
    // Reading a stage is the sound manager's first use at start-up: the
    // manager (and with it the sound device and the "audio" thread) comes
    // into being here even for a stage without a list, which registers
    // nothing.
    TSoundManager::Instance()->AddSoundList(name, element, "sound", false, 0);
}

void ReleaseStageSoundList(const std::string& name)
{
    // At shutdown the manager may be gone already; never create it here.
    if (name.empty() || !TSoundManager::HasInstance())
        return;
    if (SharedPtr<TSoundPlayList> list = TSoundManager::Instance()->FindSoundList(name))
        list->Stop();
}
