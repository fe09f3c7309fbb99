#include "engine/images/ImageStream.h"

#include "engine/work/WorkStop.h"

#include <SDL.h>

#include <algorithm>

namespace {

SDL_RWops* InnerStream(SDL_RWops* outer)
{
    return static_cast<SDL_RWops*>(outer->hidden.unknown.data1);
}

Sint64 SDLCALL ImageStreamSize(SDL_RWops* outer)
{
    return SDL_RWsize(InnerStream(outer));
}

Sint64 SDLCALL ImageStreamSeek(SDL_RWops* outer, Sint64 offset, int whence)
{
    return SDL_RWseek(InnerStream(outer), offset, whence);
}

size_t SDLCALL ImageStreamRead(SDL_RWops* outer, void* ptr, size_t size, size_t count)
{
    const size_t wanted = size * count;
    if (count != 0 && wanted / count != size)
        return 0; // more than memory holds
    if (WorkStopRequested()) {
        SDL_memset(ptr, 0, wanted);
        SDL_SetError("stopped");
        return 0;
    }
    SDL_RWops* inner = InnerStream(outer);
    const Sint64 before = SDL_RWtell(inner);
    const size_t read = SDL_RWread(inner, ptr, size, count);
    // The memory stream copies the bytes of a last, partial object too, and
    // moves on past them: they are kept, and only the rest is cleared.
    const Sint64 after = SDL_RWtell(inner);
    size_t filled = read * size;
    if (before >= 0 && after >= before)
        filled = std::min(wanted, std::max(filled, static_cast<size_t>(after - before)));
    if (filled < wanted)
        SDL_memset(static_cast<char*>(ptr) + filled, 0, wanted - filled);
    return read;
}

size_t SDLCALL ImageStreamWrite(SDL_RWops*, const void*, size_t, size_t)
{
    return 0;
}

int SDLCALL ImageStreamClose(SDL_RWops* outer)
{
    const int result = SDL_RWclose(InnerStream(outer));
    SDL_FreeRW(outer);
    return result;
}

} // namespace

SDL_RWops* ImageStream(const std::string& bytes)
{
    SDL_RWops* inner = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!inner)
        return nullptr;
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) {
        SDL_RWclose(inner);
        return nullptr;
    }
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = inner;
    rw->size = ImageStreamSize;
    rw->seek = ImageStreamSeek;
    rw->read = ImageStreamRead;
    rw->write = ImageStreamWrite;
    rw->close = ImageStreamClose;
    return rw;
}
