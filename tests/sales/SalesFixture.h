/*
 * Answers the transaction engine's services and the sales lists from one in-memory object, so a
 * rule sees the same item whichever way it asks. A test fills the maps, puts items and amounts on
 * the lines of the edit buffer and then runs a rule, which finds the fake through the global
 * setters. The fixture must take the fake out again in TearDown, because it is destroyed with the
 * test. The number helpers build amounts from signed integers, so expected values can be stated
 * exactly.
 */
#pragma once
// Small in-memory items, names and accounts for the sales forms' rules, answering both the sales lists
// and the engine's services, and helpers for money, quantities and percentages.

#include "core/base/AlertService.h"
#include "prefs/Prefs.h"
#include "records/AccountRecords.h"
#include "records/ListRecords.h"
#include "records/RecNumLookup.h"
#include "sales/salesforms/SalesEditState.h"
#include "sales/salesforms/SalesLists.h"
#include "sales/salesforms/SalesTax.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <vector>

// Readable QStrings in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace salestest {

// The text of an alert: its informative text under a title, else its message.
inline QString textOf(const AlertRequest& r) {
    return r.informativeText.isEmpty() ? r.message : r.informativeText;
}

// Size and sign are passed apart: money(-1234) is 12 whole and 34 hundredths, marked negative.
// That way -0.50 keeps its sign although its whole part is 0.
inline BalType money(int64_t cents) {
    const uint64_t m = uint64_t(cents < 0 ? -cents : cents);
    return BalCreate(cents < 0 ? kBalNegative : kBalPositive, uint32_t(m / 100), unsigned(m % 100));
}
// Hundred-thousandths of a unit: qty(100000) is 1.
inline BalType qty(int64_t units, bool percent = false) {
    // qty(-250000) splits into 2 whole units and 50000 hundred-thousandths, marked negative, which
    // is -2.5.
    const uint64_t m = uint64_t(units < 0 ? -units : units);
    return QntyCreate(units < 0 ? kBalNegative : kBalPositive, uint32_t(m / 100000), uint32_t(m % 100000),
                      percent);
}
inline BalType whole(int64_t n) {
    return qty(n * 100000);
}
// percent(825) is 8.25 %: 825 times 1000 is 825000 hundred-thousandths, or 8 whole and 25000.
inline BalType percent(int64_t hundredths) {
    return qty(hundredths * 1000, true);
}
// Takes the pennies as a size and puts the sign back, so cents(money(-1234)) is -1234 again.
inline int64_t cents(BalType b) {
    const int64_t c = int64_t(b.AsPennies());
    return b.IsNegative() ? -c : c;
}

class FakeSales : public TransEngineServices, public SalesListReader {
public:
    // The pointer leads into the map itself. It stays good while other items are added, but not
    // after this one is erased.
    const Item* item(int16_t recNum) const override {
        auto it = items.find(recNum);
        return it == items.end() ? nullptr : &it->second;
    }
    const Name* name(int16_t recNum) const override {
        auto it = names.find(recNum);
        return it == names.end() ? nullptr : &it->second;
    }
    const Term* term(int16_t recNum) const override {
        auto it = terms.find(recNum);
        return it == terms.end() ? nullptr : &it->second;
    }
    BalType endingBalance(int16_t recNum) const override {
        auto it = balances.find(recNum);
        return it == balances.end() ? money(0) : it->second;
    }
    // An item the test never added gets the base class's answer.
    int16_t itemType(int16_t recNum) const override {
        const Item* i = item(recNum);
        return i ? i->type : TransEngineServices::itemType(recNum);
    }
    // As the program answers once the sales forms are installed.
    int16_t findFirstTaxTarg(const TransType& trans) const override {
        // A negative answer becomes 0. The template argument is spelled out because the literal 0
        // is an int and the two types would not match.
        return std::max<int16_t>(FindFirstTaxTarg(trans), 0);
    }
    bool itemIsGroup(int16_t recNum) const override {
        const Item* i = item(recNum);
        return i && i->isGroup;
    }
    bool itemIsReceivable(int16_t recNum) const override {
        const int16_t t = itemType(recNum);
        // Number 0 has to be ruled out by itself, since type 0 is among the accepted types.
        return recNum != 0 && (t == 0 || t == 1 || t == 3 || t == 5 || t == 8 || t == 9 || t == 10);
    }
    // An unknown account gives no value instead of 0, so a caller can tell it from an account
    // whose type is 0.
    std::optional<int16_t> accountType(int16_t accnt) const override {
        auto it = accountTypes.find(accnt);
        return it == accountTypes.end() ? std::nullopt : std::optional<int16_t>(it->second);
    }
    int16_t accountSpecial(int16_t accnt) const override {
        auto it = specials.find(accnt);
        return it == specials.end() ? 0 : it->second;
    }
    // Searches by value in order of account number, so the lowest account wins if two share a
    // kind. With the defaults, kind 5 finds account 31, and a kind not in the map gives 0.
    int16_t findSpecialAccnt(int16_t kind) const override {
        for (auto [accnt, special] : specials) {
            if (special == kind) {
                return accnt;
            }
        }
        return 0;
    }

