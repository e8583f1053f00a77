#pragma once

// One index of a list: a sequence of record numbers addressed by position (position 0 included), kept in
// chunks of a few hundred entries so that placing, taking or moving an entry touches one chunk and the
// chunks' start positions, never every later entry. A record number that stands once in the sequence is
// found by a map from number to chunk; a number that stands more than once (or 0 and below) is looked for
// from the front, so every answer is the one a plain array would give.
//
// Chunks and the map are shared between copies until one of them changes (a display index copied whole
// from index 1 costs the chunk pointers), and copying a range back skips the chunks both still share.
//
// Main thread only: reads keep the last chunk they used.

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

class EdListOrder {
public:
    static constexpr size_t npos = size_t(-1);

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = int16_t;
        using difference_type = std::ptrdiff_t;
        using reference = int16_t;
        using pointer = void;

        const_iterator() = default;
        const_iterator(const EdListOrder* order, size_t position) : order_(order), position_(position) {}
        int16_t operator*() const { return (*order_)[position_]; }
        int16_t operator[](difference_type n) const {
            return (*order_)[size_t(difference_type(position_) + n)];
        }
        const_iterator& operator++() { return ++position_, *this; }
        const_iterator operator++(int) { return {order_, position_++}; }
        const_iterator& operator--() { return --position_, *this; }
        const_iterator operator--(int) { return {order_, position_--}; }
        const_iterator& operator+=(difference_type n) {
            return position_ = size_t(difference_type(position_) + n), *this;
        }
        const_iterator& operator-=(difference_type n) { return *this += -n; }
        friend const_iterator operator+(const_iterator i, difference_type n) { return i += n; }
        friend const_iterator operator+(difference_type n, const_iterator i) { return i += n; }
        friend const_iterator operator-(const_iterator i, difference_type n) { return i -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
            return difference_type(a.position_) - difference_type(b.position_);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) {
            return a.position_ == b.position_;
        }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) {
            return a.position_ <=> b.position_;
        }
        size_t position() const { return position_; }

    private:
        const EdListOrder* order_ = nullptr;
        size_t position_ = 0;
    };

    // What a writable position gives: idx[p] = rec writes through set().
    class Slot {
    public:
        Slot(EdListOrder& order, size_t position) : order_(order), position_(position) {}
        operator int16_t() const { return static_cast<const EdListOrder&>(order_)[position_]; }
        Slot& operator=(int16_t rec) {
            order_.set(position_, rec);
            return *this;
        }
        Slot& operator=(const Slot& other) { return *this = int16_t(other); }

    private:
        EdListOrder& order_;
        size_t position_;
    };

    EdListOrder() = default;
    EdListOrder(const std::vector<int16_t>& recs) { assign(recs); }
    EdListOrder& operator=(const std::vector<int16_t>& recs) {
        assign(recs);
        return *this;
    }
    // The sequence as an array (a saved order, a sort's input).
    operator std::vector<int16_t>() const { return slice(0, size_); }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size_}; }

    int16_t operator[](size_t position) const;
    Slot operator[](size_t position) { return {*this, position}; }
    void set(size_t position, int16_t rec);
    void assign(const std::vector<int16_t>& recs);
    void resize(size_t n, int16_t fill = 0);
    void clear() { assign({}); }
    // Positions first..last - 1.
    std::vector<int16_t> slice(size_t first, size_t last) const;
    // Writes recs over positions first.. first + recs.size() - 1 (all inside the sequence).
    void overwrite(size_t first, const std::vector<int16_t>& recs);

    // The first position in first..last - 1 that holds rec; `last` when none.
    size_t find(int16_t rec, size_t first = 0, size_t last = npos) const;
    // The entry at `from` goes to `to`; the entries between close up behind it.
    void move(size_t from, size_t to);
    // As std::rotate over positions: first..last - 1 end up as middle..last - 1, then first..middle - 1.
    void rotate(size_t first, size_t middle, size_t last);
    // Positions first..last - 1 take the entries of `source` at the same positions (both hold them).
    void copyRange(const EdListOrder& source, size_t first, size_t last);

    friend bool operator==(const EdListOrder& a, const EdListOrder& b) {
        return a.slice(0, a.size_) == b.slice(0, b.size_);
    }
    friend bool operator==(const EdListOrder& a, const std::vector<int16_t>& b) {
        return a.slice(0, a.size_) == b;
    }

    // For tests: the number of chunks and their largest size.
    size_t chunkCount() const { return chunks_.size(); }
    static size_t chunkLimit();

private:
    using Chunk = std::vector<int16_t>;
    struct Located {
        size_t chunk;
        size_t offset;
    };

    Located locate(size_t position) const;
    // The chunk, unshared, to change.
    Chunk& own(size_t chunk);
    void copyPiece(const EdListOrder& source, Located at, size_t p, size_t n);
    void count(int16_t rec, int delta, uint16_t id);
    void insertAt(size_t position, const std::vector<int16_t>& recs);
    void eraseRange(size_t first, size_t last);
    void splitIfLarge(size_t chunk);
    void dropIfEmpty(size_t chunk);
    void restart(size_t fromChunk);
    uint16_t newId();

    std::vector<std::shared_ptr<Chunk>> chunks_;
    // Per chunk: its first position, and its id (what the map names; stable while the chunk lives).
    std::vector<uint32_t> starts_;
    std::vector<uint16_t> ids_;
    // Per id: the chunk's place in chunks_; freed ids are taken again.
    std::vector<uint16_t> placeOfId_;
    std::vector<uint16_t> freeIds_;
    // Per record number (1 and above): how often it stands in the sequence, and the id of a chunk that
    // holds it; in pages shared between copies like the chunks.
    static constexpr size_t kPageBits = 8;
    static constexpr size_t kPageMask = (size_t(1) << kPageBits) - 1;
    struct Page {
        std::array<uint16_t, size_t(1) << kPageBits> counts{};
        std::array<uint16_t, size_t(1) << kPageBits> chunkOf{};
    };
    uint16_t countOf(int16_t rec) const;
    // The record number's page, unshared, to change.
    Page& page(int16_t rec) const;
    mutable std::vector<std::shared_ptr<Page>> pages_;
    size_t size_ = 0;
    mutable size_t lastChunk_ = 0;
};
