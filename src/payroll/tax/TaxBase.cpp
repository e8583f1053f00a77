#include "payroll/tax/TaxBase.h"

#include <QBuffer>
#include <QFile>
#include <QtGlobal>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>
#include <unordered_set>

namespace {

// The step results, shared by every engine: two runs never overlap.
std::array<int32_t, TaxBase::kMaxSteps + 1> stepr{};

// Header fields.
constexpr int32_t kTableNumber = 6 * 256 + 4;
constexpr int32_t kKeptNumber = 12 * 256 + 3;
constexpr int32_t kLawCount = 18 * 256 + 2;
constexpr int32_t kIndexOffset = 20 * 256 + 3;
constexpr int32_t kNamesOffset = 23 * 256 + 3;
constexpr int32_t kNamesLength = 26 * 256 + 2;

// Version header fields.
constexpr int32_t kNext = 0 * 256 + 3;
constexpr int32_t kFirstDate = 3 * 256 + 3;
constexpr int32_t kLastDate = 6 * 256 + 3;
constexpr int32_t kLawMask = 9 * 256 + 2;
constexpr int32_t kVersionMask = 11 * 256 + 2;
constexpr int32_t kPeriodsCode = 13 * 256 + 1;
constexpr int32_t kRounding = 14 * 256 + 1;
constexpr int32_t kOptions = 15 * 256 + 4;
constexpr int32_t kLawFlag = 19 * 256 + 1;
constexpr int32_t kDataOffset = 20 * 256 + 3;
constexpr int32_t kDataLength = 23 * 256 + 2;
constexpr int32_t kStepOffset = 25 * 256 + 3;
constexpr int32_t kStepLength = 28 * 256 + 2;
constexpr int32_t kSpare30 = 30 * 256 + 3;
constexpr int32_t kSpare33 = 33 * 256 + 2;
constexpr int32_t kJurisdiction = 35 * 256 + 3;
constexpr int32_t kLawType = 38 * 256 + 2;
constexpr int32_t kPayer = 40 * 256 + 1;
constexpr int32_t kNamePos = 41 * 256 + 3;

// Givens the engine itself uses.
constexpr int kLaw = 1;
constexpr int kFilingStatus = 2;
constexpr int kPayDate = 3;
constexpr int kWages = 4;
constexpr int kAmount = 6;
constexpr int kPeriods = 18;
constexpr int kRoundingWanted = 25;
constexpr int kMode = 32;
constexpr int kRate = 33;
constexpr int kDateState = 42;
constexpr int kResult = 43;
constexpr int kSaveArea = 60;

constexpr uint32_t kRateScale = 100000;

// Nothing beyond the last byte that 3-byte offsets and 2-byte lengths can reach is ever read.
constexpr qint64 kMaxTableBytes = 0xFFFFFF + 0xFFFF + 1;

// The decimal value a user typed, read the same in every locale: leading blanks and a plus sign
// allowed, then digits with an optional point; 0 when there is none.
double decimalValue(const char* text) {
    if (!text) {
        return 0.0;
    }
    while (*text == ' ' || *text == '\t') {
        ++text;
    }
    if (*text == '+') {
        ++text;
    }
    double v = 0.0;
    const char* end = text + std::strlen(text);
    const auto r = std::from_chars(text, end, v, std::chars_format::fixed);
    return r.ec == std::errc() && std::isfinite(v) ? v : 0.0;
}

// The whole part of value x scale as the unsigned number the arithmetic reads; negative values count
// as 0 and values beyond 32 bits as the largest.
uint32_t wholeScaled(double value, double scale) {
    const double w = std::trunc(value * scale);
    if (!(w > 0.0)) {
        return 0;
    }
    return w >= 4294967295.0 ? 4294967295u : static_cast<uint32_t>(w);
}

// A rate typed as percent into thousandths of a percent (2.5 gives 2500).
uint32_t rateOfText(const char* text) {
    return TaxBase::muldiv(1, wholeScaled(decimalValue(text), 10000.0), 10);
}

// An amount typed in dollars into cents (12.34 gives 1234).
uint32_t amountOfText(const char* text) {
    return TaxBase::muldiv(1, wholeScaled(decimalValue(text), 1000.0), 10);
}

} // namespace

