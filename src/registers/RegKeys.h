#pragma once

// Moving between the register's lines with keys and clicks, always saving or validating the line being
// left first; the commands that act on the selected transaction and the enabled state of their menu
// items. Main thread only.

#include "forms/FormTypes.h"
#include "registers/RegObj.h"

#include <QPointF>

#include <cstdint>

class TEditType;

// Key codes the register takes as its own.
namespace RegKey {
inline constexpr uint16_t kMonthBack = 515;
inline constexpr uint16_t kMonthForward = 516;
inline constexpr uint16_t kFirstLine = 519;
inline constexpr uint16_t kLastLine = 520;
inline constexpr uint16_t kHomeOnce = 1282;
inline constexpr uint16_t kHomeTwice = 1283;
inline constexpr uint16_t kEndOnce = 1284;
inline constexpr uint16_t kEndTwice = 1285;
inline constexpr uint16_t kUp = 0xF700;
inline constexpr uint16_t kDown = 0xF701;
inline constexpr uint16_t kPageUp = 0xF72C;
inline constexpr uint16_t kPageDown = 0xF72D;
inline constexpr uint16_t kAccelO = 1374;
inline constexpr uint16_t kAccelOne = 1387;
} // namespace RegKey

// Whether the register takes the key before the focused field does.
bool RegTakesKeyFirst(uint16_t key);
// A key with no field focused goes to the register, otherwise to the form manager; true when handled.
bool RegObjKey(RegObj* reg, uint16_t key, long modifiers);
bool HandleRegBeforeKey(RegObj* reg, uint16_t key);
// A click at the point (in the register's view); true when handled.
bool RegObjClick(RegObj* reg, const QPointF& point, int clickCount);

bool RegObjSelect(RegObj* reg, int16_t fieldID, int16_t how);
// The first (or last) editable field that has an edit object, in dictionary order; 0 for none.
int16_t GetFirstRegField(RegObj* reg);
int16_t GetLastRegField(RegObj* reg);

// An item at or past the count (or negative) is the last row. False when the line left could not be
// saved; the selection then stays.
bool GotoRegLine(RegObj* reg, int64_t item, bool save);
// Target 0 or -1 (as unsigned) is the last row; with a template the blank line takes a copy of it.
bool RegObjGotoTarg(RegObj* reg, uint32_t targNum, bool save, TEditType* templ);
void RegObjSelectTarg(RegObj* reg, int32_t item);

// True when the register handled the command.
bool RegObjDoCommand(RegObj* reg, int32_t command, bool flag);
// The enabled state of a menu item; retitled items get their title written.
bool RegObjValidateMenuItem(RegObj* reg, const FormMenuItem& item, QString* title = nullptr);
bool RegObjSetCursor(RegObj* reg, const QPointF& point);
