// The fill from the system's random source that the libraries and the program share.
#include "PosixIo.h"

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <gtest/gtest.h>
#include <sys/time.h>
#include <vector>

namespace {

constexpr std::size_t kPage = 4096;

// Pages of buffer still all zero: a fill that stopped early leaves its tail so.
std::size_t UntouchedPages(const std::vector<unsigned char>& buffer) {
    std::size_t untouched = 0;
    for (std::size_t at = 0; at + kPage <= buffer.size(); at += kPage) {
        const auto page = buffer.begin() + std::ptrdiff_t(at);
        untouched += std::all_of(page, page + kPage, [](unsigned char b) { return b == 0; });
    }
    return untouched;
}

// Interrupts the thread every few hundred microseconds while it lives, with a handler that
// does not restart calls, so that a long fill meets interruptions part-way.
class SignalStorm {
  public:
    SignalStorm() {
        struct sigaction action {};
        action.sa_handler = [](int) {};
        sigemptyset(&action.sa_mask);
        sigaction(SIGALRM, &action, &previous_);
        const itimerval every{{0, 300}, {0, 300}};
        setitimer(ITIMER_REAL, &every, nullptr);
    }
    ~SignalStorm() {
        const itimerval off{};
        setitimer(ITIMER_REAL, &off, nullptr);
        sigaction(SIGALRM, &previous_, nullptr);
    }
    SignalStorm(const SignalStorm&) = delete;
    SignalStorm& operator=(const SignalStorm&) = delete;

  private:
    struct sigaction previous_ {};
};

// A signal part-way through a large request makes getrandom return what it has so far (older
// kernels also cut every request at 32 MiB): the fill must go on from there.
TEST(FillRandom, FillsEveryByteThoughTheSourceStopsPartWay) {
    std::vector<unsigned char> buffer(48u << 20);
    int result;
    {
        const SignalStorm storm;
        result = outside::FillRandom(buffer.data(), buffer.size());
    }
    ASSERT_EQ(result, 0);
    EXPECT_EQ(UntouchedPages(buffer), 0u);
}

TEST(FillRandom, NothingAskedIsNothingDone) {
    unsigned char byte = 0;
    EXPECT_EQ(outside::FillRandom(&byte, 0), 0);
    EXPECT_EQ(byte, 0);
}

} // namespace
