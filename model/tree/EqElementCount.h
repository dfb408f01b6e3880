// How many elements are alive, so that a delete can be checked to free every
// element it owns.
#pragma once

#include <cstdint>

namespace toliva {

// The elements constructed and not yet destroyed, in every equation of the
// process.
int64_t LiveEqElementCount();

}  // namespace toliva
