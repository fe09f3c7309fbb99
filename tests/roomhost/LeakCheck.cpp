#include "LeakCheck.h"

#if defined(__SANITIZE_ADDRESS__)
#define RZ_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RZ_LEAK_CHECK 1
#endif
#endif

#ifdef RZ_LEAK_CHECK

#include <dlfcn.h>
#include <link.h>

// Read by the sanitizer at start-up; LSAN_OPTIONS given to the program
// still win.
extern "C" const char* __lsan_default_options()
{
    return "use_tls=0:print_suppressions=0:suppressions=" RZ_LSAN_SUPPRESSIONS;
}

namespace {

int KeepLoaded(dl_phdr_info* info, size_t, void*)
{
    // Already loaded: this only marks it never to be unloaded.
    if (info->dlpi_name && info->dlpi_name[0] != '\0')
        dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}

} // namespace

void KeepLibrariesLoadedForLeakCheck()
{
    dl_iterate_phdr(KeepLoaded, nullptr);
}

#else

void KeepLibrariesLoadedForLeakCheck() {}

#endif