TaxBase::TaxBase(int32_t defaultDate) : defaultDate_(defaultDate) {}

TaxBase::~TaxBase() = default;

uint32_t TaxBase::muldiv(uint32_t x, uint32_t y, uint32_t d) {
    if (x == 0 || y == 0) {
        return 0;
    }
    const uint64_t product = uint64_t{x} * y;
    if (d == 1) {
        return product >= uint64_t{kOverflow} ? uint32_t{kOverflow} : static_cast<uint32_t>(product);
    }
    if (d == 0) {
        return kOverflow;
    }
    const uint64_t q = product / d;
    if (q >= uint64_t{kOverflow}) {
        return kOverflow;
    }
    // Half up: the first decimal of the quotient is 5 or more.
    const uint64_t rem = product % d;
    return static_cast<uint32_t>(q + (2 * rem >= d ? 1 : 0));
}

int32_t TaxBase::stepResult(int n) {
    return n >= 0 && n <= kMaxSteps ? stepr[static_cast<std::size_t>(n)] : 0;
}

// ---- The file ----

void TaxBase::cc_setfile(const QString& path) {
    cc_close();
    path_ = path;
    bytes_.clear();
    inMemory_ = false;
    bind();
}

void TaxBase::cc_setbytes(const QByteArray& bytes) {
    cc_close();
    path_.clear();
    bytes_ = bytes;
    inMemory_ = true;
    bind();
}

void TaxBase::bind() {
    usable_ = true;
    status_ = kOK;
    failStep_ = 0;
    loaded_ = LoadedLaw{};
    tableNumber_ = 0;
    keptNumber_ = 0;
    lawCount_ = 0;
    cache_.clear();
    // Nothing of an earlier file may be read as part of this one.
    header_ = ByteBlock(100, 0);
    index_ = ByteBlock(200, 0);
    names_ = ByteBlock(200, 0);

    givens_.fill(0);
    givens_[kLaw] = 1;
    givens_[kFilingStatus] = 1;
    givens_[kPayDate] = defaultDate_;
    givens_[kWages] = 100000;
    givens_[kPeriods] = 52;
    givens_[kRoundingWanted] = 1;

    if (!cc_open()) {
        status_ = kCannotOpen; // still usable: every later operation tries again
        return;
    }
    if (!readAt(header_, 0, kFileHeaderSize)) {
        failSetup();
        return;
    }
    keptNumber_ = header_.glong(kKeptNumber);
    lawCount_ = static_cast<int32_t>(header_.glong(kLawCount));
    tableNumber_ = header_.glong(kTableNumber);
    const uint32_t namesLength = header_.glong(kNamesLength);
    if (namesLength > 0 && !readAt(names_, header_.glong(kNamesOffset), namesLength)) {
        failSetup();
        return;
    }
    const uint32_t indexOffset = header_.glong(kIndexOffset);
    if (indexOffset != 0 && lawCount_ > 0 && !readAt(index_, indexOffset, int64_t{3} * lawCount_)) {
        failSetup();
        return;
    }
    cc_close();
    usable_ = true;
    status_ = kOK;
    cc_LoadTaxCache();
}

void TaxBase::failSetup() {
    cc_close();
    usable_ = false;
    status_ = kCannotOpen;
}

int TaxBase::cc_open() {
    if (fork_) {
        return 1;
    }
    // A bound file is read once, whole, and every later operation reads the bytes kept: opening the file
    // for each of a paycheck's lookups costs many times the lookups themselves.
    if (!inMemory_) {
        if (path_.isEmpty()) {
            return 0;
        }
        QFile file(path_);
        if (!file.open(QIODevice::ReadOnly)) {
            return 0;
        }
        bytes_ = file.read(kMaxTableBytes);
        inMemory_ = true;
    }
    auto device = std::make_unique<QBuffer>();
    device->setData(bytes_);
    if (!device->open(QIODevice::ReadOnly)) {
        return 0;
    }
    fileLength_ = device->size();
    fork_ = std::move(device);
    return 1;
}

