#pragma once
// A company in memory with a chart of accounts and an items list, and the object manager's entries for
// every account.

#include "../lists/ListFixtures.h"

#include "app/base/LocalizedStrings.h"
#include "core/base/AppServices.h"
#include "core/values/AmountText.h"
#include "core/values/BalValue.h"
#include "entries/TFAccount.h"
#include "lists/kinds/EdListAccnt.h"
#include "lists/kinds/EdListItems.h"
#include "objects/ObjectsMgr.h"
#include "records/RecordObjects.h"

namespace entrytest {

using entries::TFAccount;
using objects::EdListItem;
using objects::ProxyClass;

struct Acct {
    int16_t type;
    QString number;
    QString name;
    int16_t parent = 0;
    uint8_t subLevel = 0;
    const char* balance = "0.00";
    int32_t downloadMethod = 0;
    uint8_t special = 0;
};

inline DecimalNumber Dec(const char* text) {
    return DecimalNumberFromString(QString::fromLatin1(text));
}

// A company with a chart of accounts and an items list, and the manager's entries for every account.
class EntryCompany : public ListCompany {
protected:
    void SetUp() override {
        ListCompany::SetUp();
        EdListRegisterMaker(kAccntsListID, makeAccntList);
        EdListRegisterMaker(kItemsListID, makeItemsEdList);
        InstallLocalizedStrings();
    }
    void TearDown() override {
        AppServices::setLocalizer({});
        ListCompany::TearDown();
    }

    void OpenWith(const std::vector<Acct>& accounts, const std::vector<Item>& items = {}) {
        std::vector<Accnt> records;
        for (const Acct& a : accounts) {
            Accnt r;
            r.type = a.type;
            r.number = a.number;
            r.name = a.name;
            r.parent = a.parent;
            r.subLevel = a.subLevel;
            r.special = a.special;
            r.fiDownloadMethod = a.downloadMethod;
            r.endingBal = RecordAmounts::make(NSString2Bal(QString::fromLatin1(a.balance)));
            records.push_back(r);
        }
        Seed<AccntsEdList>(records);
        if (!items.empty())
            Seed<ItemsEdList>(items);
        Open();
        // Parents come before their sub-accounts in the seeds, as the manager needs them.
        for (int16_t rec = 1; rec <= int16_t(accounts.size()); ++rec)
            mgr.loadObject(EdListItem::initObjWithAnItemID(ProxyClass::TFAccount, rec, {},
                                                           Accounts()->GetElement(rec), Accounts()),
                           QStringLiteral("local"));
    }
    TFAccount account(qint16 rec) { return TFAccount::withItemID(rec); }

    objects::ObjectsMgr mgr{[](const QString&, const objects::EdListItemPtr&, const QString&) {}};
    objects::ScopedCurrentObjectsMgr current{&mgr};
};

inline Item ItemOf(int16_t type, const QString& name, const char* price = "0.00", int16_t postAccnt = 0) {
    Item i;
    i.type = type;
    i.name = name;
    i.salesPrice = RecordAmounts::make(NSString2Bal(QString::fromLatin1(price)));
    i.postAccnt = postAccnt;
    return i;
}

} // namespace entrytest
