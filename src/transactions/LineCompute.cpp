/*
 * Works out three things about a transaction line: whether it can be charged on to a customer,
 * when its sales tax falls due, and whether it counts as job cost or job revenue. The
 * cost-or-revenue test reads accounts, names and items through the caller's connection, then
 * decides by the line's view; views outside 1 to 25 are passed to their TransView object. The
 * reimbursable test takes no connection and uses the plain list lookups.
 */
#include "transactions/LineCompute.h"

#include "core/DateRanges.h"
#include "core/DateType.h"
#include "core/ErrorHandler.h"
#include "prefs/Prefs.h"
#include "records/AccountRecords.h"
#include "transactions/AccntTypeGroups.h"
#include "transactions/TransLists.h"
#include "transactions/TransView.h"

namespace {

inline constexpr int16_t kNameKindCustomer = 0;

} // namespace

// The name decides first, then the item, then the account. For a customer, item 5 with account 0
// gives true without an account lookup, while item 0 with account 0 gives false.
bool TargIsReimb(int16_t accnt, int16_t name, int16_t item) {
    const Name* n = name > 0 ? ListName(name) : nullptr;
    if (!n || n->type != kNameKindCustomer) {
        return false;
    }
    if (item != 0) {
        return true;
    }
    if (accnt == 0) {
        return false;
    }
    const Accnt* a = ListAccnt(accnt);
    return a && (a->type == 2 || a->type == 12 || a->type == 14);
}

// For 15 May 2023, period 2 gives 31 May, period 1 gives 30 June and period 0 gives 31 December
// 2023.
void TEditTaxDueDate(Target& line, const TransType& trans, uint8_t period) {
    const DateType d = trans.date;
    if (d.IsZero()) {
        return; // no date to count from: the line keeps what it has
    }
    switch (period) {
    case 2:
        line.dueDate = DateType(DaysInMonth(d.GetMonth(), d.GetYear()), d.GetMonth(), d.GetYear());
        break;
    case 1:
        line.dueDate = QuarterToDate(DateToQuarter(d), true);
        break;
    case 0:
        line.dueDate = DateType(31, 12, d.GetYear());
        break;
    default:
        break;
    }
}

void TEditTaxDueDate(Target& line, const TransType& trans) {
    TEditTaxDueDate(line, trans, PrefGetPref()->taxCollected());
}

int16_t TEditTargIsCostOrRevenue(TFConnection& connection, const Target* line, int16_t* name) {
    if (!line) {
        ErrorHandler("tedit", 8101, 315, 0, 0);
        return 0;
    }
    if (!name) {
        ErrorHandler("tedit", 8102, 315, 0, 0);
        return 0;
    }
    *name = 0;
    const Target& l = *line;
    // A name that cannot be found counts as no customer, just like zero or a negative number.
    const auto isCustomer = [&](int16_t n) {
        if (n <= 0) {
            return false;
        }
        const std::optional<int16_t> type = TransNameType(connection, n);
        return type && *type == kNameKindCustomer;
    };
    const Accnt* account = l.accnt > 0 ? TransAccnt(connection, l.accnt) : nullptr;
    // -1 stands for no account; `matches` tests for it, so a line without an account belongs to no
    // group.
    const int16_t accntType = account ? account->type : -1;
    const uint8_t special = account ? account->special : 0;
    const auto matches = [&](int16_t group) { return accntType >= 0 && DoAccntTypesMatch(accntType, group); };
    const int16_t itemType = l.item != 0 ? TransItemType(connection, l.item) : -1;
    const auto answer = [&](int16_t kind, int16_t who) {
        *name = who;
        return kind;
    };
    const bool customer = isCustomer(l.name);

    switch (l.view) {
    case 1:
    case 3:
    case 9:
    case 11:
    case 12:
    case 20:
    case 22: {
        if (l.isSource || accntType == 1 || accntType == 5) {
            return 0;
        }
        // Rejected only when both names are set and neither is a customer. If name 12 is no
        // customer but sibling 40 is, the line is a cost for 40.
        if (l.name != 0 && !customer && l.siblingName != 0 && !isCustomer(l.siblingName)) {
            return 0;
        }
        if (accntType != 11 && itemType == 1) {
            return 0;
        }
        return answer(1, customer ? l.name : l.siblingName);
    }
    case 2:
        return customer && !l.isSource && special != 5 ? answer(2, l.name) : 0;
    case 4:
    case 5:
    case 6:
    case 13:
    case 25: {
        if (!customer || l.isSource) {
            return 0;
        }
        // A line without an item counts as item type 18 here.
        const int16_t type = l.item != 0 ? itemType : 18;
        if (type == 1 && l.costState == 2) {
            return 0;
        }
        // Has to come before the item type filter and the final answer: in these views it is the
        // one case that yields a cost instead of revenue.
        if (accntType == 11 && l.costState == 3) {
            return answer(1, l.name);
        }
        // Only item types 0, 1, 3, 5 and 8 pass. A line without an item skips this test and is
        // judged by its account's `special` below.
        if (l.item != 0 && type != 0 && type != 1 && type != 3 && type != 5 && type != 8) {
            return 0;
        }
        if (l.item == 0 && special == 6 && !l.isSplit) {
            return 0;
        }
        return answer(2, l.name);
    }
    case 7:
        if (customer && !matches(36) && !matches(kGroupCashFlow) && special != 5 && special != 4 &&
            special != 10 && special != 8) {
            return answer(2, l.name);
        }
        return 0;
    case 8:
        if (!customer) {
            return 0;
        }
        // Revenue groups are tried first, so an account type matching both sets would count as
        // revenue.
        if (matches(10) || matches(13)) {
            return answer(2, l.name);
        }
        if (matches(12) || matches(14) || matches(11)) {
            return answer(1, l.name);
        }
        return 0;
    case 18:
        return customer && !l.isSource && itemType == 1 ? answer(1, l.name) : 0;
    case 21:
        return customer && !l.isSource ? answer(1, l.name) : 0;
    case 10:
    case 14:
    case 15:
    case 16:
    case 17:
    case 19:
    case 23:
    case 24:
        return 0;
    default:
        if (l.view >= 1 && l.view <= 25) {
            return 0;
        }
        // The view object receives `name` already set to 0 and may fill it in; a view number
        // without an object gives 0.
        if (TransView* object = TransViewGet(l.view)) {
            return object->TargIsCostOrRevenue(l, name);
        }
        return 0;
    }
}
