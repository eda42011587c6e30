#include "runtime/random.h"

#include <chrono>
#include <utility>

namespace rt {

std::uint32_t SystemMilliseconds() {
    // The monotonic clock counts from system start on the platforms we build for.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms.count()));
}

Random::Random(Clock clock) : clock_(clock ? std::move(clock) : Clock(SystemMilliseconds)) {}

void Random::SetRandomSeed() {
    // Unsigned 32-bit arithmetic wraps, as the seeding rule wants.
    const std::uint32_t seed = clock_() + counter_;
    counter_ += seed % 256u + 100u;
    lastSeed_ = seed;
    generator_.seed(seed);
}

int Random::RandomInt(int a, int b) {
    const std::int64_t x = a < 0 ? 0 : a;
    const std::int64_t y = b < 0 ? 0 : b;
    const std::int64_t low = x < y ? x : y;
    const std::int64_t high = x < y ? y : x;
    if (low == high) return static_cast<int>(low);
    const std::uint64_t width = static_cast<std::uint64_t>(high - low) + 1;
    const std::uint64_t r = generator_();
    return static_cast<int>(low + static_cast<std::int64_t>(r % width));
}

}  // namespace rt
