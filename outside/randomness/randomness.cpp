#include "randomness.h"

#include <algorithm>
#include <cmath>

namespace sealpost {
namespace {

// log2(bins) when bins is a power of two from 2 to 256, else -1.
int BitsOf(int bins) {
    for (int bits = 1; bits <= 8; ++bits) {
        if (bins == (1 << bits)) return bits;
    }
    return -1;
}

// Plug-in entropy in bits of m samples spread over the given cell counts.
double PluginEntropy(const std::vector<std::uint64_t>& counts, std::uint64_t m) {
    double sum = 0.0;
    for (std::uint64_t c : counts) {
        if (c > 1) sum += static_cast<double>(c) * std::log2(static_cast<double>(c));
    }
    const double md = static_cast<double>(m);
    return std::log2(md) - sum / md;
}

// Observed entropy relative to the entropy random data of the same size would show.
double Ratio(const std::vector<std::uint64_t>& counts, std::uint64_t m) {
    if (m < 2) return 1.0; // a single sample says nothing about randomness
    const double expected = ExpectedPluginEntropy(m, counts.size());
    if (!(expected > 0.0)) return 1.0;
    return std::clamp(PluginEntropy(counts, m) / expected, 0.0, 1.0);
}

} // namespace

double ExpectedPluginEntropy(std::uint64_t m, std::uint64_t k) {
    if (m < 2 || k < 2) return 0.0;
    const double md = static_cast<double>(m);
    const double p = 1.0 / static_cast<double>(k);
    const double mean = md * p;
    const double sd = std::sqrt(md * p * (1.0 - p));

    // A cell's count is Binomial(m, 1/k). Only counts within a dozen standard deviations of the
    // mean carry weight; the extra margin above covers the skewed tail when the mean is tiny.
    const double low = std::max(2.0, std::floor(mean - 12.0 * sd));
    const double high = std::min(md, std::ceil(mean + 12.0 * sd) + 16.0);
    const double logAll = std::lgamma(md + 1.0);
    const double logP = std::log(p);
    const double logQ = std::log1p(-p);

    double expectedCLogC = 0.0;
    for (double c = low; c <= high; c += 1.0) {
        const double logPmf =
            logAll - std::lgamma(c + 1.0) - std::lgamma(md - c + 1.0) + c * logP + (md - c) * logQ;
        expectedCLogC += std::exp(logPmf) * c * std::log2(c);
    }
    return std::log2(md) - static_cast<double>(k) / md * expectedCLogC;
}

RandomnessCounter::RandomnessCounter(int bins) {
    const int bits = BitsOf(bins);
    if (bits < 0) return;
    bins_ = bins;
    shift_ = 8 - bits;
    single_.assign(static_cast<std::size_t>(bins), 0);
    pairs_.assign(static_cast<std::size_t>(bins) * static_cast<std::size_t>(bins), 0);
}

void RandomnessCounter::add(const unsigned char* data, std::size_t length) {
    if (!valid() || data == nullptr) return;
    const auto bins = static_cast<unsigned>(bins_);
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned symbol = static_cast<unsigned>(data[i]) >> shift_;
        ++single_[symbol];
        if (pending_) {
            ++pairs_[pendingSymbol_ * bins + symbol];
        } else {
            pendingSymbol_ = symbol;
        }
        pending_ = !pending_;
    }
    symbols_ += length;
}

double RandomnessCounter::measure() const {
    if (!valid() || symbols_ == 0) return -1.0;
    return std::min(Ratio(single_, symbols_), Ratio(pairs_, symbols_ / 2));
}

double RandomnessMeasure(const unsigned char* data, std::size_t length, int bins) {
    RandomnessCounter counter(bins);
    if (!counter.valid() || data == nullptr) return -1.0;
    counter.add(data, length);
    return counter.measure();
}

} // namespace sealpost
