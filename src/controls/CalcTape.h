#pragma once

// The running tape of an amount field: the lines entered so far, each with its operator, and the running
// total. Operator keys apply the pending operation and add lines; a finishing key (Return, Enter, Tab,
// Backtab, or leaving the tape) gives the total back as the field's text. The window that shows the tape
// drives this engine with the entry field's text and the keys typed there.

#include "core/values/BalType.h"

#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

struct RuncalcEntry {
    BalType runcalcBal;
    char16_t runcalcOp = 0; // 0 or blank: none; + - * / =; or the finishing key
};

class CalcTape {
public:
    static constexpr uint16_t kClearKey = 769;
    static constexpr uint16_t kBackReturn = 4101;

    // A tape opened by `key` over a field of `fieldKind` showing `start` (read as a quantity, its percent
    // mark still on) with the field's format flags; `balKind` 0 for money, 1 for a quantity.
    CalcTape(uint16_t key, BalType start, int32_t balKind, int16_t fieldKind, uint32_t fieldFormat);

    // The tape keys of the entry field: operators, and the clear key.
    static bool isTapeKey(uint16_t key, const QString& text, int selStart, int selEnd);
    static bool isFinishingKey(uint16_t key);

    // Enters the operation of `key` with the entry field showing `text`; answers whether the tape goes on or
    // (for a finishing key) finishes. Afterwards `entryText` is what the entry field shows and, when
    // finished, `resultText` the field's new text.
    bool enterOperation(uint16_t key, const QString& text);
    // Any key other than a tape key forgets a first press of the clear key.
    void otherKey() { clearedOnce_ = false; }

    const std::vector<RuncalcEntry>& entries() const { return entries_; }
    const BalType& total() const { return totalBal_; }
    const QString& entryText() const { return entryText_; }
    const QString& resultText() const { return resultText_; }
    int16_t numAddedEntries() const { return numAddedEntries_; }
    int16_t warning() const { return warning_; } // the last warning shown, 0 for none
    uint32_t runcalcFieldFormat() const { return runcalcFieldFormat_; }
    uint32_t parentFieldFormat() const { return parentFieldFormat_; }
    // An amount as the tape shows it.
    QString format(const BalType& amount) const;

private:
    void start(uint16_t key, BalType amount);
    bool clear();
    bool warn(int16_t index);

    std::vector<RuncalcEntry> entries_;
    BalType totalBal_{};
    int32_t parentBalKind_ = 0;
    int16_t fieldKind_ = 0;
    uint32_t runcalcFieldFormat_ = 0;
    uint32_t parentFieldFormat_ = 0;
    int16_t numAddedEntries_ = 0;
    bool clearedOnce_ = false;
    bool setPercent_ = false;
    int16_t warning_ = 0;
    QString entryText_;
    QString resultText_;
};

// Where the tape window goes, in screen coordinates (y downward): over the amount field, its bottom edge
// fixed, growing upward a row per line until the top of the screen, then keeping its size while the lines
// scroll. The screen's available area is given, so the placement does not depend on a real screen.
class CalcTapeGeometry {
public:
    // `field`: the amount field on the screen; `avgChar`: the average character width; `rowHeight`: one
    // tape line.
    CalcTapeGeometry(const QRect& screen, const QRect& field, int avgChar, int rowHeight);

    // Sizes the window for `lines` lines, `added` of them new; answers the frame.
    QRect size(int lines, int added);
    // After the tape restarts: back to the top line, free to grow again.
    void restart() {
        topElement_ = 0;
        winIsMaxSize_ = false;
    }

    const QRect& frame() const { return frame_; }
    // Where the entry field goes in the window: over the amount field, lower by the push-down.
    QRect entryFieldRect() const;
    int topElement() const { return topElement_; }
    bool winIsMaxSize() const { return winIsMaxSize_; }
    int winVerticalDelta() const { return winVerticalDelta_; }
    int refRectOffset() const { return refRectOffset_; }
    int opWidth() const { return opWidth_; }

private:
    QRect screen_;
    QRect reference_; // the amount field, widened to at least 14 average characters
    int rowHeight_;
    int opWidth_;
    QRect frame_;
    int topElement_ = 0;
    int winVerticalDelta_ = 0;
    int refRectOffset_ = 0;
    bool winIsMaxSize_ = false;
};

// Opening a tape over an amount field is the window layer's: it registers the opener, which an amount field
// calls when a tape key is typed into it. Without one the key is only consumed.
class FOEdit;
using RuncalcOpener = std::function<void(FOEdit& field, uint16_t key)>;
// Answers the previous opener.
RuncalcOpener SetRuncalcOpener(RuncalcOpener opener);
void RuncalcRequest(FOEdit& field, uint16_t key);
