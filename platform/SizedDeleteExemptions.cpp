#include "platform/SizedDeleteExemptions.h"

#include <atomic>
#include <cstdint>

#include <link.h>

namespace toliva {
namespace {

// A few code ranges; the table only grows. Their bounds are stored before
// the count that publishes them.
constexpr int kMaxRanges = 4;
std::atomic<uintptr_t> g_begin[kMaxRanges];
std::atomic<uintptr_t> g_end[kMaxRanges];
std::atomic<int> g_count{0};

struct Search {
    uintptr_t address = 0;
    uintptr_t begin = 0, end = 0;
};

// The loaded object one of whose segments holds the address: the span of
// its code segments.
int findLibrary(dl_phdr_info* info, size_t, void* data) {
    auto* search = static_cast<Search*>(data);
    bool holds = false;
    for (int i = 0; i < info->dlpi_phnum && !holds; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        const uintptr_t start = info->dlpi_addr + segment.p_vaddr;
        holds = segment.p_type == PT_LOAD && search->address >= start && search->address < start + segment.p_memsz;
    }
    if (!holds) return 0;
    uintptr_t begin = UINTPTR_MAX, end = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_X)) continue;
        const uintptr_t start = info->dlpi_addr + segment.p_vaddr;
        if (start < begin) begin = start;
        if (start + segment.p_memsz > end) end = start + segment.p_memsz;
    }
    if (begin >= end) return 0;
    search->begin = begin;
    search->end = end;
    return 1;
}

}  // namespace

bool ExemptSizedDeletesOfLibraryAt(const void* code) {
    if (!code) return false;
    Search search;
    search.address = reinterpret_cast<uintptr_t>(code);
    if (!dl_iterate_phdr(findLibrary, &search)) return false;
    const int count = g_count.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i)
        if (g_begin[i].load(std::memory_order_relaxed) == search.begin) return true;
    // Pointed at from the window thread only; a full table keeps its ranges.
    if (count >= kMaxRanges) return true;
    g_begin[count].store(search.begin, std::memory_order_relaxed);
    g_end[count].store(search.end, std::memory_order_relaxed);
    g_count.store(count + 1, std::memory_order_release);
    return true;
}

bool IsSizedDeleteExempt(const void* code) noexcept {
    const auto address = reinterpret_cast<uintptr_t>(code);
    const int count = g_count.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i)
        if (address >= g_begin[i].load(std::memory_order_relaxed) &&
            address < g_end[i].load(std::memory_order_relaxed))
            return true;
    return false;
}

}  // namespace toliva
