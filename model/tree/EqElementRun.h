// Elements made side by side in blocks, for reading a long chain at once.
//
// Reading a line of a million characters makes a million elements; made one
// by one, each asks the allocator, which searches for each the memory a line
// freed just before. A run makes the first elements of a read one by one and
// the rest in blocks of 64 KiB. An element of a block is freed as any
// other, by DeleteEqElement (which asks ReleaseRunElement first), whatever
// edits did with it since: moved into another chain or equation, cut out
// alone. A block goes with the last of its elements once its run has ended.
#pragma once

#include <cstddef>

namespace toliva {

class EqModel;
struct EqElement;
struct EqElementBlock;

class EqElementRun {
public:
    EqElementRun() = default;
    ~EqElementRun();
    EqElementRun(const EqElementRun&) = delete;
    EqElementRun& operator=(const EqElementRun&) = delete;
    // A new element of the equation, as new EqElement(owner) makes it.
    EqElement* make(EqModel* owner);

    // A run makes this many elements one by one before its first block: a
    // short equation takes no block.
    static constexpr size_t kSingleElements = 1024;

private:
    EqElementBlock* m_block = nullptr;
    size_t m_made = 0;
};

// When e was made in a run's block: destroys it, gives its place back to the
// block and returns true. Otherwise false, e untouched.
bool ReleaseRunElement(EqElement* e);

// The blocks whose elements are not all freed yet (or whose run is still
// making elements).
size_t LiveElementBlockCount();

}  // namespace toliva
