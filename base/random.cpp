/*
 * Seeds from the steady clock's tick count, keeping its low 32 bits.
 */
#include "base/random.h"

#include <chrono>

namespace zorvik {

uint32_t ClockSeed() {
    auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    return static_cast<uint32_t>(ticks);
}

}  // namespace zorvik
