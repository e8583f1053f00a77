/*
 * Does the arithmetic of the calculator tape, places its window and passes opening requests to a
 * registered function. CalcTape works one step behind the keys: the last line in entries_ holds
 * the pending operator, and a new key first applies that operator and then becomes the pending
 * one. CalcTapeGeometry keeps the frame between calls, so size() has to run each time lines are
 * added.
 */
#include "controls/CalcTape.h"

#include "controls/FieldText.h"
#include "core/base/Messages.h"
#include "core/values/AmountText.h"

namespace {

constexpr uint32_t kInvertedSign = 0x4;
constexpr uint32_t kAbsoluteValue = 0x8;
constexpr uint32_t kMoneyResult = 0x400;
constexpr uint32_t kTapeQuantity = 0x80C00;
constexpr uint32_t kNotOnTape = 0x8 | 0x1000 | 0x10 | 0x100;
constexpr int16_t kProductError = 139;
constexpr int16_t kDivideByZero = 446;

bool isClearKey(uint16_t key) {
    return key == 'C' || key == 'c' || key == CalcTape::kClearKey;
}

} // namespace

// Two formats grow from the field's flags, and the field's copy is taken before kNotOnTape is
// cleared. With format 0x8, balance kind 0 and a field kind that is not inverted, the field gets
// 0x408 and the tape 0x80C00, so only the result is made absolute. The percent mark is removed
// here and put back on the result.
CalcTape::CalcTape(uint16_t key, BalType amount, int32_t balKind, int16_t fieldKind, uint32_t fieldFormat)
    : fieldKind_(fieldKind) {
    if (amount.IsPercent()) {
        amount.SetPercent(false);
        setPercent_ = true;
    }
    runcalcFieldFormat_ = fieldFormat;
    if (fieldKind == 67 || fieldKind == 68) // shown with the sign inverted
        runcalcFieldFormat_ |= kInvertedSign;
    parentFieldFormat_ = runcalcFieldFormat_;
    if (balKind != 1) {
        parentFieldFormat_ |= kMoneyResult;
        runcalcFieldFormat_ |= kTapeQuantity;
    }
    runcalcFieldFormat_ &= ~kNotOnTape;
    start(key, amount);
    parentBalKind_ = balKind;
    entryText_ = key == '=' ? format(entries_.back().runcalcBal) : QString();
}

// Opening with + on 10 gives two lines, 10 with no operator and 10 with +, the second one pending.
// Opening with = or a clear key leaves one line.
void CalcTape::start(uint16_t key, BalType amount) {
    totalBal_ = amount;
    entries_.assign(1, RuncalcEntry{amount, 0});
    if (key != '=' && !isClearKey(key))
        entries_.push_back(RuncalcEntry{amount, char16_t(key)});
}

bool CalcTape::isTapeKey(uint16_t key, const QString& text, int selStart, int selEnd) {
    switch (key) {
    case '*':
    case '+':
    case '/':
    case '=':
    case 'C':
    case 'c':
    case kClearKey:
        return true;
    // With 12 in the field, the caret at 2 or the whole text selected makes minus an operator; the
    // caret at 0 makes it a sign.
    case '-':
        // A minus at the start is a sign; after digits, or over the whole entry, the operator.
        return selStart != 0 || (selEnd > selStart && selEnd - selStart == text.size());
    default:
        return false;
    }
}

bool CalcTape::isFinishingKey(uint16_t key) {
    return key == 0 || key == 3 || key == 9 || key == 13 || key == 25 || key == kBackReturn;
}

QString CalcTape::format(const BalType& amount) const {
    return Money2NSString(amount, runcalcFieldFormat_);
}

bool CalcTape::warn(int16_t index) {
    warning_ = index;
    TFWarnMsg(index);
    return false;
}

// The first press empties the entry only and answers false; a second one in a row restarts the
// tape at zero and answers true. A completed operation or otherKey() breaks the row.
bool CalcTape::clear() {
    if (!clearedOnce_) {
        clearedOnce_ = true;
        entryText_.clear();
        return false;
    }
    clearedOnce_ = false;
    numAddedEntries_ = 0;
    start('=', QntyCreate(kBalPositive, 0, 0, false));
    entryText_.clear();
    return true;
}

