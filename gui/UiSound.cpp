/*
 * Sends each GUI sound id to the installed sink, or to the sound manager while no sink is set.
 */
#include "gui/UiSound.h"

#include "sound/SoundManager.h"

#include <utility>

namespace {
UiSoundSink& Sink()
{
    static UiSoundSink sink;
    return sink;
}
} // namespace

void PlayUiSound(const std::string& id)
{
    if (id.empty())
        return;
    if (Sink())
        Sink()(id);
    else
        PlayGameSoundIfSet(id);
}

void SetUiSoundSink(UiSoundSink sink)
{
    Sink() = std::move(sink);
}