void TaxBase::cc_close() {
    if (fork_) {
        fork_->close();
        fork_.reset();
    }
}

// Reads length bytes at offset into the front of the block; a range that does not lie wholly inside
// the file is refused.
bool TaxBase::readAt(ByteBlock& block, int64_t offset, int64_t length) {
    if (!fork_ || length <= 0 || offset < 0 || offset + length > fileLength_) {
        return false;
    }
    return block.read(0, static_cast<int32_t>(length - 1), *fork_, offset) == 0;
}

int TaxBase::cc_LoadTaxCache() {
    if (lawCount_ == 0) {
        return 0;
    }
    cache_.clear();
    try {
        cache_.assign(static_cast<std::size_t>(lawCount_), CacheEntry{});
    } catch (const std::bad_alloc&) {
        status_ = kNoCacheRoom;
        return 0;
    }
    if (!cc_open()) {
        status_ = kCannotOpen;
        return 0;
    }
    for (int32_t law = 1; law <= lawCount_; ++law) {
        const uint32_t first = index_.getnum(3 * (law - 1), 3);
        if (first == 0) {
            continue;
        }
        if (!readVersion(first)) {
            cc_close();
            status_ = kCannotReadLaw;
            return 0;
        }
        CacheEntry& e = cache_[static_cast<std::size_t>(law - 1)];
        e.payer = static_cast<int32_t>(version_.glong(kPayer));
        e.namePos = static_cast<uint16_t>(version_.glong(kNamePos) & 0xFFFF);
        e.spare30 = static_cast<int32_t>(version_.glong(kSpare30));
        e.spare33 = static_cast<int16_t>(version_.glong(kSpare33));
        e.jurisdiction = static_cast<int32_t>(version_.glong(kJurisdiction));
        e.lawType = static_cast<int32_t>(version_.glong(kLawType));
    }
    cc_close();
    return 1;
}

bool TaxBase::readVersion(uint32_t offset) {
    return readAt(version_, offset, kVersionHeaderSize);
}

void TaxBase::cc_getlaw() {
    loaded_.isLoaded = false;
    if (!usable_) {
        status_ = kNoFile;
        return;
    }
    const int32_t law = givens_[kLaw];
    if (law <= 0 || law > lawCount_) {
        status_ = kBadLaw;
        return;
    }
    if (!cc_open()) {
        status_ = kCannotOpen;
        return;
    }
    const uint32_t first = index_.getnum(3 * (law - 1), 3);
    if (first == 0) {
        status_ = kNoVersion;
        cc_close();
        return;
    }
    if (!readVersion(first)) {
        status_ = kCannotReadLaw;
        cc_close();
        return;
    }
    if ((version_.glong(kLawMask) & static_cast<uint32_t>(givens_[kFilingStatus])) == 0) {
        status_ = kNotForStatus;
        cc_close();
        return;
    }
    uint32_t chosen = 0; // its header is left in version_
    if (chooseVersion(first, &chosen) && loadVersion()) {
        loaded_.isLoaded = true;
    }
    cc_close();
}

