#pragma once

// A transaction window's own Next and Previous and its restarts (item adjustments, deposits): the restart
// code the form engine hands back, the step refused with a beep where there is nothing to go to, and which
// transaction the form shows when it loads again.

#include "core/base/AlertService.h"
#include "core/base/AlertSounds.h"
#include "forms/FormMgr.h"
#include "forms/FormWin.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/actions/TransStep.h"
#include "transactions/engine/TransType.h"

#include <cstdint>

namespace teditsteps {

inline constexpr int16_t kRestartNew = -2;
inline constexpr int16_t kRestartToNext = -3;
inline constexpr int16_t kRestartToPrevious = -4;
inline constexpr int16_t kRestartOwn = -5;

constexpr FormWord RestartCode(int16_t way) {
    return FormWord(int32_t(uint32_t(uint16_t(way)) << 16 | uint16_t(-4)));
}

// Next: nothing comes after a clean new transaction (`atNew`, not `dirty`).
inline FormWord Next(TEditType& edit, bool atNew, bool dirty) {
    if (atNew && !dirty) {
        TFAlerts::TFBeep(AlertSound::kTiny);
        return 0;
    }
    edit.restartRecNum = TEditNext(edit, -1);
    return RestartCode(kRestartToNext);
}

// Previous: nothing comes before the first, when it is clean.
inline FormWord Previous(FormWinType* form, TEditType& edit, bool dirty) {
    const uint32_t target = TEditPrev(edit, -1);
    if (target == FormWinGetRecNo(form) && !dirty) {
        TFAlerts::TFBeep(AlertSound::kTiny);
        return 0;
    }
    edit.restartRecNum = target;
    return RestartCode(kRestartToPrevious);
}

// Before the form loads again: which transaction it shows; unsaved store changes of the window go.
inline void Restart(FormWinType* form, store::TFCoreDataAccess* connection, TEditType& edit, FormWord code) {
    if (auto* helper = dynamic_cast<store::TFCoreDataAccessHelper*>(connection);
        helper && helper->transactionNestingLevel() == 0)
        helper->reset();
    FormMgrSetConnection(FormWinGetMgr(form), connection);
    switch (int16_t(code)) {
    case kRestartOwn:
        if (edit.newT && edit.recMode != 0)
            FormWinSetRecNo(form, edit.newT->readRecNum);
        break;
    case kRestartToNext:
    case kRestartToPrevious: {
        const uint32_t target = edit.restartRecNum;
        TEditClearBuffer(edit);
        edit.restartRecNum = target;
        FormWinSetRecNo(form, target);
        break;
    }
    case kRestartNew:
        FormWinSetRecNo(form, 0);
        break;
    default:
        break;
    }
}

} // namespace teditsteps
