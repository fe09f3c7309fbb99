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

#include <cstring>

// Read by the sanitizer at start-up; LSAN_OPTIONS given to the program
// still win.
extern "C" const char* __lsan_default_options()
{
    return "print_suppressions=0:suppressions=" RZ_LSAN_SUPPRESSIONS;
}

namespace {

int KeepDriver(dl_phdr_info* info, size_t, void*)
{
    // Mesa's drivers live in a "dri" folder; SDL unloads the one it used
    // when it closes the display.
    if (info->dlpi_name && std::strstr(info->dlpi_name, "/dri/"))
        dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}

} // namespace

void KeepGraphicsDriversForLeakCheck()
{
    dl_iterate_phdr(KeepDriver, nullptr);
}

#else

void KeepGraphicsDriversForLeakCheck() {}

#endif
