// Wipe: every kind of holder is left empty; storage it alone owns is zero, spare room included;
// a buffer shared with another holder is let go without being copied or changed under that holder.
#include "secret/Wipe.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Longer than common small-string buffers, so a std::string holding it keeps it on the heap,
// unlike "short" below.
constexpr char kSecret[] = "correct horse battery staple, forty-one chars";

// What one case observed, compared field by field with the values that case expects.
struct Seen {
    bool holderEmpty = false;
    bool storageZero = false;    // every byte the holder owned, spare room included
    bool otherHolderKept = true; // a holder sharing the buffer still has the secret, uncopied
};

// Comparing with Char(0) lets the same check serve char storage and QChar storage.
template <typename Char> bool AllZero(const Char* start, qsizetype count) {
    return std::all_of(start, start + count, [](Char c) { return c == Char(0); });
}

// The allocation of a detached Qt buffer, looked at after Wipe kept it zeroed.
template <typename Holder> bool AllocationZero(Holder& holder) {
    // The allocation begins freeSpaceAtBegin elements before data(), and constAllocatedCapacity
    // counts the whole block, so bytes before the data and after its end are checked as well.
    auto& buffer = holder.data_ptr();
    return AllZero(buffer.data() - buffer.freeSpaceAtBegin(), buffer.constAllocatedCapacity());
}

// holder is a by-value copy of the shared constant; detach gives it a buffer of its own before
// shape runs, so Wipe meets a buffer no other holder uses.
template <typename Holder> Seen Unshared(Holder holder, void (*shape)(Holder&)) {
    holder.detach();
    shape(holder);
    Wipe(holder);
    return {holder.isEmpty(), AllocationZero(holder), true};
}

// kept detaches so that it does not share the global constant's buffer, and copy then shares
// kept's buffer. After Wipe(copy), kept must still equal the secret at the same address, which
// shows the wipe neither wrote through the shared block nor forced kept to detach. storageZero
// stays false because the storage was never copy's alone.
template <typename Holder> Seen Shared(const Holder& secret) {
    Holder kept = secret;
    kept.detach();
    Holder copy = kept;
    const auto* buffer = kept.constData();
    Wipe(copy);
    return {copy.isEmpty(), false, kept == secret && kept.constData() == buffer};
}

const QByteArray kBytes(kSecret);
const QString kText = QString::fromLatin1(kSecret);

struct Case {
    std::string name;
    std::function<Seen()> wipe;
    Seen expected;
};

// The same four cases for each kind of Qt holder.
template <typename Holder>
std::vector<Case> QtCases(const std::string& kind, const Holder& secret) {
    // Captures secret by value, so that every run of a case starts from a fresh copy.
    const auto unshared = [secret](void (*shape)(Holder&)) {
        return [secret, shape] { return Unshared<Holder>(secret, shape); };
    };
    // chop(20) leaves the cut tail in spare room after the end, and removing the front may leave
    // free space before data(); AllocationZero covers both.
    return {
        {kind, unshared([](Holder&) {}), {true, true, true}},
        {kind + " shortened, the tail left in spare room",
         unshared([](Holder& h) { h.chop(20); }),
         {true, true, true}},
        {kind + " with the front removed",
         unshared([](Holder& h) { h.remove(0, 8); }),
         {true, true, true}},
        {kind + " shared with another holder",
         [secret] { return Shared(secret); },
         {true, false, true}},
    };
}

const Case kCases[] = {
    {"bytes over read-only memory, never written",
     [] {
         // The view points at kSecret itself without copying; the case needs the view emptied
         // while kSecret is unchanged, which kBytes == QByteArray(kSecret) checks.
         QByteArray view = QByteArray::fromRawData(kSecret, sizeof kSecret - 1);
         Wipe(view);
         return Seen{view.isEmpty(), false, kBytes == QByteArray(kSecret)};
     },
     {true, false, true}},
    {"std::string on the heap",
     [] {
         std::string text(kSecret);
         // resize(10) leaves the rest of the secret in spare capacity beyond size(), which the
         // check up to capacity() covers.
         text.resize(10);
         Wipe(text);
         return Seen{text.empty(), AllZero(text.data(), qsizetype(text.capacity())), true};
     },
     {true, true, true}},
    {"std::string held inside the object",
     [] {
         // "short" fits in the object's own buffer, so there is no heap block, yet its bytes must
         // still be zeroed.
         std::string text("short");
         Wipe(text);
         return Seen{text.empty(), AllZero(text.data(), qsizetype(text.capacity())), true};
     },
     {true, true, true}},
    {"SecretBytes",
     [] {
         SecretBytes secret(kSecret, sizeof kSecret - 1);
         Wipe(secret);
         // SecretBytes counts only when empty with no capacity left; storageZero is set directly,
         // since no storage remains to look at.
         return Seen{secret.isEmpty() && secret.capacity() == 0, true, true};
     },
     {true, true, true}},
    {"a plain array",
     [] {
         std::array<unsigned char, 32> bytes{};
         // Filled with a non-zero pattern so that zeros afterwards come from Wipe, not from the {}
         // initialisation.
         bytes.fill(0xA5);
         Wipe(bytes);
         // An array cannot be emptied, so holderEmpty is set to true and only its bytes are
         // checked.
         return Seen{true, AllZero(bytes.data(), qsizetype(bytes.size())), true};
     },
     {true, true, true}},
};

TEST(Wipe, EveryKindOfHolderIsEmptiedAndOnlyItsOwnStorageOverwritten) {
    std::vector<Case> cases = QtCases("bytes", kBytes);
    for (Case& c : QtCases("text", kText)) cases.push_back(c);
    // Four Qt cases for bytes, four for text, then the five fixed cases: thirteen in all.
    cases.insert(cases.end(), std::begin(kCases), std::end(kCases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Seen seen = c.wipe();
        EXPECT_EQ(seen.holderEmpty, c.expected.holderEmpty);
        EXPECT_EQ(seen.storageZero, c.expected.storageZero);
        EXPECT_EQ(seen.otherHolderKept, c.expected.otherHolderKept);
    }
}

} // namespace
