/*
 * Looks the back end up anew on every call, so a replacement takes effect at once.
 */
#include "sound/SoundBackend.h"

#include "sound/OpenALDevice.h"

namespace {
TSoundBackend* gBackend = nullptr;
} // namespace

TSoundBackend* SoundBackend()
{
    return gBackend ? gBackend : TAlSoundDevice::Instance();
}

void SetSoundBackend(TSoundBackend* backend)
{
    gBackend = backend;
}
