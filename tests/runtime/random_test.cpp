#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "runtime/random.h"

namespace {

// A clock that reads from a script, so seeds and counter can be checked by hand.
struct ScriptedClock {
    std::vector<std::uint32_t> readings;
    size_t next = 0;
    std::uint32_t operator()() { return readings.at(next++); }
};

TEST(SetRandomSeed, SeedIsClockPlusCounterAndCounterGrowsBySeedMod256Plus100) {
    struct Step {
        std::uint32_t clock, seed, counter;
    };
    const Step steps[] = {
        {1000, 1000, 332},              // 1000 % 256 = 232
        {1000, 1332, 484},              // the clock has not moved: the seed still changes
        {1000, 1484, 788},              // 1484 % 256 = 204
        {0xFFFFFFF0u, 772, 892},        // 0xFFFFFFF0 + 788 wraps to 772; 772 % 256 = 4
        {0, 892, 1116},                 // 892 % 256 = 124
        {5000, 6116, 1444},             // 6116 % 256 = 228
    };
    ScriptedClock clock;
    for (const Step& s : steps) clock.readings.push_back(s.clock);
    rt::Random random(std::ref(clock));
    EXPECT_EQ(random.counter(), 0u);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.clock);
        random.SetRandomSeed();
        EXPECT_EQ(random.lastSeed(), s.seed);
        EXPECT_EQ(random.counter(), s.counter);
    }
}

TEST(SetRandomSeed, SeedsTheThirtyTwoBitTwister) {
    // 5489 is the twister's reference seed; its first value is 3499211612.
    rt::Random random([] { return 5489u; });
    random.SetRandomSeed();
    EXPECT_EQ(random.RandomInt(0, INT_MAX), static_cast<int>(3499211612u % 2147483648u));
    random.SetRandomSeed();  // counter now 5489 % 256 + 100 = 213, seed 5702
    EXPECT_EQ(random.lastSeed(), 5702u);
    EXPECT_EQ(random.RandomInt(1, 50000), static_cast<int>(1 + std::mt19937(5702)() % 50000));
}

TEST(SystemMilliseconds, Advances) {
    const std::uint32_t a = rt::SystemMilliseconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::uint32_t b = rt::SystemMilliseconds();
    EXPECT_GE(static_cast<std::uint32_t>(b - a), 15u);
    EXPECT_LT(static_cast<std::uint32_t>(b - a), 10000u);
}

TEST(RandomInt, BoundsInEitherOrderNegativesAsZero) {
    struct Case {
        int a, b, low, high;
    };
    const Case cases[] = {
        {1, 10, 1, 10},       {10, 1, 1, 10},           {-5, 3, 0, 3},
        {3, -5, 0, 3},        {1, 0, 0, 1},             {0, 1, 0, 1},
        {1, -1, 0, 1},        {0, INT_MAX, 0, INT_MAX}, {INT_MAX, INT_MIN, 0, INT_MAX},
        {INT_MAX, INT_MAX - 1, INT_MAX - 1, INT_MAX},   {1, 50000, 1, 50000},
    };
    std::uint32_t reading = 77;
    rt::Random random([&reading] { return reading; });
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.a << ", " << c.b);
        for (int round = 0; round < 20; ++round) {
            reading += 10;
            random.SetRandomSeed();
            std::mt19937 reference(random.lastSeed());
            const std::uint64_t width = static_cast<std::uint64_t>(c.high) - c.low + 1;
            const int expected = static_cast<int>(c.low + reference() % width);
            const int got = random.RandomInt(c.a, c.b);
            EXPECT_EQ(got, expected);
            EXPECT_GE(got, c.low);
            EXPECT_LE(got, c.high);
        }
    }
}

