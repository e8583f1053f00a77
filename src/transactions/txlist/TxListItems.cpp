/*
 * Stores fixed-size elements in a row of chunks and shifts the balances of long runs of them
 * without rewriting every element at once. Lookups go through starts_, with lastChunk_ as a hint,
 * so insert, erase and reorder have to keep chunks_, starts_ and count_ in step. shiftBalances
 * changes the chunk it lands in and queues the shift on later ones; at, and next through it,
 * settle that queue before handing out an element. Sums run on signed cents where both sides are
 * plain money, and through BalAdd or BalSubtract otherwise. reset has to set a nonzero element
 * size before insert will accept anything.
 */
#include "transactions/txlist/TxListItems.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Byte offset of the balance in an element. A balance takes six bytes, two of flags and four of
// magnitude, so shifting needs elements of at least ten bytes.
constexpr size_t kAmountAt = 4;
constexpr size_t kChunkBytes = 16384;
constexpr uint32_t kMinChunkItems = 8;
constexpr uint32_t kMaxChunkItems = 1024;
// Pending shifts a chunk keeps before it settles them, which bounds the memory of a chunk nobody reads.
constexpr size_t kMaxPending = 64;
// Widened to 64 bits before the multiplication, so the product is not held to 32 bits.
constexpr int64_t kMaxCents = int64_t(kBalMaxDollars) * 100 + kBalMaxCents;

// Plain money kept to the cent as signed cents; false for quantities, percentages, empty, error, zero and
// out-of-range cents, which go through the general arithmetic.
bool plainCents(uint16_t flags, uint32_t magnitude, int64_t& cents) {
    const uint8_t low = uint8_t(flags & 0x00FF);
    const uint8_t c = uint8_t(flags >> 8);
    // The low byte may hold nothing but the sign bit; the high byte is the cents.
    if ((low & ~kBalNegativeBit) != 0 || c > kBalMaxCents || (magnitude == 0 && c == 0)) {
        return false;
    }
    // Magnitude 12 with 34 in the high byte gives 1234, or -1234 with the sign bit set.
    cents = int64_t(magnitude) * 100 + c;
    if (low & kBalNegativeBit) {
        cents = -cents;
    }
    return true;
}

bool readCents(const uint8_t* at, int64_t& cents) {
    uint16_t flags = 0;
    uint32_t magnitude = 0;
    // Copied rather than read through a cast pointer: the magnitude starts at byte 6 of the
    // element, which need not be aligned for a 32-bit read.
    std::memcpy(&flags, at, 2);
    std::memcpy(&magnitude, at + 2, 4);
    return plainCents(flags, magnitude, cents);
}

// Signed cents in the form BalAdd gives them (a zero result is positive zero).
void writeCents(uint8_t* at, int64_t r) {
    const int64_t m = r < 0 ? -r : r;
    // For r = -1234, m is 1234: 34 goes to the high byte beside the sign bit, and 12 becomes the
    // magnitude. The caller has already checked the range.
    const uint16_t rf = uint16_t((uint16_t(m % 100) << 8) | (r < 0 ? kBalNegativeBit : 0));
    const uint32_t rm = uint32_t(m / 100);
    std::memcpy(at, &rf, 2);
    std::memcpy(at + 2, &rm, 4);
}

// One shift of one balance: on signed cents where both sides are money to the cent and the result
// stays in range, else through the general arithmetic. `fast` says whether `d` holds the amount's cents.
void shiftOne(uint8_t* at, BalType amount, bool subtract, bool fast, int64_t d) {
    int64_t v = 0;
    if (fast && readCents(at, v)) {
        const int64_t r = v + d;
        // Nothing has been written yet, so a result out of range falls through to the general
        // arithmetic with the old balance still in place.
        if ((r < 0 ? -r : r) <= kMaxCents) {
            writeCents(at, r);
            return;
        }
    }
    TxWriteBal(at, subtract ? BalSubtract(TxReadBal(at), amount) : BalAdd(TxReadBal(at), amount));
}

} // namespace

BalType TxReadBal(const uint8_t* at) {
    uint16_t flags = 0;
    uint32_t magnitude = 0;
    std::memcpy(&flags, at, 2);
    std::memcpy(&magnitude, at + 2, 4);
    BalType b;
    b.SetRaw(flags, magnitude);
    return b;
}