// Walks the versions for the one whose dates hold the pay date, else the nearest one before or after
// it (the earliest to come, or the latest past). A chain that comes back on itself or is longer than
// the file could hold is damaged.
bool TaxBase::chooseVersion(uint32_t first, uint32_t* chosen) {
    const uint32_t status = static_cast<uint32_t>(givens_[kFilingStatus]);
    const uint32_t date = static_cast<uint32_t>(givens_[kPayDate]);
    const int64_t maxVersions = fileLength_ / kVersionHeaderSize + 1;
    std::unordered_set<uint32_t> walked;
    uint32_t offset = first;
    bool haveFallback = false;
    uint32_t fbOffset = 0, fbFirst = 0, fbLast = 0;
    for (;;) {
        if (!walked.insert(offset).second || static_cast<int64_t>(walked.size()) > maxVersions) {
            status_ = kCannotReadLaw;
            return false;
        }
        if ((version_.glong(kVersionMask) & status) != 0) {
            const uint32_t from = version_.glong(kFirstDate);
            const uint32_t to = version_.glong(kLastDate);
            if (from <= date && date <= to) {
                *chosen = offset;
                return true;
            }
            if (date < from && (!haveFallback || from < fbFirst)) {
                haveFallback = true;
                fbOffset = offset, fbFirst = from, fbLast = to;
            }
            if (to < date && (!haveFallback || to > fbLast)) {
                haveFallback = true;
                fbOffset = offset, fbFirst = from, fbLast = to;
            }
        }
        const uint32_t next = version_.glong(kNext);
        if (next == 0) {
            break;
        }
        if (!readVersion(next)) {
            status_ = kCannotReadLaw;
            return false;
        }
        offset = next;
    }
    if (!haveFallback) {
        status_ = kNoVersion;
        return false;
    }
    if (!readVersion(fbOffset)) {
        status_ = kCannotReadLaw;
        return false;
    }
    *chosen = fbOffset;
    return true;
}

// Takes the chosen version (its header in version_) with its data and steps; a step count the result
// slots cannot hold, or more steps than the block has, makes the law unreadable.
bool TaxBase::loadVersion() {
    LoadedLaw v;
    v.firstDate = version_.glong(kFirstDate);
    v.lastDate = version_.glong(kLastDate);
    const uint32_t date = static_cast<uint32_t>(givens_[kPayDate]);
    givens_[kDateState] = date < v.firstDate ? -1 : (date > v.lastDate ? 1 : 0);
    v.periods = static_cast<int32_t>(version_.glong(kPeriodsCode)) + 200;
    v.dataOffset = version_.glong(kDataOffset);
    v.dataLength = static_cast<int32_t>(version_.glong(kDataLength));
    v.lawFlag = static_cast<uint8_t>(version_.glong(kLawFlag));
    v.stepOffset = version_.glong(kStepOffset);
    v.stepLength = static_cast<int32_t>(version_.glong(kStepLength));
    v.options = version_.glong(kOptions);
    v.rounding = version_.glong(kRounding) != 0;
    v.lawMask = version_.glong(kLawMask);
    loaded_ = v;
    if (!readAt(data_, v.dataOffset, v.dataLength) || !readAt(steps_, v.stepOffset, v.stepLength)) {
        status_ = kCannotReadLaw;
        return false;
    }
    const uint32_t count = steps_.getnum(0, 3);
    if (count > kMaxSteps || int64_t{3} * count + 3 > v.stepLength) {
        status_ = kCannotReadLaw;
        return false;
    }
    return true;
}

int32_t TaxBase::cc_GetTaxCount(LawType type, Jurisdiction jurisdiction) const {
    return static_cast<int32_t>(std::count_if(cache_.begin(), cache_.end(), [&](const CacheEntry& e) {
        return e.lawType == type && e.jurisdiction == jurisdiction;
    }));
}

TaxBase::TaxLawID TaxBase::cc_GetTaxLaw(LawType type, Jurisdiction jurisdiction, int32_t n) const {
    if (n < 0) {
        return 0;
    }
    for (std::size_t i = 0; i < cache_.size(); ++i) {
        if (cache_[i].lawType == type && cache_[i].jurisdiction == jurisdiction && n-- == 0) {
            return static_cast<TaxLawID>(i + 1);
        }
    }
    return 0;
}

