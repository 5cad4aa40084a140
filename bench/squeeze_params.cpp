// squeeze_params RUNS FILE CONFIG... - for each zstd configuration, the size of FILE compressed
// with the frame parameters libsqueeze.so's cf writes (content size, checksum, pledged size),
// and the medians of RUNS compressions and expansions. Each run starts cold, as the command-line
// tool does (a new context, fresh memory), so table set-up counts as it does there.
// CONFIG: comma-separated key=value: level, wlog, clog, hlog, slog, mml, tlen, strat (zstd's
// strategy number), workers, job (bytes, or "half": two
// jobs), ovlog. Prints "config bytes compress_ms compress_cpu_ms expand_ms", one line a
// configuration.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <malloc.h>
#include <sstream>
#include <string>
#include <utility>
#include <vector>
#include <zstd.h>

namespace {

struct Setting {
    std::string key;
    std::string value;
};

std::vector<Setting> parse(const std::string& config) {
    std::vector<Setting> settings;
    std::stringstream in(config);
    for (std::string item; std::getline(in, item, ',');) {
        const std::size_t equals = item.find('=');
        if (equals == std::string::npos) continue;
        settings.push_back({item.substr(0, equals), item.substr(equals + 1)});
    }
    return settings;
}

bool apply(ZSTD_CCtx* cctx, const std::vector<Setting>& settings, std::size_t size) {
    static const std::pair<const char*, ZSTD_cParameter> kNamed[] = {
        {"level", ZSTD_c_compressionLevel}, {"wlog", ZSTD_c_windowLog},
        {"clog", ZSTD_c_chainLog},          {"hlog", ZSTD_c_hashLog},
        {"slog", ZSTD_c_searchLog},         {"mml", ZSTD_c_minMatch},
        {"tlen", ZSTD_c_targetLength},      {"strat", ZSTD_c_strategy},
        {"workers", ZSTD_c_nbWorkers},      {"job", ZSTD_c_jobSize},
        {"ovlog", ZSTD_c_overlapLog}};
    // The level first: the other parameters refine it.
    std::vector<Setting> ordered = settings;
    std::stable_partition(ordered.begin(), ordered.end(),
                          [](const Setting& s) { return s.key == "level"; });
    for (const Setting& s : ordered) {
        const auto named = std::find_if(std::begin(kNamed), std::end(kNamed),
                                        [&](const auto& n) { return s.key == n.first; });
        if (named == std::end(kNamed)) return false;
        const int value = s.value == "half" ? int(size / 2 + 1) : std::atoi(s.value.c_str());
        if (ZSTD_isError(ZSTD_CCtx_setParameter(cctx, named->second, value))) return false;
    }
    return !ZSTD_isError(ZSTD_CCtx_setParameter(cctx, ZSTD_c_checksumFlag, 1)) &&
           !ZSTD_isError(ZSTD_CCtx_setParameter(cctx, ZSTD_c_contentSizeFlag, 1)) &&
           !ZSTD_isError(ZSTD_CCtx_setPledgedSrcSize(cctx, size));
}

double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Processor time of the whole process (all threads), in ms: steadier than the clock on a shared
// machine, and it shows what extra workers cost.
double cpu_ms() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + long(values.size() / 2), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: squeeze_params RUNS FILE CONFIG...\n");
        return 2;
    }
    // Every large table comes from fresh pages, as in a new process.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    const int runs = std::max(1, std::atoi(argv[1]));
    std::ifstream file(argv[2], std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "cannot open %s\n", argv[2]);
        return 2;
    }
    const std::vector<char> data{std::istreambuf_iterator<char>(file), {}};
    std::vector<char> packed(ZSTD_compressBound(data.size()));
    std::vector<char> back(data.size());

    for (int c = 3; c < argc; ++c) {
        const std::vector<Setting> settings = parse(argv[c]);
        std::vector<double> compress_ms, compress_cpu_ms, expand_ms;
        std::size_t size = 0;
        for (int run = 0; run < runs; ++run) {
            const auto start = std::chrono::steady_clock::now();
            const double cpu_start = cpu_ms();
            ZSTD_CCtx* cctx = ZSTD_createCCtx();
            if (cctx == nullptr || !apply(cctx, settings, data.size())) {
                std::fprintf(stderr, "configuration refused: %s\n", argv[c]);
                return 3;
            }
            size = ZSTD_compress2(cctx, packed.data(), packed.size(), data.data(), data.size());
            ZSTD_freeCCtx(cctx);
            compress_ms.push_back(ms_since(start));
            compress_cpu_ms.push_back(cpu_ms() - cpu_start);
            if (ZSTD_isError(size)) return 3;

            const auto expand_start = std::chrono::steady_clock::now();
            ZSTD_DCtx* dctx = ZSTD_createDCtx();
            const std::size_t got =
                ZSTD_decompressDCtx(dctx, back.data(), back.size(), packed.data(), size);
            ZSTD_freeDCtx(dctx);
            expand_ms.push_back(ms_since(expand_start));
            if (got != data.size() || std::memcmp(back.data(), data.data(), got) != 0) {
                std::fprintf(stderr, "round trip failed: %s\n", argv[c]);
                return 3;
            }
        }
        std::printf("%s %zu %.1f %.1f %.1f\n", argv[c], size, median(compress_ms),
                    median(compress_cpu_ms), median(expand_ms));
        std::fflush(stdout);
    }
    return 0;
}
