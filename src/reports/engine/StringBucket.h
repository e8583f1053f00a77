#pragma once

// The labels of a built report: up to fifteen growable text buckets addressed by a 32-bit string id, so
// that a whole group of labels goes at once when a report is rebuilt. Main thread only.

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// Top four bits: the bucket number (1-15); low 28 bits: the text's offset in it.
using StringBucketStrID = uint32_t;

// One bucket: each text is stored as the marker byte '4', the text and a zero.
class BucketType {
public:
    static constexpr uint32_t kGrowStep = 512;
    static constexpr uint32_t kMaxBytes = 0x1000000;

    // The offset of the text's first byte; 0 when the text is null or the bucket may not grow to hold it.
    uint32_t BucketAddString(const char* text);
    // Grows in steps of 512 bytes until `needed` more bytes fit; false past 16 MiB.
    bool MaybeGrowBucket(uint32_t needed);
    // The text at the offset; null (and an internal error) for an offset outside the used bytes or not
    // at the start of a text.
    const char* Get(uint32_t offset) const;

    uint32_t totAlloc() const { return uint32_t(theStringMess_.size()); }
    uint32_t totUsed() const { return totUsed_; }

private:
    uint32_t totUsed_ = 0;
    std::vector<char> theStringMess_;
};

class StringBucket {
public:
    static constexpr StringBucketStrID kNullStrID = 0;
    static constexpr int kBucketCount = 15;

    StringBucket() = default;

    // The number (1-15) of a new empty bucket in the first free slot; 0 (and an internal error) when all
    // fifteen are used.
    uint16_t AddBucket();
    // Adds a text to *bucket (made first when it holds 0; bucket 1 when the pointer is null). The null id
    // when the text could not be stored.
    StringBucketStrID AddString(uint16_t* bucket, const char* text);
    StringBucketStrID AddString(uint16_t* bucket, const QString& text);
    // Adds string `index` of string list 9450.
    StringBucketStrID Load(uint16_t* bucket, int index);
    const char* Get(StringBucketStrID id) const;
    // "" for a null id.
    QString GetNSString(StringBucketStrID id) const;
    static bool StrIDIsNull(StringBucketStrID id) { return id < 0x10000000u || (id & 0x0FFFFFFFu) == 0; }
    // Empties a slot with every text in it; a number outside 1-15 is an internal error.
    void FreeBucket(uint16_t bucket);
    bool HasBucket(uint16_t bucket) const {
        return bucket >= 1 && bucket <= kBucketCount && slots_[bucket - 1] != nullptr;
    }
    const BucketType* bucket(uint16_t number) const {
        return HasBucket(number) ? slots_[number - 1].get() : nullptr;
    }

private:
    std::array<std::unique_ptr<BucketType>, kBucketCount> slots_;
};
