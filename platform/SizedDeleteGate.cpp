// The sized delete of the programs of the sanitizer build: a delete called
// from the code of an outside library pointed at with
// ExemptSizedDeletesOfLibraryAt goes on without its size (the browser engine
// frees one of its objects with a smaller size than it allocated, see
// SizedDeleteExemptions.h); every other delete goes on to the sanitizer's
// own sized delete, which compares the sizes. Linked into the program itself
// (not into a library), so that the loader finds it before the sanitizer's
// for every library, also those loaded later. In other builds it compiles to
// nothing.
#include "platform/SizedDeleteExemptions.h"

#include <cstddef>
#include <new>

#include <dlfcn.h>

#if defined(__SANITIZE_ADDRESS__)
#define TOLIVA_SIZED_DELETE_GATE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOLIVA_SIZED_DELETE_GATE 1
#endif
#endif

#ifdef TOLIVA_SIZED_DELETE_GATE

namespace {

using Delete = void (*)(void*) noexcept;
using SizedDelete = void (*)(void*, std::size_t) noexcept;

// The deletes these stand before: the sanitizer's.
Delete nextDelete() noexcept {
    static const Delete next = reinterpret_cast<Delete>(dlsym(RTLD_NEXT, "_ZdlPv"));
    return next;
}
SizedDelete nextSizedDelete() noexcept {
    static const SizedDelete next = reinterpret_cast<SizedDelete>(dlsym(RTLD_NEXT, "_ZdlPvm"));
    return next;
}

}  // namespace

// The plain delete goes on as it came (a program that replaces the sized
// delete replaces the plain one too).
void operator delete(void* pointer) noexcept { nextDelete()(pointer); }

void operator delete(void* pointer, std::size_t size) noexcept {
    if (toliva::IsSizedDeleteExempt(__builtin_return_address(0))) nextDelete()(pointer);
    else nextSizedDelete()(pointer, size);
}

#endif