int TaxBase::cc_GetTaxInfoOfLaw(TaxLawID law, TaxInfo* info) {
    if (cache_.empty() || law < 1 || law > lawCount_ || !info) {
        return 0;
    }
    *info = TaxInfo{};
    CacheEntry& e = cache_[static_cast<std::size_t>(law - 1)];
    info->law = law;
    info->payer = e.payer;
    if (e.namePos != 0) {
        names_.copy_text(info->name, sizeof info->name, e.namePos);
    }
    info->jurisdiction = e.jurisdiction;
    info->lawType = e.lawType;
    if (!e.flagKnown) {
        givens_[kLaw] = law;
        cc_getlaw();
        // A law for other filing statuses than the current one (a withholding law and status 1) is
        // looked up for the lowest status it takes; the caller's status is put back.
        if (!loaded_.isLoaded && status_ == kNotForStatus) {
            const uint32_t mask = version_.glong(kLawMask);
            const int32_t status = givens_[kFilingStatus];
            givens_[kFilingStatus] = static_cast<int32_t>(mask & (~mask + 1));
            cc_getlaw();
            givens_[kFilingStatus] = status;
        }
        // A lookup that fails says nothing of this law: not in effect, never another law's flag.
        e.lawFlag = loaded_.isLoaded && loaded_.lawFlag != 0 ? 1 : 0;
        e.flagKnown = 1;
    }
    info->lawFlag = e.lawFlag;
    return 1;
}

int TaxBase::cc_GetTaxInfo(LawType type, Jurisdiction jurisdiction, int32_t n, TaxInfo* info) {
    return cc_GetTaxInfoOfLaw(cc_GetTaxLaw(type, jurisdiction, n), info);
}

// ---- The step machine ----

int32_t TaxBase::cc_setgiven(int32_t index, int32_t value) {
    if (index >= 1 && index <= kLastInput) {
        givens_[static_cast<std::size_t>(index)] = value;
    }
    return index;
}

bool TaxBase::fail(uint8_t s, int32_t stepNumber) {
    status_ = s;
    failStep_ = stepNumber;
    return false;
}

// Data number n of the loaded law; a number beyond its block fails the step.
bool TaxBase::fetchData(uint32_t n, int32_t* out) {
    if (int64_t{3} * n + 3 > loaded_.dataLength) {
        return false;
    }
    *out = static_cast<int32_t>(data_.getnum(static_cast<int32_t>(3 * n), 3));
    return true;
}

int32_t TaxBase::operand(int mode, int value, bool* ok) {
    switch (mode) {
    case 0:
        return value;
    case 1:
        return givens_[static_cast<std::size_t>(value)];
    case 2:
        return stepr[static_cast<std::size_t>(value)];
    default: {
        int32_t v = 0;
        if (!fetchData(static_cast<uint32_t>(value), &v)) {
            *ok = false;
        }
        return v;
    }
    }
}

// The bracket tables of opcodes 16 (width, rate), 17 (width, rate, flat amount) and 18 (width, rate,
// deduction) at data number table: its end, the rate above the last row, for 17 and 18 the amount above
// the last row, then the rows. 0, or the status of the failure.
uint8_t TaxBase::bracket(int opcode, int32_t amount, uint32_t table, int32_t* out) {
    int32_t end = 0, top = 0, topExtra = 0;
    if (!fetchData(table, &end) || !fetchData(table + 1, &top)) {
        return kCannotReadLaw;
    }
    const int rowWidth = opcode == 16 ? 2 : 3;
    if (opcode != 16 && !fetchData(table + 2, &topExtra)) {
        return kCannotReadLaw;
    }
    uint32_t left = static_cast<uint32_t>(amount);
    uint32_t total = 0;
    bool overflow = false;
    auto addRate = [&](uint32_t part, uint32_t rate) {
        const uint32_t v = muldiv(part, rate, kRateScale);
        overflow = overflow || v == static_cast<uint32_t>(kOverflow);
        return v;
    };
    for (uint32_t row = table + (opcode == 16 ? 2 : 3); row < static_cast<uint32_t>(end) && left > 0;
         row += static_cast<uint32_t>(rowWidth)) {
        int32_t width = 0, rate = 0, extra = 0;
        if (!fetchData(row, &width) || !fetchData(row + 1, &rate) ||
            (rowWidth == 3 && !fetchData(row + 2, &extra))) {
            return kCannotReadLaw;
        }
        if (static_cast<uint32_t>(width) >= left) {
            total += addRate(left, static_cast<uint32_t>(rate));
            if (opcode == 17) {
                total += static_cast<uint32_t>(extra);
            } else if (opcode == 18) {
                total -= static_cast<uint32_t>(extra);
            }
            left = 0;
        } else {
            total += addRate(static_cast<uint32_t>(width), static_cast<uint32_t>(rate));
            left -= static_cast<uint32_t>(width);
        }
    }
    if (left > 0) {
        total += addRate(left, static_cast<uint32_t>(top));
        if (opcode == 17) {
            total += static_cast<uint32_t>(topExtra);
        } else if (opcode == 18) {
            total -= static_cast<uint32_t>(topExtra);
        }
    }
    *out = static_cast<int32_t>(total);
    return overflow ? kRateOverflow : kOK;
}

