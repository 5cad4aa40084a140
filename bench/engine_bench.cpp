// Throughput of encrypt_file and decrypt_file on 64 MiB files in a tmpfs folder, so that the
// cipher's own work is measured rather than a disk.
#include "bench_data.h"
#include "engine.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// 64 << 20 is 67,108,864 bytes, which fits the int32 size that run passes to
// operation_initialization.
constexpr std::size_t kSize = 64u << 20;

// Built once, before any timed loop: writes both samples into a fresh folder under /dev/shm and
// encrypts each, so the decrypt benchmarks have ciphertext to read; failing to create the folder
// or write a sample aborts the program.
struct Files {
    std::string folder, random_plain, text_plain, random_cipher, text_cipher, out;
    Files() {
        std::string pattern = "/dev/shm/tumbler-bench-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        folder = pattern;
        random_plain = folder + "/random";
        text_plain = folder + "/text";
        random_cipher = folder + "/random.enc";
        text_cipher = folder + "/text.enc";
        out = folder + "/out";
        write(random_plain, bench::random_data(kSize));
        write(text_plain, bench::text_data(kSize));
        // The results are not checked here; a failed encryption shows only later, when the decrypt
        // benchmark's runs fail.
        run(true, random_plain, random_cipher);
        run(true, text_plain, text_cipher);
    }
    // Runs at program exit, since the only instance is the function-local static in files(); out
    // is unlinked too, whether or not it was ever written.
    ~Files() {
        for (const std::string* p :
             {&random_plain, &text_plain, &random_cipher, &text_cipher, &out})
            ::unlink(p->c_str());
        ::rmdir(folder.c_str());
    }
    static void write(const std::string& path, const std::vector<std::uint8_t>& data) {
        FILE* f = std::fopen(path.c_str(), "wb");
        if (f == nullptr || std::fwrite(data.data(), 1, data.size(), f) != data.size())
            std::abort();
        std::fclose(f);
    }
    // A whole engine cycle per call: buffers are allocated, initialised with a fixed 64-byte key
    // (one 25-character string repeated) and freed again, so every timed iteration includes that
    // set-up.
    static int run(bool encrypting, const std::string& in, const std::string& out) {
        std::uint8_t key[64];
        for (int i = 0; i < 64; ++i) key[i] = std::uint8_t("CORRECTHORSEBATTERYSTAPLE"[i % 25]);
        tumbler::allocate_buffers();
        tumbler::operation_initialization(key, encrypting ? 1 : 0, std::int32_t(kSize), 0);
        const int result = encrypting ? tumbler::encrypt_file(in.c_str(), out.c_str())
                                      : tumbler::decrypt_file(in.c_str(), out.c_str());
        tumbler::deallocate_buffers();
        return result;
    }
};

Files& files() {
    static Files f;
    return f;
}

void Operation(benchmark::State& state, bool encrypting, bool text) {
    Files& f = files();
    const std::string& in = encrypting ? (text ? f.text_plain : f.random_plain)
                                       : (text ? f.text_cipher : f.random_cipher);
    // Each iteration writes the same out file, replacing the previous one.
    for (auto _ : state)
        if (Files::run(encrypting, in, f.out) != 0) state.SkipWithError("engine failed");
    // Bytes per iteration count the plaintext size even when decrypting, so encrypt and decrypt
    // throughputs compare on the same basis.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kSize));
}

} // namespace

// Three repetitions of three iterations each; only the aggregate statistics across the repetitions
// are printed.
BENCHMARK_CAPTURE(Operation, encrypt_random, true, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(Operation, decrypt_random, false, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(Operation, encrypt_text, true, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(Operation, decrypt_text, false, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