// Say the total is 10 with + pending. Entering 5 and * makes the total 15, writes 5 into the +
// line and adds a line with *. Entering 2 and Return then gives 30.
bool CalcTape::enterOperation(uint16_t key, const QString& text) {
    warning_ = 0;
    if (isClearKey(key))
        return clear();
    const QString trimmed = text.trimmed();
    // A lone minus is a sign still waiting for digits, so it counts as no number.
    const bool hasNumber = !trimmed.isEmpty() && trimmed != QStringLiteral("-");
    BalType fieldValue{};
    if (hasNumber) {
        bool ok = false;
        ConvertFieldBalString(trimmed, fieldKind_ == 18 ? 84 : 82, runcalcFieldFormat_, false, &ok,
                              fieldValue);
        if (!ok) { // an entry that does not read counts as the clear key
            clear();
            return false;
        }
    }
    // This reference becomes invalid once push_back moves the lines, so it is used only before
    // lines are added.
    RuncalcEntry& current = entries_.back();
    const bool finishing = isFinishingKey(key);
    bool operatorChange = false;
    BalType operand{};
    if (hasNumber)
        operand = fieldValue;
    else if (key == current.runcalcOp || key == '=')
        operand = current.runcalcBal;
    else {
        current.runcalcOp = char16_t(key);
        numAddedEntries_ = 0;
        operatorChange = true;
    }
    if (!operatorChange) {
        const BalType q = Bal2Qnty(operand);
        switch (current.runcalcOp) {
        // No operator is pending, as after =, so the operand replaces the total and a new
        // calculation begins.
        case 0:
        case ' ':
            totalBal_ = q;
            break;
        case '+':
            totalBal_ = BalAdd(totalBal_, q);
            break;
        case '-':
            totalBal_ = BalSubtract(totalBal_, q);
            break;
        case '*': {
            BalType product = BalMultiplyQnty(totalBal_, q);
            if (product.IsError()) {
                warn(kProductError); // the total stays; the line is still recorded
                break;
            }
            // Inverted fields hold the opposite of what they show: 3 times 2 is held as -3 times
            // -2, which gives 6 and would show as -6. Negating restores the sign, and division
            // needs the same step.
            if (runcalcFieldFormat_ & kInvertedSign)
                product = BalNegate(product);
            if (totalBal_.IsPercent())
                product = Bal2Percent(product);
            totalBal_ = product;
            break;
        }
        case '/': {
            // Leaves before the total or the lines change, so the division stays pending and
            // another divisor can be entered.
            if (!IsNonZero(q)) {
                entryText_.clear();
                return warn(kDivideByZero);
            }
            BalType quotient = BalDivide(totalBal_, q);
            if (runcalcFieldFormat_ & kInvertedSign)
                quotient = BalNegate(quotient);
            if (totalBal_.IsPercent())
                quotient = Bal2Percent(quotient);
            totalBal_ = quotient;
            break;
        }
        default:
            break;
        }
        if (hasNumber)
            entries_.back().runcalcBal = fieldValue;
        // Equals adds two lines, the total and a blank one that takes the next number.
        if (key == '=') {
            entries_.push_back({totalBal_, u'='});
            entries_.push_back({totalBal_, u' '});
            numAddedEntries_ = 2;
        } else {
            const BalType previous = entries_.back().runcalcBal;
            entries_.push_back({previous, char16_t(key)});
            numAddedEntries_ = 1;
        }
    }
    clearedOnce_ = false;
    if (finishing) {
        // The total is turned back into the field's own kind before the percent mark and the
        // absolute value are applied and the text is made.
        BalType result = parentBalKind_ != 0 ? Bal2Qnty(totalBal_) : Qnty2Bal(totalBal_);
        if (setPercent_)
            result.SetPercent(true);
        if (parentFieldFormat_ & kAbsoluteValue)
            result = BalAbs(result);
        resultText_ = Money2NSString(result, parentFieldFormat_);
        return true;
    }
    entryText_ = key == '=' ? format(totalBal_) : QString();
    return true;
}

// ---- Geometry

namespace {
constexpr int kMinChars = 14;
constexpr int kListMargin = 18; // above and below the lines
constexpr int kFieldOverlap = 3;
constexpr int kSideMargin = 5;
} // namespace

// The right edge stays put: a field 50 wide at x 100 with 7-pixel characters becomes 98 wide at x
// 52.
CalcTapeGeometry::CalcTapeGeometry(const QRect& screen, const QRect& field, int avgChar, int rowHeight)
    : screen_(screen), rowHeight_(std::max(rowHeight, 1)), opWidth_(2 * avgChar) {
    const int width = std::max(field.width(), kMinChars * avgChar);
    const int right = field.x() + field.width();
    reference_ = QRect(right - width, field.y(), width, field.height()); // grows to the left
}

// Three rows of 16 give a height of 66; a fourth gives 82 with the same bottom edge and a delta of
// 16.
QRect CalcTapeGeometry::size(int lines, int added) {
    const bool first = frame_.isNull();
    int h = std::max(lines - topElement_, 1) * rowHeight_ + kListMargin;
    int bottom, left, right;
    if (first) {
        bottom = reference_.y() + reference_.height() + kFieldOverlap;
        left = reference_.x() - (opWidth_ + kSideMargin);
        right = reference_.x() + reference_.width() + kSideMargin;
        // No room above the field: the window is pushed down.
        if (bottom - (h + rowHeight_) < screen_.top()) {
            // With the screen top at 0, a bottom of 60 and a needed 82, the window moves down by
            // 22.
            refRectOffset_ = screen_.top() - (bottom - (h + rowHeight_));
            bottom += refRectOffset_;
        }
    } else {
        bottom = frame_.y() + frame_.height();
        left = frame_.x();
        right = frame_.x() + frame_.width();
    }
    if (screen_.top() > bottom - (h + rowHeight_)) { // no room for another row: the lines scroll
        h = std::min(h, bottom - screen_.top());
        // New lines advance the top line instead of the height, and a negative count never scrolls
        // back.
        if (!winIsMaxSize_ || added > 0)
            topElement_ += std::max(added, 0);
        winIsMaxSize_ = true;
    }
    if (winIsMaxSize_ && !first) {
        winVerticalDelta_ = 0;
        return frame_;
    }
    winVerticalDelta_ = first ? 0 : h - frame_.height();
    frame_ = QRect(left, bottom - h, right - left, h);
    return frame_;
}

QRect CalcTapeGeometry::entryFieldRect() const {
    // Subtracting the frame's origin turns screen coordinates into window coordinates.
    return QRect(reference_.x() - frame_.x(), reference_.y() + refRectOffset_ - frame_.y(),
                 reference_.width(), reference_.height());
}

// ---- Opening

namespace {
RuncalcOpener& opener() {
    static RuncalcOpener o;
    return o;
}
} // namespace

RuncalcOpener SetRuncalcOpener(RuncalcOpener o) {
    RuncalcOpener previous = std::move(opener());
    opener() = std::move(o);
    return previous;
}

void RuncalcRequest(FOEdit& field, uint16_t key) {
    // Calling an empty std::function would throw, hence the test.
    if (opener())
        opener()(field, key);
}
