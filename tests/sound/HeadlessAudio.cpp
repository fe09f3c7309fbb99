// The sound tests use OpenAL Soft's null output unless the caller chose
// another; this runs before any test touches OpenAL.
#include <cstdlib>

namespace {
const bool kNullOutput = [] {
    setenv("ALSOFT_DRIVERS", "null", 0);
    return true;
}();
} // namespace
