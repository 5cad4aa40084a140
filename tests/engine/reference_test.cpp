// This engine beside another build of it: the environment variable TUMBLER_REFERENCE_LIBRARY
// names that build's libtumbler.so (for instance the last released one). Both are driven
// through the same sequences of calls on hundreds of inputs of every kind, damaged files
// included, and must leave byte-identical files and the same result codes. Without the
// variable the test skips itself.
#include "engine_support.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace support;

namespace {

struct Input {
    std::string name;
    Bytes data;
};

// Random bytes drawn from the first `letters` byte values: the fewer, the more pairs repeat,
// which moves blocks across the border between compressible and not.
Bytes alphabet_bytes(std::size_t size, int letters, std::uint32_t seed) {
    Bytes data = random_bytes(size, seed);
    for (auto& byte : data) byte = std::uint8_t(byte % letters);
    return data;
}

Bytes periodic_bytes(std::size_t size, std::size_t period, std::uint32_t seed) {
    const Bytes unit = random_bytes(period, seed);
    Bytes data(size);
    for (std::size_t i = 0; i < size; ++i) data[i] = unit[i % period];
    return data;
}

// Text and noise in alternating stretches, so that blocks of both kinds follow each other.
Bytes mixed_bytes(std::size_t size, std::uint32_t seed) {
    Bytes data;
    std::mt19937 rng(seed);
    while (data.size() < size) {
        const std::size_t stretch = std::min<std::size_t>(size - data.size(), 1000 + rng() % 15000);
        const Bytes part =
            rng() % 2 ? text_bytes(stretch, rng()) : random_bytes(stretch, std::uint32_t(rng()));
        data.insert(data.end(), part.begin(), part.end());
    }
    return data;
}

std::vector<Input> inputs() {
    // Single blocks around the smallest and largest block length, runs of blocks around
    // their multiples, and sizes from nothing to a few megabytes.
    const std::size_t sizes[] = {0,     1,     2,     3,     4,      7,      64,     255,
                                 256,   1000,  4095,  6151,  6152,   6153,   8191,   8192,
                                 8193,  10231, 10232, 10233, 12303,  12304,  12305,  20463,
                                 20464, 20465, 33333, 65536, 100000, 102400, 250000, 1000000};
    std::vector<Input> list;
    std::uint32_t seed = 1;
    for (const std::size_t size : sizes) {
        const std::string at = " " + std::to_string(size);
        list.push_back({"random" + at, random_bytes(size, ++seed)});
        list.push_back({"text" + at, text_bytes(size, ++seed)});
        list.push_back({"zeros" + at, Bytes(size, 0)});
        list.push_back({"period 3" + at, periodic_bytes(size, 3, ++seed)});
        list.push_back({"period 700" + at, periodic_bytes(size, 700, ++seed)});
        for (const int letters : {2, 16, 60, 100, 160})
            list.push_back(
                {std::to_string(letters) + " letters" + at, alphabet_bytes(size, letters, ++seed)});
        list.push_back({"mixed" + at, mixed_bytes(size, ++seed)});
    }
    list.push_back({"random 3000000", random_bytes(3000000, ++seed)});
    list.push_back({"text 3000000", text_bytes(3000000, ++seed)});
    list.push_back({"mixed 2000000", mixed_bytes(2000000, ++seed)});
    return list;
}

// The ways a stored file gets damaged: flipped bits, cut ends, garbage after the end.
std::vector<Bytes> damaged_copies(const Bytes& cipher, std::uint32_t seed) {
    std::vector<Bytes> copies;
    if (cipher.empty()) return copies;
    std::mt19937 rng(seed);
    for (const int flips : {1, 1, 4, 64}) {
        Bytes copy = cipher;
        for (int i = 0; i < flips; ++i)
            copy[rng() % copy.size()] ^= std::uint8_t(1u << (rng() % 8));
        copies.push_back(copy);
    }
    // A stretch of body bytes wiped, as a bad sector would.
    if (cipher.size() > 2000) {
        Bytes copy = cipher;
        const std::size_t start = 383 + rng() % (cipher.size() - 1500);
        std::fill(copy.begin() + long(start), copy.begin() + long(start + 1000), 0);
        copies.push_back(copy);
    }
    copies.emplace_back(cipher.begin(), cipher.begin() + long(rng() % cipher.size()));
    copies.emplace_back(cipher.begin(),
                        cipher.end() - long(std::min<std::size_t>(cipher.size(), 1)));
    Bytes longer = cipher;
    const Bytes garbage = random_bytes(300 + rng() % 800, std::uint32_t(rng()));
    longer.insert(longer.end(), garbage.begin(), garbage.end());
    copies.push_back(longer);
    return copies;
}

// What one sequence of calls left behind: every result code and every file's contents
// (an absent file is marked, not confused with an empty one).
struct Trace {
    std::vector<int> results;
    std::vector<Bytes> files;
    bool operator==(const Trace&) const = default;
};

class ReferenceComparison : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* reference = std::getenv("TUMBLER_REFERENCE_LIBRARY");
        if (reference == nullptr || *reference == '\0')
            GTEST_SKIP() << "TUMBLER_REFERENCE_LIBRARY is not set";
        ours = std::make_unique<Engine>();
        theirs = std::make_unique<Engine>(reference);
    }

    TempDir dir;
    std::unique_ptr<Engine> ours, theirs;

    std::string path(const std::string& name) const { return dir.path(name); }

    void keep(Trace& trace, const std::string& file) {
        trace.files.push_back(exists(path(file)) ? read_file(path(file)) : Bytes{'-', '-'});
        std::filesystem::remove(path(file));
    }

    // Encrypts "plain" and then "second" without initialising again, so the generator state
    // each encryption leaves behind is part of the result; then, in fresh buffers as the
    // program always has them, decrypts the first ciphertext and every damaged copy one after
    // another in the same buffers, so whatever the decoder's tables keep from one decryption
    // to the next is part of the result too. The encoder's scratch is its own business.
    Trace run(Engine& engine, const Key& key, std::int32_t seed_value, std::int32_t dummy,
              int damaged_count) {
        Trace trace;
        EXPECT_EQ(engine.allocate_buffers(), 1);
        engine.operation_initialization(key.data(), 1, seed_value, dummy);
        trace.results.push_back(engine.encrypt_file(path("plain").c_str(), path("cipher").c_str()));
        trace.results.push_back(
            engine.encrypt_file(path("second").c_str(), path("cipher2").c_str()));
        engine.deallocate_buffers();
        EXPECT_EQ(engine.allocate_buffers(), 1);
        engine.operation_initialization(key.data(), 0, 0, 0);
        trace.results.push_back(engine.decrypt_file(path("cipher").c_str(), path("back").c_str()));
        for (int i = 0; i < damaged_count; ++i) {
            engine.operation_initialization(key.data(), 0, 0, 0);
            const std::string name = "damaged" + std::to_string(i);
            trace.results.push_back(engine.decrypt_file(path(name).c_str(), path("out").c_str()));
            keep(trace, "out");
        }
        engine.deallocate_buffers();
        keep(trace, "cipher");
        keep(trace, "cipher2");
        keep(trace, "back");
        return trace;
    }
};

} // namespace