// Runs step n: decodes its word, fetches the operands by their modes and stores the opcode's value in
// the step's slot. Sets a jump target, or done with the result at the final opcode; false on failure.
bool TaxBase::step(int n, int32_t stepCount, int32_t* jump, int32_t* result, bool* done) {
    const uint32_t word = steps_.getnum(3 * n, 3);
    const int opcode = static_cast<int>(word >> 16);
    bool ok = true;
    const int32_t a = operand(static_cast<int>((word >> 14) & 3), static_cast<int>((word >> 8) & 63), &ok);
    const int32_t b = operand(static_cast<int>((word >> 6) & 3), static_cast<int>(word & 63), &ok);
    if (!ok) {
        return fail(kCannotReadLaw, n);
    }
    const auto ua = static_cast<uint32_t>(a);
    const auto ub = static_cast<uint32_t>(b);
    int32_t& slot = stepr[static_cast<std::size_t>(n)];
    auto condition = [&](bool holds) {
        slot = holds ? 1 : 0;
        if (!holds) {
            *jump = n + 2;
        }
    };
    switch (opcode) {
    case 0:
        slot = 0;
        break;
    case 1:
        slot = static_cast<int32_t>(ua + ub);
        break;
    case 2: {
        if (b == 0) {
            return fail(kDivByZero, n);
        }
        const uint32_t q = muldiv(ua, 1, ub);
        if (q == static_cast<uint32_t>(kOverflow)) {
            return fail(kRateOverflow, n);
        }
        slot = static_cast<int32_t>(q);
        break;
    }
    case 3:
        slot = a;
        if (a != 0) {
            *jump = a;
        }
        break;
    case 4:
        condition(a == b);
        break;
    case 5:
        condition(a < b);
        break;
    case 6:
        condition(a <= b);
        break;
    case 7:
        condition(a != b);
        break;
    case 8:
        slot = std::max(a, b);
        break;
    case 9:
        slot = std::min(a, b);
        break;
    case 10:
    case 11: {
        const uint32_t v = muldiv(ua, ub, opcode == 10 ? 1 : kRateScale);
        if (v == static_cast<uint32_t>(kOverflow)) {
            return fail(opcode == 10 ? kMulOverflow : kRateOverflow, n);
        }
        slot = static_cast<int32_t>(v);
        break;
    }
    case 12:
        slot = a;
        *result = a;
        *done = true;
        break;
    case 13:
        slot = givens_[kRoundingWanted] != 0 && loaded_.rounding ? wholeDollars(a) : a;
        break;
    case 14:
        if (a <= 0) {
            return fail(kStepTooLow, n);
        }
        if (a > stepCount) {
            return fail(kStepTooHigh, n);
        }
        slot = a;
        stepr[static_cast<std::size_t>(a)] = b;
        break;
    case 15:
        slot = a > b ? static_cast<int32_t>(ua - ub) : 0; // wraps as the 32-bit machine does
        break;
    case 16:
    case 17:
    case 18: {
        int32_t total = 0;
        const uint8_t s = bracket(opcode, a, ub, &total);
        if (s != kOK) {
            return fail(s, n);
        }
        slot = total;
        break;
    }
    case 19:
        slot = wholeDollars(a);
        break;
    case 20: {
        const uint32_t v = muldiv(kRateScale, ub, ua);
        if (v == static_cast<uint32_t>(kOverflow)) {
            return fail(kRateOverflow, n);
        }
        slot = static_cast<int32_t>(v);
        break;
    }
    case 21: {
        int32_t v = 0;
        if (!fetchData(ua, &v)) {
            return fail(kCannotReadLaw, n);
        }
        slot = v;
        break;
    }
    default:
        break; // 22-255 store nothing
    }
    return true;
}

