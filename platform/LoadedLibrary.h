// A shared library loaded by its first use (dlopen) rather than linked: the
// program starts without mapping and relocating it and what it brings.
#pragma once

#include <dlfcn.h>

namespace toliva {

// The library of that file name, opened with its symbols kept to itself;
// null when it cannot be loaded.
inline void* OpenLibraryOnUse(const char* soname) { return dlopen(soname, RTLD_NOW | RTLD_LOCAL); }

// Looks name up in the library into function; false when the library lacks it.
template <typename F>
bool ResolveFunction(void* library, const char* name, F& function) {
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
}

}  // namespace toliva
