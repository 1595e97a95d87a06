// quendra-genshop: fills a new database with a generated shop for benchmarks and demonstrations.
#include "ShopGenerator.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

// Returns 2 so that main can end with "return usage()" and a wrong command line differs from a
// failed generation, which exits with 1.
int usage()
{
    std::fprintf(stderr,
                 "usage: quendra-genshop PATH [--films N] [--customers N] [--rentals N] [--seed N]\n"
                 "                      [--out N]\n"
                 "  creates PATH (it must not exist); defaults: 5000 films, 3000 customers,\n"
                 "  100000 rentals, seed 1, about 95%% of the rentals returned\n"
                 "  --out N: every rental returned but the newest N (those already due are overdue)\n");
    return 2;
}

// Accepts a whole decimal number from 0 to 2,000,000,000, a range that fits an int, so main's
// casts lose nothing. "12x" fails because end stops at the x, "" because end stays at text.
bool parseCount(const char* text, long long& value)
{
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an older error would
    // refuse a good number.
    errno = 0;
    value = std::strtoll(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && value >= 0 && value <= 2'000'000'000;
}

} // namespace

int main(int argc, char** argv)
{
    std::string path;
    long long films = 5000, customers = 3000, rentals = 100000, seed = 1, out = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        long long* target = arg == "--films"       ? &films
                            : arg == "--customers" ? &customers
                            : arg == "--rentals"   ? &rentals
                            : arg == "--seed"      ? &seed
                            : arg == "--out"       ? &out
                                                   : nullptr;
        if (target) {
            // ++i consumes the value, so the loop does not take it for a path. Since parseCount
            // refuses negatives, out stays -1 exactly when --out is not given.
            if (i + 1 >= argc || !parseCount(argv[++i], *target))
                return usage();
        } else if (arg.starts_with("-") || !path.empty()) {
            return usage();
        } else {
            path = arg;
        }
    }
    if (path.empty())
        return usage();

    try {
        const auto started = std::chrono::steady_clock::now();
        // min runs after all options are read, so their order does not matter: --rentals 100 --out
        // 500 passes 100, and an absent --out stays -1.
        generateShop(path, static_cast<int>(films), static_cast<int>(customers), static_cast<int>(rentals),
                     static_cast<unsigned>(seed), static_cast<int>(std::min(out, rentals)));
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
        const auto bytes = std::filesystem::file_size(path);
        std::printf("%s: %lld films, %lld customers, %lld rentals in %.2f s, %.1f MB\n", path.c_str(), films,
                    customers, rentals, took.count(), static_cast<double>(bytes) / (1024.0 * 1024.0));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quendra-genshop: %s\n", e.what());
        return 1;
    }
    return 0;
}
