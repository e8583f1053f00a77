/*
 * Stores label texts in bucket slots and turns each into a 32-bit id that leads back to it.
 * AddString picks or makes the bucket, BucketAddString appends the bytes, and the slot number and
 * byte offset are packed into the id, which Get unpacks and checks. A pointer from Get holds only
 * until its bucket next grows or is freed, because growth may move the bytes.
 */
#include "reports/engine/StringBucket.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/ErrorHandler.h"

#include <cstring>

namespace {

constexpr char kMarker = '4';
constexpr char kFile[] = "Code/reports/reputil";
constexpr int16_t kBucketFull = 276;
constexpr int16_t kBadBucket = 278;
constexpr int16_t kBadStrID = 279;
constexpr int16_t kLabelList = 9450;

} // namespace

bool BucketType::MaybeGrowBucket(uint32_t needed) {
    uint64_t alloc = theStringMess_.size();
    // The test is >=, so at least one byte stays spare after an add. On failure the vector is left
    // as it was.
    while (uint64_t(needed) + totUsed_ >= alloc) {
        if (alloc >= kMaxBytes)
            return false;
        alloc += kGrowStep;
    }
    theStringMess_.resize(size_t(alloc), 0);
    return true;
}

uint32_t BucketType::BucketAddString(const char* text) {
    if (!text)
        return 0;
    const size_t length = std::strlen(text);
    if (length + 2 >= kMaxBytes || !MaybeGrowBucket(uint32_t(length + 2)))
        return 0;
    char* at = theStringMess_.data() + totUsed_;
    at[0] = kMarker;
    std::memcpy(at + 1, text, length);
    at[length + 1] = 0;
    // Offsets start at 1, which leaves 0 free to mean failure. In an empty bucket "Total" takes 7
    // bytes and gets offset 1; the next text gets 8.
    const uint32_t offset = totUsed_ + 1;
    totUsed_ += uint32_t(length + 2);
    return offset;
}

const char* BucketType::Get(uint32_t offset) const {
    if (offset == 0 || offset >= totUsed_) {
        ErrorHandler(kFile, 806, kBadStrID, 0, 1);
        return nullptr;
    }
    // A text starts right after its marker, and the marker right after the previous text's zero.
    if (theStringMess_[offset - 1] != kMarker || (offset >= 2 && theStringMess_[offset - 2] != 0)) {
        ErrorHandler(kFile, 813, kBadStrID, 1, 1);
        return nullptr;
    }
    return theStringMess_.data() + offset;
}

uint16_t StringBucket::AddBucket() {
    for (int i = 0; i < kBucketCount; ++i) {
        if (!slots_[i]) {
            slots_[i] = std::make_unique<BucketType>();
            return uint16_t(i + 1);
        }
    }
    ErrorHandler(kFile, 627, kBucketFull, 0, 1);
    return 0;
}

StringBucketStrID StringBucket::AddString(uint16_t* bucket, const char* text) {
    uint16_t number = 1;
    if (bucket) {
        if (*bucket == 0)
            *bucket = AddBucket();
        if (*bucket == 0)
            return kNullStrID;
        if (*bucket > kBucketCount) {
            ErrorHandler(kFile, 674, kBadBucket, *bucket, 1);
            return kNullStrID;
        }
        number = *bucket;
    } else if (!slots_[0] && AddBucket() != 1) {
        return kNullStrID;
    }
    // A number whose slot was freed is still accepted: its bucket is made anew here, so callers
    // may keep the number across rebuilds.
    if (!slots_[number - 1])
        slots_[number - 1] = std::make_unique<BucketType>();
    const uint32_t offset = slots_[number - 1]->BucketAddString(text);
    if (offset == 0)
        return kNullStrID;
    // Adding 0x10000000 makes the top digit the bucket number: offset 8 in bucket 2 becomes
    // 0x20000008. Offsets stay below 2^28, so they never spill into it.
    return ((uint32_t(number - 1) << 28) | offset) + 0x10000000u;
}

StringBucketStrID StringBucket::AddString(uint16_t* bucket, const QString& text) {
    return AddString(bucket, text.toUtf8().constData());
}

StringBucketStrID StringBucket::Load(uint16_t* bucket, int index) {
    return AddString(bucket, GetIndStringPtr(kLabelList, uint16_t(index)));
}

const char* StringBucket::Get(StringBucketStrID id) const {
    if (StrIDIsNull(id))
        return nullptr;
    const uint32_t slot = (id >> 28) - 1;
    if (slot >= uint32_t(kBucketCount) || !slots_[slot]) {
        ErrorHandler(kFile, 806, kBadStrID, 0, 1);
        return nullptr;
    }
    return slots_[slot]->Get(id & 0x0FFFFFFFu);
}

QString StringBucket::GetNSString(StringBucketStrID id) const {
    const char* text = Get(id);
    return text ? QString::fromUtf8(text) : QStringLiteral("");
}

void StringBucket::FreeBucket(uint16_t bucket) {
    if (bucket < 1 || bucket > kBucketCount) {
        ErrorHandler(kFile, 641, kBadBucket, bucket, 1);
        return;
    }
    // Drop ids of this bucket with it: once the slot is refilled, an old offset may match a new
    // text.
    slots_[bucket - 1].reset();
}
