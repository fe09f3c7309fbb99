#pragma once
// Plays the GUI's sounds (button clicks, fly windows) by sound id through the
// sound manager. An empty id plays nothing.
#include <functional>
#include <string>

void PlayUiSound(const std::string& id);

// Replaces where the GUI's sounds go (tests record them); an empty function
// goes back to the sound manager.
using UiSoundSink = std::function<void(const std::string& id)>;
void SetUiSoundSink(UiSoundSink sink);