void TxWriteBal(uint8_t* at, BalType b) {
    const uint16_t flags = b.FlagWord();
    const uint32_t magnitude = b.Magnitude();
    std::memcpy(at, &flags, 2);
    std::memcpy(at + 2, &magnitude, 4);
}

void TxShiftRunningBalances(uint8_t* items, size_t itemSize, uint32_t count, BalType amount, bool subtract) {
    int64_t d = 0;
    // The amount is converted once for the whole run. If it is not plain money, fast is false and
    // d is not used.
    const bool fast = plainCents(amount.FlagWord(), amount.Magnitude(), d);
    if (subtract) {
        d = -d;
    }
    for (uint32_t i = 0; i < count; ++i) {
        shiftOne(items + size_t(i) * itemSize + kAmountAt, amount, subtract, fast, d);
    }
}

void TxListItems::reset(uint16_t itemSize) {
    itemSize_ = itemSize;
    // 100-byte elements give 16384 / 100 = 163 to a chunk. 4000-byte ones would give 4 and are
    // raised to 8, so such a chunk outgrows kChunkBytes; 10-byte ones would give 1638 and are cut
    // to 1024. Size zero is handled apart to avoid dividing by it.
    chunkItems_ = itemSize == 0 ? 1
                                : std::clamp<uint32_t>(uint32_t(kChunkBytes / itemSize), kMinChunkItems,
                                                       kMaxChunkItems);
    clear();
}

void TxListItems::clear() {
    chunks_.clear();
    starts_.clear();
    count_ = 0;
    lastChunk_ = 0;
}

bool TxListItems::newChunk(Chunk& c, size_t room) {
    try {
        c.bytes.reserve(room);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Finds the chunk holding index, which must be below count_. The hint may be out of date, so it is
// checked against the chunk's present range before use; testing index >= starts_[hint] first keeps
// the unsigned subtraction from wrapping.
uint32_t TxListItems::chunkOf(uint32_t index) const {
    const uint32_t hint = lastChunk_;
    if (hint < chunks_.size() && index >= starts_[hint] && index - starts_[hint] < itemsIn(chunks_[hint])) {
        return hint;
    }
    // The first start greater than index belongs to the chunk after the wanted one. With starts 0,
    // 100, 250 and index 100, that is position 2, so the answer is chunk 1.
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), index);
    lastChunk_ = uint32_t(after - starts_.begin()) - 1;
    return lastChunk_;
}

// Rebuilds the starts from the given chunk on, trusting the entries before it. It also resizes
// starts_ to match chunks_ after a chunk was put in.
void TxListItems::renumberFrom(uint32_t chunk) {
    starts_.resize(chunks_.size());
    uint32_t at = chunk == 0 ? 0 : starts_[chunk - 1] + itemsIn(chunks_[chunk - 1]);
    for (size_t c = chunk; c < chunks_.size(); ++c) {
        starts_[c] = at;
        at += itemsIn(chunks_[c]);
    }
}

// Makes the chunk's pending shifts. While every shift and the element are money to the cent and the
// element's balance keeps one sign and stays in range through all of them, the shifts one by one come
// to the element plus their sum, which is then written at once.
void TxListItems::settle(Chunk& c) const {
    if (c.pending.empty()) {
        return;
    }
    std::vector<int64_t> cents(c.pending.size());
    bool allPlain = true;
    // low and high begin at 0, so the range they span includes the element's balance before the
    // first shift.
    int64_t sum = 0, low = 0, high = 0;
    for (size_t k = 0; k < c.pending.size(); ++k) {
        const Shift& s = c.pending[k];
        int64_t d = 0;
        if (!plainCents(s.amount.FlagWord(), s.amount.Magnitude(), d)) {
            allPlain = false;
        }
        cents[k] = s.subtract ? -d : d;
        sum += cents[k];
        low = std::min(low, sum);
        high = std::max(high, sum);
    }
    const uint32_t n = itemsIn(c);
    for (uint32_t i = 0; i < n; ++i) {
        uint8_t* at = c.bytes.data() + size_t(i) * itemSize_ + kAmountAt;
        int64_t v = 0;
        // Shifts of +300 and -700 give sum -400, low -400, high 300. A balance of 500 stays
        // between 100 and 800, so 100 is written directly. A balance of 200 would end at -200,
        // crossing zero, and takes the shifts one by one, as does one that would leave the range
        // midway.
        if (allPlain && readCents(at, v) && (v + low > 0 || v + high < 0) && v + low >= -kMaxCents &&
            v + high <= kMaxCents) {
            writeCents(at, v + sum);
            continue;
        }
        // Goes in queue order, because the general arithmetic may depend on the values in between.
        for (size_t k = 0; k < c.pending.size(); ++k) {
            const Shift& s = c.pending[k];
            int64_t d = 0;
            const bool fast = plainCents(s.amount.FlagWord(), s.amount.Magnitude(), d);
            shiftOne(at, s.amount, s.subtract, fast, cents[k]);
        }
    }
    c.pending.clear();
}

