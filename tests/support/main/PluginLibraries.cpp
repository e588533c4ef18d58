#include "support/main/PluginLibraries.h"

#if defined(__SANITIZE_ADDRESS__)
#define OLBRIX_KEEP_LIBRARIES_MAPPED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OLBRIX_KEEP_LIBRARIES_MAPPED 1
#endif
#endif

#if OLBRIX_KEEP_LIBRARIES_MAPPED
// Takes the place of the C library's for every caller in the program (lilv, Qt).
extern "C" int dlclose(void* /*handle*/)
{
    return 0;
}
#endif

namespace olbrix::test {

void keepPluginLibrariesMapped() { }

} // namespace olbrix::test
