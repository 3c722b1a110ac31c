// Makes LeakSanitizer's report at exit usable for GL programs.  Mesa unloads
// its driver when the display closes, so allocations it still holds show up
// with an "unknown module" stack that no suppression can match; keeping the
// driver mapped lets the shared suppressions (dri, swrast) recognise them.
// XInput (libXi, used by freeglut for real pointer events) keeps a device
// list for the life of the display.
#include <dlfcn.h>

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libXi\n";
}

namespace {
__attribute__((constructor)) void keep_gl_driver_loaded()
{
    const char* drivers[] = {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                             "/usr/lib/x86_64-linux-gnu/dri/kms_swrast_dri.so"};
    for (const char* d : drivers)
        if (dlopen(d, RTLD_NOW | RTLD_NODELETE | RTLD_GLOBAL) != nullptr) break;
}
}  // namespace