uint8_t* TxListItems::at(uint32_t index) const {
    if (index >= count_) {
        return nullptr;
    }
    const uint32_t c = chunkOf(index);
    Chunk& chunk = chunks_[c];
    settle(chunk);
    return chunk.bytes.data() + size_t(index - starts_[c]) * itemSize_;
}

// Leaves the pending shifts queued, so it costs no settling.
const uint8_t* TxListItems::peek(uint32_t index) const {
    if (index >= count_) {
        return nullptr;
    }
    const uint32_t c = chunkOf(index);
    return chunks_[c].bytes.data() + size_t(index - starts_[c]) * itemSize_;
}

// Looks for the chunk whose bytes contain the pointer, then turns the offset into an index. The
// result comes from at, so the following element is settled even when it opens another chunk, and
// stepping past the last one gives nullptr.
uint8_t* TxListItems::next(const uint8_t* element) const {
    if (!element) {
        return nullptr;
    }
    for (size_t c = 0; c < chunks_.size(); ++c) {
        const uint8_t* first = chunks_[c].bytes.data();
        const uint8_t* end = first + chunks_[c].bytes.size();
        if (element >= first && element < end) {
            const uint32_t local = uint32_t(size_t(element - first) / itemSize_);
            return at(starts_[c] + local + 1);
        }
    }
    return nullptr;
}

