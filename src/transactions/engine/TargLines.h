#pragma once

// The line array of a transaction in memory. It holds its lines as a vector of lines would (the same
// size, growth, copies and blanks), but a line past the ones already reached is made only when it is
// first reached: most buffers use two or three of their thirteen lines, and a line is a large record.

#include "records/TransactionRecords.h"

#include <cstddef>

class TargLines {
public:
    TargLines() = default;
    // A transaction copies its lines one by one.
    TargLines(const TargLines&) = delete;
    TargLines& operator=(const TargLines&) = delete;
    ~TargLines();

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    Target& operator[](size_t i) { return *reach(i); }
    const Target& operator[](size_t i) const { return *reach(i); }
    Target& front() { return *reach(0); }
    const Target& front() const { return *reach(0); }
    Target& back() { return *reach(size_ - 1); }
    const Target& back() const { return *reach(size_ - 1); }

    // Walking the array makes every line.
    Target* begin() { return makeAll(); }
    Target* end() { return makeAll() + size_; }
    const Target* begin() const { return makeAll(); }
    const Target* end() const { return makeAll() + size_; }
    // The start of the storage, for index arithmetic on lines reached through operator[]; it makes no line.
    const Target* data() const { return lines_; }

    // As a vector's resize: new lines are blank, made for the current editor. Throws std::bad_alloc.
    void resize(size_t n);
    void clear() { resize(0); }
    // Lines [from, to) := Target(), each line keeping its own workCount.
    void blank(size_t from, size_t to);

    // For tests: every line made at once, as a plain vector would.
    static void setMakeAllAtOnce(bool on);

private:
    Target* reach(size_t i) const {
        if (i >= made_) {
            makeUpTo(i + 1 < size_ ? i + 1 : size_);
        }
        return lines_ + i;
    }
    void makeUpTo(size_t n) const;
    Target* makeAll() const {
        makeUpTo(size_);
        return lines_;
    }
    void release();

    Target* lines_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
    // Lines [0, made_) exist; the others are blank lines not yet made, for the editor blankUser_.
    mutable size_t made_ = 0;
    TFUserRef blankUser_;
};