int32_t TaxBase::cc_runsteps() {
    // A law that did not load has no program to run.
    const int32_t count = loaded_.isLoaded ? static_cast<int32_t>(steps_.getnum(0, 3)) : 0;
    std::fill(stepr.begin(), stepr.begin() + count + 1, 0);
    status_ = kOK;
    failStep_ = 0;
    int32_t current = 0;
    int32_t jump = 0;
    for (int taken = 0;; ++taken) {
        const int32_t next = jump != 0 ? jump : current + 1;
        jump = 0;
        if (taken == kMaxRunSteps) {
            fail(kTooManySteps, next);
            return 0;
        }
        if (next <= 0) {
            fail(kStepTooLow, next);
            return 0;
        }
        if (next > count) {
            fail(kStepTooHigh, next);
            return 0;
        }
        current = next;
        int32_t result = 0;
        bool done = false;
        if (!step(current, count, &jump, &result, &done)) {
            return 0;
        }
        if (done) {
            return result;
        }
    }
}

int32_t TaxBase::wholeDollars(int32_t a) {
    const int32_t r = a % 100;
    return static_cast<int32_t>(int64_t{a} - r + (r > 49 ? 100 : 0));
}

int32_t TaxBase::cc_calcwhtax() {
    if (!usable_) {
        status_ = kNoFile;
        givens_[kResult] = 0;
        return 0;
    }
    cc_getlaw();
    if (!loaded_.isLoaded) {
        givens_[kResult] = 0;
        return 0;
    }
    if (static_cast<uint32_t>(givens_[kPeriods]) >= 200) {
        givens_[kPeriods] = loaded_.periods;
    }
    const int32_t result = cc_runsteps();
    givens_[kResult] = result;
    return result;
}

// The four modes in their order, each into its result given from base: the tax (base), the taxable
// wages (base + 1), the limit (base + 2), the rate (base + 3).
void TaxBase::calcFour(int base) {
    static constexpr std::array<std::pair<int32_t, int>, 4> kModes{{{1, 2}, {2, 3}, {8, 1}, {7, 0}}};
    const int32_t kept = givens_[kMode];
    givens_[kFilingStatus] = 1;
    for (const auto& [mode, offset] : kModes) {
        givens_[kMode] = mode;
        givens_[static_cast<std::size_t>(base + offset)] = cc_calcwhtax();
        if (status_ != kOK) {
            return; // the failing mode stays in given 32
        }
    }
    givens_[kMode] = kept;
}

int TaxBase::getTaxValue(TaxLawID law, int32_t mode, int32_t* out, int32_t taxDate) {
    std::copy_n(givens_.begin(), kLastInput + 1, givens_.begin() + kSaveArea);
    std::fill_n(givens_.begin(), kLastInput + 1, 0);
    givens_[kPayDate] = taxDate != 0 ? taxDate : defaultDate_;
    givens_[kPeriods] = 52;
    givens_[kWages] = 100000;
    givens_[kRoundingWanted] = 1;
    givens_[kLaw] = law;
    givens_[kFilingStatus] = 1;
    givens_[kMode] = mode;
    const int32_t v = cc_calcwhtax();
    if (out) {
        *out = v;
    }
    std::copy_n(givens_.begin() + kSaveArea, kLastInput + 1, givens_.begin());
    return status_ == kOK ? 1 : 0;
}

int TaxBase::cc_GetTaxLimit(TaxLawID law, int32_t* out, int32_t taxDate) {
    return getTaxValue(law, 1, out, taxDate);
}