uint8_t* TxListItems::insert(uint32_t index) {
    if (index > count_ || itemSize_ == 0) {
        return nullptr;
    }
    const size_t room = size_t(chunkItems_) * itemSize_;
    uint32_t c = 0;
    if (chunks_.empty()) {
        Chunk first;
        if (!newChunk(first, room)) {
            return nullptr;
        }
        chunks_.push_back(std::move(first));
        starts_.push_back(0);
    } else if (index == count_) {
        c = uint32_t(chunks_.size()) - 1;
    } else {
        // An index inside the list goes to the chunk that now holds the element there, and that
        // element moves up by one.
        c = chunkOf(index);
        // At the head of a full chunk, the end of the one before may have room.
        if (c > 0 && index == starts_[c] && itemsIn(chunks_[c]) >= chunkItems_ &&
            itemsIn(chunks_[c - 1]) < chunkItems_) {
            --c;
        }
    }
    try {
        if (itemsIn(chunks_[c]) >= chunkItems_) {
            Chunk added;
            if (!newChunk(added, room)) {
                return nullptr;
            }
            // Appending starts a fresh chunk instead of splitting, so a list filled in order ends
            // up with full chunks.
            if (index == count_) {
                // Filling in order: a new chunk at the end.
                chunks_.push_back(std::move(added));
                starts_.push_back(count_);
                c = uint32_t(chunks_.size()) - 1;
            } else {
                // A full chunk in the middle is split in halves; its later half takes no pending shift.
                settle(chunks_[c]);
                std::vector<uint8_t>& full = chunks_[c].bytes;
                const size_t half = size_t(chunkItems_ / 2) * itemSize_;
                // Only bytes are copied to the new chunk, so shifts still queued on the old one
                // would be lost to these elements without the settle above.
                added.bytes.assign(full.begin() + std::ptrdiff_t(half), full.end());
                chunks_.insert(chunks_.begin() + c + 1, std::move(added));
                chunks_[c].bytes.resize(half);
                renumberFrom(c);
                // With 163 to a chunk, the first half keeps 81 and the second gets 82. Local
                // position 81 still goes at the end of the first half; 82 and up go to the second.
                if (index - starts_[c] > chunkItems_ / 2) {
                    ++c;
                }
            }
        }
        Chunk& chunk = chunks_[c];
        // The new element must not take shifts made before it came.
        settle(chunk);
        const size_t local = size_t(index - starts_[c]) * itemSize_;
        chunk.bytes.insert(chunk.bytes.begin() + std::ptrdiff_t(local), itemSize_, uint8_t(0));
        ++count_;
        // Elements in later chunks have all moved up by one index.
        for (size_t k = c + 1; k < chunks_.size(); ++k) {
            ++starts_[k];
        }
        // The new element's chunk becomes the hint, since the next access is likely to be near it.
        lastChunk_ = c;
        return chunk.bytes.data() + local;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void TxListItems::erase(uint32_t index) {
    if (index >= count_) {
        return;
    }
    const uint32_t c = chunkOf(index);
    Chunk& chunk = chunks_[c];
    const size_t local = size_t(index - starts_[c]) * itemSize_;
    // Queued shifts can stay: they are still owed to the elements left in this chunk.
    chunk.bytes.erase(chunk.bytes.begin() + std::ptrdiff_t(local),
                      chunk.bytes.begin() + std::ptrdiff_t(local + itemSize_));
    --count_;
    uint32_t later = c + 1;
    // An empty chunk is dropped with its start, so no two chunks share a start. The ones after it
    // slide down a place, which is why the renumbering then begins at c itself.
    if (chunk.bytes.empty()) {
        chunks_.erase(chunks_.begin() + c);
        starts_.erase(starts_.begin() + c);
        later = c;
    }
    for (size_t k = later; k < chunks_.size(); ++k) {
        --starts_[k];
    }
    lastChunk_ = 0;
}

// Builds the new chunks on the side and swaps them in at the end, so running out of memory while
// copying leaves the old order. The order must name each index from 0 to count_ - 1 once.
bool TxListItems::reorder(const std::vector<uint32_t>& order) {
    if (order.size() != count_) {
        return false;
    }
    std::vector<Chunk> sorted;
    std::vector<uint32_t> starts;
    try {
        const size_t room = size_t(chunkItems_) * itemSize_;
        for (uint32_t i = 0; i < count_; ++i) {
            if (i % chunkItems_ == 0) {
                Chunk c;
                c.bytes.reserve(room);
                sorted.push_back(std::move(c));
                starts.push_back(i);
            }
            // Read through at, not peek: the new chunks start with no queue, so each balance must
            // be up to date when its bytes are copied.
            const uint8_t* from = at(order[i]);
            sorted.back().bytes.insert(sorted.back().bytes.end(), from, from + itemSize_);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    chunks_.swap(sorted);
    starts_.swap(starts);
    lastChunk_ = 0;
    return true;
}

// A pointer already held into a later chunk shows the old balance until at or next reaches that
// chunk again.
void TxListItems::shiftBalances(uint32_t from, BalType amount, bool subtract) {
    if (from >= count_) {
        return;
    }
    uint32_t c = chunkOf(from);
    Chunk& first = chunks_[c];
    // Older shifts cover the whole chunk while this one starts partway in, so they are made first
    // and this one is applied directly.
    settle(first);
    const uint32_t local = from - starts_[c];
    TxShiftRunningBalances(first.bytes.data() + size_t(local) * itemSize_, itemSize_, itemsIn(first) - local,
                           amount, subtract);
    // These chunks lie wholly after from, so one queue entry stands for all their elements.
    for (++c; c < chunks_.size(); ++c) {
        Chunk& later = chunks_[c];
        if (later.pending.size() >= kMaxPending) {
            settle(later);
        }
        try {
            later.pending.push_back(Shift{amount, subtract});
        } catch (const std::bad_alloc&) {
            // Made at once instead.
            TxShiftRunningBalances(later.bytes.data(), itemSize_, itemsIn(later), amount, subtract);
        }
    }
}