    // Calling this again with the same number changes the existing item and keeps the fields not
    // set here, such as isGroup.
    Item& addItem(int16_t recNum, int16_t type, BalType price, const QString& label = QString()) {
        Item& i = items[recNum];
        i.recNum = recNum;
        i.type = type;
        i.salesPrice = RecordAmounts::make(price);
        i.name = label.isEmpty() ? QStringLiteral("Item %1").arg(recNum) : label;
        i.desc = QStringLiteral("About %1").arg(i.name);
        return i;
    }
    // A sales tax group starts with a percentage as its price, other groups with money. Just the
    // members' numbers are stored, so the members may be added later.
    Item& addGroup(int16_t recNum, int16_t type, std::vector<int16_t> members) {
        Item& g = addItem(recNum, type, type == kItemTypeSalesTaxGroup ? percent(0) : money(0));
        g.isGroup = true;
        g.subCount = int16_t(members.size());
        for (size_t i = 0; i < members.size(); ++i) {
            g.subItems[i] = members[i];
        }
        return g;
    }
    Name& addName(int16_t recNum, int16_t parent = 0) {
        Name& n = names[recNum];
        n.recNum = recNum;
        n.parent = parent;
        n.name = QStringLiteral("Customer %1").arg(recNum);
        return n;
    }

    std::map<int16_t, Item> items;
    std::map<int16_t, Name> names;
    std::map<int16_t, Term> terms;
    std::map<int16_t, BalType> balances;
    std::map<int16_t, int16_t> accountTypes;
    std::map<int16_t, int16_t> specials{{30, 4}, {31, 5}, {32, 10}};
};

// Installs the fake, a scripted alert presenter and the preferences the rules read.
class SalesTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetTransServices(&fake);
        SetSalesLists(&fake);
        saved = *PrefGetPref();
        PrefGetPref()->setSalesTaxEnabled(true);
        fake.addItem(int16_t(kBuiltInGroupItemRecNum), kItemTypeEndOfGroup, DollarType());
        edit = NewTEditType();
        ASSERT_TRUE(edit);
        edit->view = 4;
    }
    void TearDown() override {
        *PrefGetPref() = saved;
        // Both globals point at a member of this fixture, so they must be cleared before it is
        // destroyed.
        SetSalesLists(nullptr);
        SetTransServices(nullptr);
    }
    TransType& trans() { return *edit->newT; }
    // Line i holds the item with the amount (and rate) given.
    void line(int16_t i, int16_t item, BalType amount, BalType rate = DollarType()) {
        if (trans().lastTarg < i) {
            trans().SetTotTargets(i);
        }
        Target& t = trans().targs[size_t(i)];
        t.item = item;
        t.amount = amount;
        // Without a rate the amount serves as the unit price, as for a quantity of one.
        t.unitPrice = rate.IsEmpty() ? amount : rate;
        t.accnt = 7;
    }
    QStringList shownTexts() const {
        QStringList texts;
        for (const AlertRequest& r : alerts.shown) {
            texts << textOf(r);
        }
        return texts;
    }

    FakeSales fake;
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scope{&alerts};
    Prefs saved;
    std::unique_ptr<TEditType> edit;
};

} // namespace salestest
