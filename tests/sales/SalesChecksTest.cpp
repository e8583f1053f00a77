// Until credit limits and stock are watched, the checks let every transaction go on, silently.

#include "sales/SalesChecks.h"
#include "core/AlertService.h"
#include "transactions/TransType.h"

#include <gtest/gtest.h>

TEST(SalesChecks, ACreditLimitAndAStockCheckGoOnWithoutAWord) {
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scope(&alerts);
    auto edit = NewTEditType();
    ASSERT_TRUE(edit);
    edit->newT->SetTotTargets(1);
    edit->newT->targs[1].quantity = QuantityType(5, 0, false);
    EXPECT_TRUE(InvoiceCheckLimit(nullptr, *edit));
    EXPECT_TRUE(InvoiceCheckInventory(nullptr, *edit, 1, edit->newT->targs[1].quantity));
    EXPECT_TRUE(alerts.shown.isEmpty());
}
