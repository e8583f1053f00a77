/*
 * Holds one table of registered answers for the whole program and wraps its entries in plain
 * functions, each supplying a default while its entry is empty. An unregistered action that must
 * take place answers false, so the save or merge that asked for it fails, while an unregistered
 * check that could only object lets the caller go on. Finding a special account has a real
 * fallback: the company's own rules run on the chart list, through an access object that is
 * swapped in for the length of the call.
 */
#include "lists/kinds/AccntServices.h"

#include "core/base/Messages.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EdListAccnt.h"
#include "records/SpecialAccounts.h"

namespace {

// The special-account rules read and write the chart through the list on the caller's connection, so
// that a made account takes its record number from the list like every new account.
class ListSpecialAccess : public SpecialListAccess {
public:
    // previous_ is read before the body installs this object, and the destructor puts it back, so
    // every way out of the lookup restores the earlier access.
    ListSpecialAccess(AccntsEdList& list, EdListConnection& connection)
        : list_(list), connection_(connection), previous_(GetSpecialListAccess()) {
        SetSpecialListAccess(this);
    }
    ~ListSpecialAccess() override { SetSpecialListAccess(&previous_); }
    // A second copy would put the earlier access back when it died, while the first was still in
    // use.
    ListSpecialAccess(const ListSpecialAccess&) = delete;
    ListSpecialAccess& operator=(const ListSpecialAccess&) = delete;

    std::vector<Accnt> accountsInListOrder(store::TFCoreDataAccess&) override {
        std::vector<Accnt> out;
        // Positions of the index count from 1, and Account gives null for a deleted record, so the
        // rules see live accounts only.
        for (int16_t p = 1; p <= list_.count; ++p) {
            if (const Accnt* a =
                    list_.Account(EdListIndexToItem(&list_, p, kEdListMainIndex), &connection_)) {
                out.push_back(*a);
            }
        }
        return out;
    }
    std::vector<Item> itemsInListOrder(store::TFCoreDataAccess& c) override {
        return previous_.itemsInListOrder(c);
    }
    int32_t saveNewAccount(store::TFCoreDataAccess&, Accnt& account) override {
        const int32_t recNum = EdListWriteElement(&connection_, &list_, 0, 0, account);
        return recNum > 0 ? recNum : 0;
    }
    int32_t saveNewItem(store::TFCoreDataAccess& c, Item& item) override {
        return previous_.saveNewItem(c, item);
    }
    bool writeAccount(store::TFCoreDataAccess&, const Accnt& account) override {
        return EdListWriteElement(&connection_, &list_, 0, account.recNum, account) > 0;
    }

private:
    AccntsEdList& list_;
    EdListConnection& connection_;
    SpecialListAccess& previous_;
};

} // namespace

AccntServiceTable& AccntServices() {
    static AccntServiceTable table;
    return table;
}

void AccntResetServices() {
    AccntServices() = AccntServiceTable();
}

bool AccntRecordOpeningBalance(EdListConnection* c, const AccntOpeningBalance& balance) {
    const auto& f = AccntServices().recordOpeningBalance;
    return f && f(c, balance);
}

bool AccntDropPendingDownloads(EdListConnection* c, const QString& bid, const QString& number,
                               const QString& type) {
    const auto& f = AccntServices().dropPendingDownloads;
    return !f || f(c, bid, number, type);
}

int16_t AccntFindSpecial(EdListConnection* c, uint8_t kind) {
    if (const auto& f = AccntServices().findSpecialAccnt) {
        return f(c, kind);
    }
    // Null or a connection of another kind fails the cast, and the answer is then 0, no account.
    auto* company = dynamic_cast<EdListCompanyConnection*>(c);
    AccntsEdList* list = gpAccntList();
    if (!company || !list) {
        return 0;
    }
    // The object needs its name: an unnamed temporary would be destroyed at the end of this
    // statement, before FindSpecialAccnt runs.
    const ListSpecialAccess throughList(*list, *c);
    return int16_t(FindSpecialAccnt(company->access(), kind, false));
}

bool AccntMoveLines(EdListConnection* c, int16_t from, int16_t to, bool reimbOnly) {
    const auto& f = AccntServices().moveAccntLines;
    return f && f(c, from, to, reimbOnly);
}

std::optional<bool> AccntCategory1099Uses(int16_t accnt) {
    const auto& f = AccntServices().category1099Uses;
    // An empty result means the categories cannot be read, which a caller must keep apart from
    // false, not used.
    return f ? f(accnt) : std::nullopt;
}

bool AccntIncomeTaxOn() {
    const auto& f = AccntServices().incomeTaxOn;
    return f && f();
}

bool AccntTaxFormHasLines() {
    const auto& f = AccntServices().taxFormHasLines;
    return f && f();
}

bool AccntTaxLineCompatible(int16_t taxLine, int16_t accntType) {
    const auto& f = AccntServices().taxLineCompatible;
    return !f || f(taxLine, accntType);
}

std::vector<std::pair<int16_t, QString>> AccntTaxFormLines() {
    const auto& f = AccntServices().taxFormLines;
    return f ? f() : std::vector<std::pair<int16_t, QString>>();
}

void AccntFormWarning(TFWindowRef form, int16_t index, int16_t object) {
    if (!form) {
        return;
    }
    if (const auto& f = AccntServices().formWarning) {
        f(form, index, object);
    } else {
        TFWarnMsg(index, form);
    }
}
