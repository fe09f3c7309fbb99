#pragma once
// Frees what SDL keeps per thread (its error text) when a worker thread that
// SDL did not start leaves the scope; SDL frees it only for its own threads.
#include <SDL_thread.h>

class SdlWorkerScope
{
public:
    SdlWorkerScope() = default;
    ~SdlWorkerScope() { SDL_TLSCleanup(); }
    SdlWorkerScope(const SdlWorkerScope&) = delete;
    SdlWorkerScope& operator=(const SdlWorkerScope&) = delete;
};
