// Generator bytes drawn in runs, on the calling thread or ahead of it on a second one.
#include "draw_stream.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <string.h>
#include <sys/mman.h>
#include <thread>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tumbler {
namespace {

inline std::uint32_t lcg_step(std::uint32_t state) {
    return state * 5357777u + 9883902u;
}

// Eight steps of A at once: with s' = a s + c, eight steps are s -> a^8 s + c (a^7 + ... + 1).
struct LcgLeap {
    std::uint32_t multiplier = 1, increment = 0;
};
constexpr LcgLeap kLcgLeap8 = [] {
    LcgLeap leap;
    for (int i = 0; i < 8; ++i) {
        leap.multiplier *= 5357777u;
        leap.increment = leap.increment * 5357777u + 9883902u;
    }
    return leap;
}();

#if defined(__x86_64__)
// The upper three bytes of eight consecutive states per round, in the processor's vector
// registers; returns how many bytes it drew (a multiple of 24, leaving the rest to the caller).
__attribute__((target("avx2"))) std::uint32_t
lcg_bytes_avx2(std::uint32_t& state, std::uint8_t* out, std::uint32_t count) {
    if (count < 32) return 0;
    alignas(32) std::uint32_t first[8];
    std::uint32_t s = state;
    for (auto& word : first) word = s = lcg_step(s);
    __m256i states = _mm256_load_si256(reinterpret_cast<const __m256i*>(first));
    const __m256i multiplier = _mm256_set1_epi32(int(kLcgLeap8.multiplier));
    const __m256i increment = _mm256_set1_epi32(int(kLcgLeap8.increment));
    const __m256i upper_bytes =
        _mm256_setr_epi8(1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14, 15, -1, -1, -1, -1, 1, 2, 3, 5, 6, 7,
                         9, 10, 11, 13, 14, 15, -1, -1, -1, -1);
    std::uint32_t done = 0;
    // Each round stores 28 bytes, of which the last four are written over by the next.
    for (; done + 28 <= count; done += 24) {
        const __m256i bytes = _mm256_shuffle_epi8(states, upper_bytes);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done), _mm256_castsi256_si128(bytes));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done + 12),
                         _mm256_extracti128_si256(bytes, 1));
        state = std::uint32_t(_mm256_extract_epi32(states, 7));
        states = _mm256_add_epi32(_mm256_mullo_epi32(states, multiplier), increment);
    }
    return done;
}
#endif

void draw(Generators& g, Generator which, std::uint8_t* out, std::uint32_t count) {
    if (which == Generator::Lcg)
        draw_lcg_bytes(g, out, count);
    else
        draw_pm_bytes(g, out, count);
}

// Moves g on by count bytes of one generator.
void advance(Generators& g, Generator which, std::uint64_t count) {
    std::uint8_t scratch[3 * 1024];
    while (count > 0) {
        const auto step = std::uint32_t(std::min<std::uint64_t>(count, sizeof scratch));
        draw(g, which, scratch, step);
        count -= step;
    }
    explicit_bzero(scratch, sizeof scratch);
}

constexpr std::uint32_t kAheadRun = 3 * 8192;
constexpr std::uint32_t kSlots = 8;

std::atomic<bool> ahead_enabled{true};

} // namespace

void draw_lcg_bytes(Generators& g, std::uint8_t* out, std::uint32_t count) {
    std::uint32_t i = 0;
    while (i < count && g.lcg_position != 4) out[i++] = g.A();
    std::uint32_t state = g.lcg_state;
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) i += lcg_bytes_avx2(state, out + i, count - i);
#endif
    for (; i + 3 <= count; i += 3) {
        state = lcg_step(state);
        out[i] = std::uint8_t(state >> 8);
        out[i + 1] = std::uint8_t(state >> 16);
        out[i + 2] = std::uint8_t(state >> 24);
    }
    g.lcg_state = state;
    while (i < count) out[i++] = g.A();
}

void draw_pm_bytes(Generators& g, std::uint8_t* out, std::uint32_t count) {
    std::uint32_t i = 0;
    while (i < count && g.pm_position != 3) out[i++] = g.B();
    std::uint32_t state = g.pm_state;
    for (; i + 3 <= count; i += 3) {
        state = pm_next_state(state);
        out[i] = std::uint8_t(state);
        out[i + 1] = std::uint8_t(state >> 8);
        out[i + 2] = std::uint8_t(state >> 16);
    }
    g.pm_state = state;
    while (i < count) out[i++] = g.B();
}

// A ring of runs of one generator: the drawing thread fills slots, the cipher's thread takes
// them in order and gives each back once it has handed out all its bytes. Either side sleeps
// only when it has nothing to do, and is woken only when it sleeps: the drawer once half a
// ring is free, so that it draws several runs per waking.
struct RunSource {
    struct Slot {
        Generators start;
        std::uint8_t* bytes;
    };
    Slot slots[kSlots];
    std::atomic<std::uint32_t> filled{0};   // runs drawn so far
    std::atomic<std::uint32_t> returned{0}; // runs given back so far
    std::atomic<bool> taker_waits{false};
    std::atomic<std::uint32_t>* wake; // the drawer sleeps on this
    std::atomic<bool>* drawer_sleeps;
    Generators next_start; // drawing thread only

    void wake_drawer() {
        wake->fetch_add(1);
        if (drawer_sleeps->load()) wake->notify_one();
    }

