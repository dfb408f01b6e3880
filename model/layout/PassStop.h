// A stop for the layout and drawing passes of one thread: work whose result
// may stop being wanted (a picture drawn aside as the program ends) sets a
// flag here for its passes, which then stop before their next line once the
// flag is set. What such a pass leaves is not to be shown.
#pragma once

#include <atomic>

namespace toliva {

// While it lives, the passes of this thread stop when *flag is set.
class ScopedPassStop {
public:
    explicit ScopedPassStop(const std::atomic<bool>* flag);
    ~ScopedPassStop();
    ScopedPassStop(const ScopedPassStop&) = delete;
    ScopedPassStop& operator=(const ScopedPassStop&) = delete;

private:
    const std::atomic<bool>* m_previous;
};

// Whether the passes of this thread are to stop.
bool PassStopped();

}  // namespace toliva