TEST_F(ReferenceComparison, EveryKindOfInputGivesTheSameFilesAndResults) {
    const std::vector<Input> list = inputs();
    std::uint32_t seed = 0;
    int compared = 0, damaged_files = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Input& input = list[i];
        SCOPED_TRACE(input.name);
        ++seed;
        const Key key = make_key(seed);
        const std::int32_t seed_value = std::int32_t(input.data.size() + seed);
        const std::int32_t dummy = seed % 29 == 0 ? 1 : 0;
        write_file(path("plain"), input.data);
        write_file(path("second"), list[(i + 7) % list.size()].data);

        // The damaged copies come from this engine's ciphertext; identical ciphertext is
        // checked below, so both engines see the same damaged files.
        EXPECT_EQ(ours->encrypt(path("plain"), path("cipher"), key, seed_value, dummy), 0);
        const std::vector<Bytes> damaged = damaged_copies(read_file(path("cipher")), seed);
        for (std::size_t d = 0; d < damaged.size(); ++d)
            write_file(path("damaged" + std::to_string(d)), damaged[d]);
        const int count = int(damaged.size());

        const Trace mine = run(*ours, key, seed_value, dummy, count);
        const Trace reference = run(*theirs, key, seed_value, dummy, count);
        ASSERT_EQ(mine.results, reference.results);
        ASSERT_EQ(mine.files.size(), reference.files.size());
        for (std::size_t f = 0; f < mine.files.size(); ++f)
            ASSERT_TRUE(mine.files[f] == reference.files[f]) << "file " << f << " differs";
        if (dummy == 0) {
            EXPECT_EQ(mine.files.back(), input.data);
        }
        ++compared;
        damaged_files += count;
    }
    std::printf("identical on %d inputs and %d damaged files\n", compared, damaged_files);
}

TEST_F(ReferenceComparison, WrongKeysGiveTheSameResults) {
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        const Bytes plain = seed % 2 ? text_bytes(30000 + seed * 977, seed)
                                     : random_bytes(30000 + seed * 977, seed);
        write_file(path("plain"), plain);
        const Key key = make_key(seed);
        Key wrong = key;
        wrong[seed % 64] ^= std::uint8_t(1u << (seed % 8));
        ASSERT_EQ(ours->encrypt(path("plain"), path("cipher"), key), 0);
        Trace mine, reference;
        for (auto [engine, trace] : {std::pair{ours.get(), &mine}, {theirs.get(), &reference}}) {
            trace->results.push_back(engine->decrypt(path("cipher"), path("out"), wrong));
            keep(*trace, "out");
        }
        EXPECT_EQ(mine, reference);
    }
}
