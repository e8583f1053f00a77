#pragma once

// The options of one condense run and the window that edits them (form 11200): the cut-off date, on or
// before which settled transactions may be condensed, and which lists lose the entries nothing uses.

#include "core/base/AlertService.h"
#include "core/base/DateType.h"
#include "forms/FormWin.h"

#include <functional>
#include <vector>

struct ShrinkAddonProcs;

struct ShrinkOptions {
    DateType critDate;
    bool purgeCustList = false;
    bool purgeVendList = false;
    bool purgeEmpList = false;
    bool purgePayeeList = false;
    bool purgeItemList = false;
    bool purgeAccntList = false;
    bool purgePayItemList = false;
    bool purgeOtherLists = false;
    bool purgeAuditTrail = false;
    bool purgeToDoList = false;
};

inline constexpr int16_t kShrinkOptionsForm = 11200;
inline constexpr int32_t kShrinkAccept = 51;

// Runs form 11200 modally over the options; true when the user accepted them. The add-ons answer whether
// they still hold data before the cut-off.
bool RunShrinkOptions(ShrinkOptions& options, const std::vector<ShrinkAddonProcs>& addons);
// The form's procedure: the checks before accepting.
FormWord ShrinkFormProc(FormWinType* form, int16_t message, FormObj* object, int16_t id, FormWord d1,
                        FormWord d2, FormWord d3);
// Whether the user confirms deleting a summary written by condense.
bool ConfirmCondenseDelete(TFWindowRef window);