    // The run after the last one returned, once it is drawn.
    const Slot& take() {
        const std::uint32_t index = returned.load(std::memory_order_relaxed);
        if (filled.load(std::memory_order_acquire) == index) {
            wake_drawer();
            taker_waits.store(true);
            for (std::uint32_t seen; (seen = filled.load()) == index;) filled.wait(seen);
            taker_waits.store(false, std::memory_order_relaxed);
        }
        return slots[index % kSlots];
    }

    void give_back() {
        const std::uint32_t now_returned = returned.fetch_add(1) + 1;
        if (kSlots - (filled.load() - now_returned) >= kSlots / 2)
            wake_drawer();
        else
            wake->fetch_add(1);
    }

    // Draws the next run if a slot is free; false if the ring is full.
    bool fill(Generator which) {
        const std::uint32_t index = filled.load(std::memory_order_relaxed);
        if (index - returned.load() == kSlots) return false;
        Slot& slot = slots[index % kSlots];
        slot.start = next_start;
        draw(next_start, which, slot.bytes, kAheadRun);
        filled.store(index + 1);
        if (taker_waits.load()) filled.notify_one();
        return true;
    }
};

void DrawStream::take(std::uint8_t* out, std::uint32_t count) {
    while (count > 0) {
        if (next_ == end_) refill();
        const auto step = std::min<std::uint32_t>(count, std::uint32_t(end_ - next_));
        std::memcpy(out, next_, step);
        next_ += step;
        out += step;
        count -= step;
    }
}

void DrawStream::refill() {
    if (source_ != nullptr) {
        if (run_ != nullptr) source_->give_back();
        const RunSource::Slot& slot = source_->take();
        run_start_ = slot.start;
        run_ = next_ = slot.bytes;
        end_ = run_ + kAheadRun;
        return;
    }
    // Only called with the run in hand used up, so the state is the run's end.
    run_start_ = run_end_;
    draw(run_end_, which_, own_, kOwnRun);
    run_ = next_ = own_;
    end_ = own_ + kOwnRun;
}

Generators DrawStream::where() const {
    if (run_ == nullptr || (source_ == nullptr && next_ == end_)) return run_end_;
    Generators g = run_start_;
    advance(g, which_, std::uint64_t(next_ - run_));
    return g;
}

void DrawStream::reset(const Generators& g) {
    run_end_ = g;
    run_start_ = g;
    run_ = next_ = end_ = nullptr;
    explicit_bzero(own_, sizeof own_);
}

Generators Draws::where() const {
    const Generators a = lcg.where(), b = pm.where();
    return Generators{a.lcg_state, a.lcg_position, b.pm_state, b.pm_position};
}

void Draws::reset(const Generators& g) {
    lcg.reset(g);
    pm.reset(g);
}

struct DrawAhead::Shared {
    static constexpr std::size_t kBytes = 2 * kSlots * kAheadRun;

    RunSource sources[2];
    std::atomic<std::uint32_t> wake{0};
    std::atomic<bool> sleeps{false};
    std::atomic<bool> stop{false};
    // Generator output is key material: kept out of swap where the limit allows.
    std::unique_ptr<std::uint8_t[]> bytes{new std::uint8_t[kBytes]};
    bool locked = ::mlock(bytes.get(), kBytes) == 0;
    std::thread thread;

    ~Shared() {
        explicit_bzero(bytes.get(), kBytes);
        if (locked) ::munlock(bytes.get(), kBytes);
    }

    void run() {
        for (;;) {
            // Read before looking at the rings, so that a run given back after the look
            // ends the sleep at once.
            const std::uint32_t seen = wake.load();
            if (stop.load()) return;
            const bool drew_a = sources[0].fill(Generator::Lcg);
            const bool drew_b = sources[1].fill(Generator::Pm);
            if (drew_a || drew_b) continue;
            sleeps.store(true);
            wake.wait(seen);
            sleeps.store(false);
        }
    }
};

void DrawAhead::set_enabled(bool enabled) {
    ahead_enabled.store(enabled);
}

DrawAhead::DrawAhead(Draws& draws) : draws_(draws) {
    if (!ahead_enabled.load() || std::thread::hardware_concurrency() < 2) return;
    try {
        shared_ = std::make_unique<Shared>();
    } catch (const std::bad_alloc&) {
        return; // no room for the rings: the streams draw on the calling thread
    }
    DrawStream* streams[2] = {&draws_.lcg, &draws_.pm};
    for (int k = 0; k < 2; ++k) {
        RunSource& source = shared_->sources[k];
        source.wake = &shared_->wake;
        source.drawer_sleeps = &shared_->sleeps;
        source.next_start = streams[k]->where();
        for (std::uint32_t slot = 0; slot < kSlots; ++slot)
            source.slots[slot].bytes = shared_->bytes.get() + (k * kSlots + slot) * kAheadRun;
        streams[k]->reset(source.next_start);
        streams[k]->source_ = &source;
    }
    try {
        shared_->thread = std::thread([shared = shared_.get()] { shared->run(); });
    } catch (...) {
        // No thread to be had: the streams go on drawing on the calling thread.
        for (DrawStream* stream : streams) stream->source_ = nullptr;
        shared_.reset();
    }
}

DrawAhead::~DrawAhead() {
    if (!shared_) return;
    shared_->stop.store(true);
    shared_->wake.fetch_add(1);
    shared_->wake.notify_one();
    shared_->thread.join();
    for (DrawStream* stream : {&draws_.lcg, &draws_.pm}) {
        const Generators exact = stream->where();
        stream->source_ = nullptr;
        stream->reset(exact);
    }
}

} // namespace tumbler
