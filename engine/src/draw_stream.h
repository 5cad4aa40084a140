// The engine's source of generator bytes: A and B handed out from runs drawn ahead, either on
// the calling thread or, during a file operation, by a second thread (DrawAhead). Neither
// stream depends on the data, so drawing ahead changes no byte; the exact generator state
// behind the last byte handed out is always recoverable.
#pragma once

#include <cstdint>
#include <memory>

namespace tumbler {

// Generators A (lcg) and B (pm) as single draws: each 32-bit state hands out three of its
// bytes. This is the definition the runs are checked against, and the form in which a
// stream's state is read and set.
struct Generators {
    std::uint32_t lcg_state = 0;
    int lcg_position = 4; // all bytes of the state handed out: step before the next
    std::uint32_t pm_state = 0;
    int pm_position = 3; // all bytes of the state handed out: step before the next

    std::uint8_t A() {
        if (lcg_position == 4) {
            lcg_state = lcg_state * 5357777u + 9883902u;
            lcg_position = 1;
        }
        return std::uint8_t(lcg_state >> (8 * lcg_position++));
    }

    // Minimal-standard generator by Schrage's method, except that a negative intermediate
    // wraps to a 32-bit value instead of being corrected: that wrap is part of the cipher.
    std::uint8_t B() {
        if (pm_position == 3) {
            const std::uint32_t q = pm_state / 127773u;
            const std::uint32_t r = pm_state % 127773u;
            pm_state = r * 16807u - q * 2836u;
            if (pm_state == 0) pm_state = 2147483647u;
            pm_position = 0;
        }
        return std::uint8_t(pm_state >> (8 * pm_position++));
    }
};

// B's step, as Generators::B() takes it. Schrage's r * 16807 - q * 2836 equals
// 16807 * s - q * (2^31 - 1) modulo 2^32, so the product and the quotient no longer wait for
// each other; the quotient is the high half of one multiplication, exact for every 32-bit
// state (Lemire, Kaser and Kurz, 2019).
inline std::uint32_t pm_next_state(std::uint32_t state) {
    constexpr std::uint64_t kQuotientMagic = ~std::uint64_t(0) / 127773u + 1;
    __extension__ using Wide = unsigned __int128;
    const auto q = std::uint32_t(Wide(kQuotientMagic) * state >> 64);
    const std::uint32_t next = state * 16807u + q - (q << 31);
    return next == 0 ? 2147483647u : next;
}

// The next count bytes of A, exactly as count calls of Generators::A() give them.
void draw_lcg_bytes(Generators& g, std::uint8_t* out, std::uint32_t count);
// The next count bytes of B, exactly as count calls of Generators::B() give them.
void draw_pm_bytes(Generators& g, std::uint8_t* out, std::uint32_t count);

enum class Generator { Lcg, Pm };

struct RunSource;

// One generator's bytes, handed out of the run in hand.
class DrawStream {
  public:
    explicit DrawStream(Generator which) : which_(which) {}
    DrawStream(const DrawStream&) = delete;
    DrawStream& operator=(const DrawStream&) = delete;

    std::uint8_t next() {
        if (next_ == end_) refill();
        return *next_++;
    }
    void take(std::uint8_t* out, std::uint32_t count);

    // The state behind the last byte handed out (only this generator's half is meaningful).
    Generators where() const;
    // Starts again from g, dropping whatever was drawn ahead.
    void reset(const Generators& g);

  private:
    friend class DrawAhead;
    void refill();

    static constexpr std::uint32_t kOwnRun = 3 * 1024;

    Generator which_;
    Generators run_start_;              // the state the run in hand was drawn from
    Generators run_end_;                // the state after all of it; with no run in hand, the state
    const std::uint8_t* run_ = nullptr; // the run in hand
    const std::uint8_t* next_ = nullptr;
    const std::uint8_t* end_ = nullptr;
    RunSource* source_ = nullptr; // runs drawn by a DrawAhead, while one is attached
    std::uint8_t own_[kOwnRun];   // runs drawn on the calling thread
};

// Both generators, as the cipher routines draw them.
class Draws {
  public:
    std::uint8_t A() { return lcg.next(); }
    std::uint8_t B() { return pm.next(); }
    void take_a(std::uint8_t* out, std::uint32_t count) { lcg.take(out, count); }
    void take_b(std::uint8_t* out, std::uint32_t count) { pm.take(out, count); }

    Generators where() const;
    void reset(const Generators& g);

    DrawStream lcg{Generator::Lcg};
    DrawStream pm{Generator::Pm};
};

// While alive, a second thread draws both streams ahead into small rings; on destruction the
// thread is stopped and joined and the streams go on from the exact state reached. Does
// nothing on a single processor, or when drawing ahead is switched off.
class DrawAhead {
  public:
    explicit DrawAhead(Draws& draws);
    DrawAhead(const DrawAhead&) = delete;
    DrawAhead& operator=(const DrawAhead&) = delete;
    ~DrawAhead();

    // For tests and measurements: whether later DrawAheads start a thread (default: yes,
    // where there is more than one processor).
    static void set_enabled(bool enabled);

  private:
    struct Shared;
    Draws& draws_;
    std::unique_ptr<Shared> shared_;
};

} // namespace tumbler