TEST(RandomInt, EqualBoundsGiveThatValueWithoutUsingTheGenerator) {
    rt::Random random([] { return 4242u; });
    random.SetRandomSeed();
    std::mt19937 reference(random.lastSeed());
    EXPECT_EQ(random.RandomInt(1, 1), 1);
    EXPECT_EQ(random.RandomInt(0, 0), 0);
    EXPECT_EQ(random.RandomInt(-3, -8), 0);  // both count as 0
    EXPECT_EQ(random.RandomInt(0, -1), 0);
    EXPECT_EQ(random.RandomInt(INT_MAX, INT_MAX), INT_MAX);
    // None of them used the generator: the next values are still its first ones.
    EXPECT_EQ(random.RandomInt(0, INT_MAX), static_cast<int>(reference() % 2147483648u));
    EXPECT_EQ(random.RandomInt(0, INT_MAX), static_cast<int>(reference() % 2147483648u));
}

// Upper point of the chi-square distribution, Wilson-Hilferty: z standard deviations out.
double ChiSquareBound(double degrees, double z) {
    const double v = 2.0 / (9.0 * degrees);
    return degrees * std::pow(1.0 - v + z * std::sqrt(v), 3.0);
}

// The draw as it runs: reseeded from the millisecond clock at every 10 ms tick, one ID of a
// 50 000-row table per tick. Every ID must come up, and the counts must be even: per ID and in
// 50 bins of 1000 IDs. Ticks are split over threads, each a session of its own an hour apart,
// since each tick pays for a full reseeding.
TEST(RandomInt, ReseededEveryTickEveryIdOfALargeTableComesUpEvenly) {
    constexpr int rows = 50000;
    // Coverage: 50000 * exp(-ticks / 50000) < 1e-10 needs ticks > 50000 * 33.8.
    constexpr long ticks = 1700000;
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 16u);
    const std::uint32_t start = rt::SystemMilliseconds();
    SCOPED_TRACE(::testing::Message() << "clock starting at " << start);

    std::vector<std::vector<std::uint32_t>> counts(threads, std::vector<std::uint32_t>(rows + 2));
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            std::uint32_t now = start + t * 3600000u;
            std::minstd_rand jitter(now);  // timer ticks drift by a millisecond or two
            rt::Random random([&now] { return now; });
            const long mine = ticks / threads + (t < ticks % threads ? 1 : 0);
            for (long i = 0; i < mine; ++i) {
                now += 10u + static_cast<std::uint32_t>(jitter() % 3u);
                random.SetRandomSeed();
                const int id = random.RandomInt(1, rows);
                counts[t][static_cast<size_t>(std::clamp(id, 0, rows + 1))]++;
            }
        });
    }
    for (std::thread& w : workers) w.join();

    std::vector<double> perId(rows + 2, 0.0);
    for (const auto& c : counts) {
        for (size_t i = 0; i < c.size(); ++i) perId[i] += c[i];
    }
    EXPECT_EQ(perId[0], 0.0);
    EXPECT_EQ(perId[rows + 1], 0.0);

    int missing = 0;
    double chiIds = 0.0;
    const double expectedPerId = static_cast<double>(ticks) / rows;
    for (int id = 1; id <= rows; ++id) {
        if (perId[id] == 0.0) ++missing;
        chiIds += (perId[id] - expectedPerId) * (perId[id] - expectedPerId) / expectedPerId;
    }
    EXPECT_EQ(missing, 0);

    constexpr int bins = 50;
    double chiBins = 0.0;
    const double expectedPerBin = static_cast<double>(ticks) / bins;
    for (int b = 0; b < bins; ++b) {
        double n = 0.0;
        for (int id = b * (rows / bins) + 1; id <= (b + 1) * (rows / bins); ++id) n += perId[id];
        chiBins += (n - expectedPerBin) * (n - expectedPerBin) / expectedPerBin;
    }
    // z = 6.4: a fair generator exceeds either bound with probability below 1e-10.
    EXPECT_LT(chiBins, ChiSquareBound(bins - 1, 6.4));
    EXPECT_LT(chiIds, ChiSquareBound(rows - 1, 6.4));
}

}  // namespace
