// squeeze_levels FILE SCRATCH - what each zstd level makes of FILE, and the time libsqueeze.so's
// cf needs for it (file to file, SCRATCH being the output), so that the level squeeze uses can
// be checked against gzip -9 on the same bytes. Prints one row a level: compressed bytes and
// the median of seven in-memory compressions; then the median of seven cf calls.
#include "squeeze.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>
#include <zstd.h>

namespace {

constexpr int kRuns = 7;

template <class Work> double median_ms(Work&& work) {
    std::array<double, kRuns> times{};
    for (double& t : times) {
        const auto start = std::chrono::steady_clock::now();
        work();
        t = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
    }
    std::nth_element(times.begin(), times.begin() + kRuns / 2, times.end());
    return times[kRuns / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: squeeze_levels FILE SCRATCH\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 2;
    }
    const std::vector<char> data{std::istreambuf_iterator<char>(in), {}};

    // The frame parameters that cf writes: content size and checksum.
    ZSTD_CCtx* cctx = ZSTD_createCCtx();
    std::vector<char> out(ZSTD_compressBound(data.size()));
    std::printf("level bytes ms\n");
    for (int level = 1; level <= 15; ++level) {
        std::size_t size = 0;
        const double ms = median_ms([&] {
            ZSTD_CCtx_reset(cctx, ZSTD_reset_session_and_parameters);
            ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, level);
            ZSTD_CCtx_setParameter(cctx, ZSTD_c_checksumFlag, 1);
            size = ZSTD_compress2(cctx, out.data(), out.size(), data.data(), data.size());
        });
        if (ZSTD_isError(size)) return 3;
        std::printf("%d %zu %.1f\n", level, size, ms);
    }
    ZSTD_freeCCtx(cctx);

    if (alb() != 1) return 3;
    int result = SQUEEZE_OK;
    const double ms = median_ms([&] { result |= cf(argv[1], argv[2], 0); });
    dalb();
    if (result != SQUEEZE_OK) return 3;
    std::ifstream packed(argv[2], std::ios::binary | std::ios::ate);
    std::printf("cf %lld %.1f\n", static_cast<long long>(packed.tellg()), ms);
    return 0;
}
