#pragma once

// The go-to window (form 14500): one window at a time, following the register that last opened it. It
// keeps its own search settings, walks the register's list under a progress window, asks to go on from
// the other end when it reaches one, and moves the register to the line it finds. It closes itself when
// the register's list goes.

#include "search/GotoSearch.h"

#include <cstdint>

class TxList;
class FormWinType;

namespace search {

inline constexpr int16_t kGotoFormID = 14500;
// The form's objects.
inline constexpr int16_t kGotoTitle = 1;
inline constexpr int16_t kGotoPayee = 2;
inline constexpr int16_t kGotoText = 3;
inline constexpr int16_t kGotoWhich = 4;
inline constexpr int16_t kGotoAmount = 5;
inline constexpr int16_t kGotoFindNext = 54;
inline constexpr int16_t kGotoFindPrevious = 55;

// Opens the go-to window on a register's list at its current line, or points the open one at it.
void GotoTrans(int16_t account, TxList* list, int32_t position, int16_t windowNumber);
// The register's current line, when the window is open on that list.
void GotoSetActiveTrans(TxList* list, int32_t position);

// The open window and its settings; none when closed.
FormWinType* GotoWindow();
GotoData* GotoWindowData();
// A Find Next (backwards false) or Find Previous press, as the buttons run it.
void GotoSearchPressed(bool backwards);

// Gives the registers their Go To… command. Once, at start-up.
void GotoInstall();

} // namespace search
