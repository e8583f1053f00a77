/*
 * One table, shared by the whole program, holds replaceable functions, and each wrapper looks up
 * its slot at every call, so a replacement takes effect at once. An empty slot is allowed, and the
 * wrapper then supplies its own answer.
 */
#include "lists/AccntServices.h"

#include "core/Messages.h"
#include "lists/EdListCompanyStore.h"
#include "records/SpecialAccounts.h"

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

int16_t AccntFindSpecial(EdListConnection* c, uint8_t kind) {
    // An installed function takes precedence even when it returns 0; the company's own lookup runs
    // only for an empty slot.
    if (const auto& f = AccntServices().findSpecialAccnt) {
        return f(c, kind);
    }
    // A null connection, or one that is not a company's, gives 0.
    auto* company = dynamic_cast<EdListCompanyConnection*>(c);
    return company ? int16_t(FindSpecialAccnt(company->access(), kind, false)) : int16_t(0);
}

bool AccntMoveLines(EdListConnection* c, int16_t from, int16_t to, bool reimbOnly) {
    const auto& f = AccntServices().moveAccntLines;
    return f && f(c, from, to, reimbOnly);
}

std::optional<bool> AccntCategory1099Uses(int16_t accnt) {
    const auto& f = AccntServices().category1099Uses;
    // No value means the question could not be answered, which differs from false.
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
    // Unlike the other yes-or-no questions, this one is true without a service, so no pairing is
    // refused.
    return !f || f(taxLine, accntType);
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
