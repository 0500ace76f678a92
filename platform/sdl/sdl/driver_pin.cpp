#include "sdl/driver_pin.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#include <link.h>
#endif

namespace sdl {

void PinLoadedLibraries() {
#ifndef __EMSCRIPTEN__  // a page loads no shared libraries
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) -> int {
        if (info->dlpi_name && info->dlpi_name[0] != '\0') {
          // NOLOAD: only objects already mapped; NODELETE pins them. The handle is deliberately
          // not closed: a dlclose would only drop the reference this call added.
          dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        }
        return 0;
      },
      nullptr);
#endif
}

}  // namespace sdl
