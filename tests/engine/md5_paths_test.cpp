// Every way of hashing several messages at once gives md5() of each, on the paths this
// processor can run; the path chosen at run time is one of them.
#include "md5.h"
#include "md5_paths.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <vector>

using namespace tumbler;

TEST(Md5Paths, EachAvailablePathMatchesOneAtATime) {
    std::mt19937 rng(17);
    std::vector<std::uint8_t> area(1400);
    for (auto& byte : area) byte = std::uint8_t(rng());
    const struct {
        Md5Path path;
        const char* name;
    } paths[] = {
        {Md5Path::Portable, "portable"}, {Md5Path::Avx2, "AVX2"}, {Md5Path::Avx512, "AVX-512"}};
    EXPECT_TRUE(md5_path_available(Md5Path::Portable));
    for (const auto& p : paths) {
        if (!md5_path_available(p.path)) {
            std::printf("the %s path is not available here\n", p.name);
            continue;
        }
        SCOPED_TRACE(p.name);
        // Counts up to and beyond the side-by-side width; every length a lane takes, across
        // block and padding edges, and beyond it (handed to the one-at-a-time code).
        for (int count : {1, 2, 5, 8, 9}) {
            for (std::size_t length = 0; length <= 460; ++length) {
                std::vector<const std::uint8_t*> starts;
                std::vector<std::size_t> lengths;
                for (int k = 0; k < count; ++k) {
                    starts.push_back(area.data() + k * 11);
                    lengths.push_back((length + std::size_t(k) * 37) % 461);
                }
                std::vector<Md5Digest> many(static_cast<std::size_t>(count));
                md5_many_on(p.path, starts.data(), lengths.data(), count, many.data());
                for (int k = 0; k < count; ++k)
                    ASSERT_EQ(many[std::size_t(k)],
                              md5(starts[std::size_t(k)], lengths[std::size_t(k)]))
                        << count << " messages, length " << lengths[std::size_t(k)];
            }
        }
    }
}
