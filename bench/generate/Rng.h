#pragma once

#include <cstdint>
#include <random>

namespace quendra::shopgen {

// Seeded generator with our own mapping to ranges, so a seed gives the same shop with any
// standard library (the std distributions are implementation-defined).
class Rng {
public:
    explicit Rng(unsigned seed) : engine_(seed) {}

    // 0 <= result < n
    std::uint32_t below(std::uint32_t n)
    {
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(engine_()) * n) >> 32);
    }
    // lo <= result <= hi
    int between(int lo, int hi)
    {
        return lo + static_cast<int>(below(static_cast<std::uint32_t>(hi - lo + 1)));
    }
    // [0, 1)
    double unit() { return static_cast<double>(engine_()) / 4294967296.0; }
    bool chance(double p) { return unit() < p; }

    template <class Container> const auto& pick(const Container& c)
    {
        return c[below(static_cast<std::uint32_t>(std::size(c)))];
    }

private:
    std::mt19937 engine_;
};

} // namespace quendra::shopgen
