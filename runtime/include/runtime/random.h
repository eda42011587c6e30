// Random numbers for the employee draw: a generator reseeded from the millisecond clock plus a
// counter, so that two seedings in a row never repeat a seed, even within one clock step.
#pragma once

#include <cstdint>
#include <functional>
#include <random>

namespace rt {

// Milliseconds since the system started, modulo 2^32.
std::uint32_t SystemMilliseconds();

class Random {
public:
    using Clock = std::function<std::uint32_t()>;
    explicit Random(Clock clock = SystemMilliseconds);

    // seed := clock + counter; counter += seed mod 256 + 100 (all modulo 2^32).
    void SetRandomSeed();
    // Negative bounds count as 0; the bounds may come in either order; equal bounds give that
    // bound without using the generator; otherwise low + (r mod (high - low + 1)).
    int RandomInt(int a, int b);

    std::uint32_t counter() const { return counter_; }
    std::uint32_t lastSeed() const { return lastSeed_; }

private:
    Clock clock_;
    std::uint32_t counter_ = 0;
    std::uint32_t lastSeed_ = 0;
    std::mt19937 generator_;  // 32-bit values, so every row of a large table can come up
};

}  // namespace rt
