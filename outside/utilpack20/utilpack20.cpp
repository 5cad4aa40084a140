#include "utilpack20.h"

#include "PosixIo.h"
#include "UniqueFd.h"
#include "randomness.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kChunk = 1 << 16;
// The engine keeps partial output only for a value above 0 (0 and below mean "no measure"), so
// constant data, which the shared measure puts at 0, is given the least positive value.
constexpr double kLeastMeasure = 1e-6;

double MeasureFile(const char* path, int bins) {
    sealpost::RandomnessCounter counter(bins);
    if (!counter.valid() || path == nullptr) return -1.0;

    // O_NONBLOCK keeps a FIFO from stalling the open; only regular files are measured.
    outside::UniqueFd fd(::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) return -1.0;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return -1.0;

    std::vector<unsigned char> buffer(kChunk);
    for (;;) {
        const ssize_t got = outside::ReadSome(fd.get(), buffer.data(), buffer.size());
        if (got < 0) return -1.0;
        if (got == 0) break;
        counter.add(buffer.data(), static_cast<std::size_t>(got));
    }
    const double measure = counter.measure();
    return measure < 0 ? measure : std::max(measure, kLeastMeasure);
}

} // namespace

extern "C" double file_randomness(const char* path, int32_t bins) {
    try {
        return MeasureFile(path, bins);
    } catch (...) { // nothing may cross the C interface
        return -1.0;
    }
}
