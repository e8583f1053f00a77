#pragma once

// Opening a purchase form on a transaction its caller filled in (a refund check of a credit memo, a bill
// from a purchase order): the missing date and account, the dates or the payee's address and the next
// check number of its view, then its window.

#include "core/base/AlertService.h"

#include <memory>

class TEditType;
namespace store {
class TFCoreDataAccess;
}

// The window that opened; none when no source account could be found or no window opened.
TFWindowRef EditPresetPurchase(std::shared_ptr<store::TFCoreDataAccess> connection, TEditType& edit);