int TaxBase::cc_GetTaxRate(TaxLawID law, int32_t* out, int32_t taxDate) {
    return getTaxValue(law, 2, out, taxDate);
}

// ---- The user's texts ----

// Looks law given 1 up for a value typed in a box: stores it in the given when the law takes one (its
// option bit), else the refusal status. Statuses of a failed lookup stay.
void TaxBase::putBoxValue(uint32_t value, uint32_t optionBit, uint8_t refusal, int given) {
    const int32_t law = givens_[kLaw];
    if (law <= 0 || law > lawCount_) {
        status_ = kBadLaw;
        return;
    }
    cc_getlaw();
    if (!loaded_.isLoaded) {
        return;
    }
    if ((loaded_.options & optionBit) != 0) {
        givens_[static_cast<std::size_t>(given)] = static_cast<int32_t>(value);
    } else {
        status_ = refusal;
    }
}

void TaxBase::cc_setgiven_lwhratebox(const char* text) {
    status_ = kOK;
    const uint32_t v = rateOfText(text);
    givens_[kRate] = 0;
    if (v != 0) {
        putBoxValue(v, kTakesRate, kNoRate, kRate);
    }
}

void TaxBase::cc_setgiven_lwhamtbox(const char* text) {
    status_ = kOK;
    const uint32_t v = amountOfText(text);
    if (v == 0) {
        givens_[kAmount] = 0;
        return;
    }
    putBoxValue(v, kTakesAmount, kNoAmount, kAmount);
}

void TaxBase::cc_setgiven_miscbox(const char* text) {
    status_ = kOK;
    ByteBlock copy(text ? text : "", ' ');
    copy.delc(' ');
    if (!copy.any()) {
        return;
    }
    const int32_t law = givens_[kLaw];
    if (law <= 0 || law > lawCount_) {
        status_ = kBadLaw;
        return;
    }
    miscByLaw(copy, text);
}

namespace {

// The place of the letter (or its digit) in the codes 1-5 / A-E, 0 for any other.
int letterCode(uint8_t letter) {
    if (letter >= '1' && letter <= '5') {
        return letter - '0';
    }
    if (letter >= 'A' && letter <= 'E') {
        return letter - 'A' + 1;
    }
    return 0;
}

} // namespace

void TaxBase::miscByLaw(const ByteBlock& copy, const char* text) {
    const long n = copy.b2l();
    ByteBlock upper = copy;
    upper.upper();
    const uint8_t letter = upper.c(0);
    const auto set = [this](int g, int64_t v) {
        givens_[static_cast<std::size_t>(g)] = static_cast<int32_t>(v);
    };
    switch (givens_[kLaw]) {
    case 3:
    case 4:
    case 12:
    case 20:
        set(21, n);
        break;
    case 5:
    case 31:
    case 49:
        set(34, rateOfText(text));
        break;
    case 6:
        set(22, n);
        break;
    case 8: {
        const int code = letterCode(letter);
        if (n < 5 && code != 0) {
            set(kFilingStatus, 1 << code);
        } else {
            status_ = kBadMisc;
        }
        break;
    }
    case 15:
        if (n < 2) {
            set(34, n);
        } else {
            status_ = kBadMisc;
        }
        break;
    case 21:
        set(26, 0);
        set(27, 0);
        if (n == 1) {
            set(27, 1);
        } else if (n == 2) {
            set(26, 1);
            set(27, 1);
        } else if (n != 0) {
            status_ = kBadMisc;
        }
        break;
    case 22:
        set(kRate, rateOfText(text));
        break;
    case 27:
    case 41:
        set(kAmount, amountOfText(text));
        break;
    case 29:
        if (letter == '1' || letter == 'W') {
            set(kFilingStatus, 1024);
        } else {
            status_ = kBadMisc;
        }
        break;
    case 33: {
        const int code = letterCode(letter);
        if (code != 0) {
            set(24, code);
        } else {
            status_ = kBadMisc;
        }
        break;
    }
    default:
        status_ = kNoMisc;
        break;
    }
}
