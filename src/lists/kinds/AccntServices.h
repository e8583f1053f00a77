#pragma once

// What the chart of accounts needs of the layers above the lists: recording the opening balance of a new
// account, moving an account's transaction lines in a merge, the items' own repointing, budgets, payroll,
// 1099 categories, income-tax lines and the edit form's warnings. Each layer registers
// its answers at start-up; until then the defaults answer as the data allows: nothing is recorded or
// moved (a save or merge that needs it fails), 1099 categories cannot be read, the tax form has no lines.

#include "core/base/AlertService.h"
#include "core/base/DateType.h"
#include "core/values/BalType.h"
#include "lists/engine/EdListStore.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class Accnt;
struct AEdit;

// The two-line transaction that opens a new account's balance against the opening-balance equity account.
struct AccntOpeningBalance {
    int16_t view = 0;
    DateType date;
    int16_t accnt = 0;
    int16_t balancingAccnt = 0;
    BalType amount;
    QString memo;
    uint8_t cleared = 2;
};

struct AccntServiceTable {
    // Records the opening balance inside the caller's store transaction; false when nothing was recorded.
    std::function<bool(EdListConnection*, const AccntOpeningBalance&)> recordOpeningBalance;
    // The company's special account of the kind, made when missing (inside the caller's store
    // transaction); 0 when none could be made. By default the company file's own.
    std::function<int16_t(EdListConnection*, uint8_t kind)> findSpecialAccnt;
    // Moves the transaction lines of `from` to `to` with their balances, and gives source lines whose
    // sibling is `from` their own account as sibling. Reimbursement only: only the reimbursement lines
    // that carry no item. False when a line could not be moved.
    std::function<bool(EdListConnection*, int16_t from, int16_t to, bool reimbOnly)> moveAccntLines;
    // The items' repointer of an inventory-asset (which 2) or cost-of-goods (4) account; none until the
    // items register it, and then items that use the account keep it (the merge's delete refuses).
    std::function<bool(EdListConnection*, int16_t item, int16_t to, int16_t from, int16_t which)>
        itemReplaceAccnt;
    // Deletes the budget rows of the account; false when they could not be deleted.
    std::function<bool(EdListConnection*, int16_t accnt)> removeBudget;
    // Whether a 1099 category uses the account; none when the categories cannot be read.
    std::function<std::optional<bool>(int16_t accnt)> category1099Uses;
    // Income-tax lines: whether they are on, whether the company's tax form has lines, and whether a
    // line suits an account type.
    std::function<bool()> incomeTaxOn;
    std::function<bool()> taxFormHasLines;
    std::function<bool(int16_t taxLine, int16_t accntType)> taxLineCompatible;
    // The tax form's lines (id, display text) in the form's order; none until the tax lines register.
    std::function<std::vector<std::pair<int16_t, QString>>()> taxFormLines;
    // Opens the account's register; false when it could not be opened. None until the registers exist.
    std::function<bool(int16_t accnt)> openRegister;
    // The online-banking settings window of the edit buffer, run modally over the form's window; none
    // until online banking registers (the form then says it is not available).
    std::function<void(AEdit& edit, TFWindowRef form)> editOnlineSettings;
    // Deletes the account's pending downloaded transactions inside the save's store transaction; false
    // when they could not be deleted (the save fails).
    std::function<bool(EdListConnection*, const QString& bid, const QString& number, const QString& type)>
        dropPendingDownloads;
    // A warning of group 2000 on an object of the account edit form.
    std::function<void(TFWindowRef form, int16_t index, int16_t object)> formWarning;
    // The edit form's messages of the list procedure (1 open, 12 object changed, 14 command, 20 created,
    // 48 notice, 51 reset), answered by the form layer; none until it registers (no form opens).
    std::function<intptr_t(int16_t view, int16_t message, intptr_t p1, intptr_t p2, intptr_t p3)> formProc;
};

// The registered answers (a layer sets the members it answers; others keep their defaults).
AccntServiceTable& AccntServices();
void AccntResetServices();

// ---- Callers of the table ----

bool AccntRecordOpeningBalance(EdListConnection* connection, const AccntOpeningBalance& balance);
// True without online banking: nothing can be pending then.
bool AccntDropPendingDownloads(EdListConnection* connection, const QString& bid, const QString& number,
                               const QString& type);
int16_t AccntFindSpecial(EdListConnection* connection, uint8_t kind);
bool AccntMoveLines(EdListConnection* connection, int16_t from, int16_t to, bool reimbOnly);
std::optional<bool> AccntCategory1099Uses(int16_t accnt);
bool AccntIncomeTaxOn();
bool AccntTaxFormHasLines();
bool AccntTaxLineCompatible(int16_t taxLine, int16_t accntType);
std::vector<std::pair<int16_t, QString>> AccntTaxFormLines();
// With a form the warning shows on its object; without one nothing shows (the refusal is silent).
void AccntFormWarning(TFWindowRef form, int16_t index, int16_t object);
