/*
 * Keeps transactions in step with the names list by recording a new name's opening balance, moving
 * one name's lines to another and passing on a change of rep. The names list reaches these
 * functions through a hook table that is filled while static objects are initialized, and each
 * hook first turns the list's connection into a store connection. A move runs in two passes: the
 * lines that carry the old name are changed one by one together with the balances and sibling
 * names, then source lines that still hold the old name as sibling are corrected directly. The
 * functions report failure by returning false and undo nothing themselves, so they rely on the
 * caller's store transaction.
 */
#include "transactions/actions/NameTrans.h"

#include "core/base/CarbonResourceMgr.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListDocument.h"
#include "lists/kinds/NEdit.h"
#include "lists/kinds/NameHooks.h"
#include "records/RecordIO.h"
#include "records/SpecialAccounts.h"
#include "store/FetchedRow.h"
#include "transactions/engine/TransQueries.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransRecordConvert.h"
#include "transactions/engine/TransRipple.h"

namespace {

constexpr int16_t kInvoiceView = 4;
constexpr int16_t kBillView = 9;
// Special-account kinds.
constexpr uint8_t kSpecialReceivables = 2;
constexpr uint8_t kSpecialPayables = 3;
constexpr uint8_t kSpecialIncome = 6;
constexpr uint8_t kSpecialExpense = 7;

// The invoice layout an opening balance is recorded with: the last "Simple Invoice"; 0 when none.
int32_t simpleInvoiceTemplate(TFConnection& connection) {
    store::Context* ctx = connection.managedObjectContext();
    if (!ctx) {
        return 0;
    }
    store::FetchRequest request(
        QStringLiteral("formTemplate"),
        store::Predicate::format(QStringLiteral("templateType == %@ && templateName == %@"),
                                 {qint64(1), QStringLiteral("Simple Invoice")}));
    // Sorting by descending record number with a limit of one makes the newest matching template
    // the single result.
    request.sort = {store::SortDescriptor{QStringLiteral("recNum"), false, {}}};
    request.limit = 1;
    store::Error error;
    const auto found = ctx->fetch(request, &error);
    // A failed fetch gives the same 0 as a missing template, so the opening balance is still
    // recorded, without a layout.
    return found.empty() || error.isSet() ? 0 : found.front()->value(u"recNum").toInt();
}

// The other lines of the transaction get `to` as their sibling name. The source line is the first of its
// chain, so its stored next line starts the walk over the later ones.
bool pointSiblings(TFConnection& connection, const LoadedLines& loaded, const Target& line,
                   uint32_t chainNext, int16_t to) {
    // For a line that is not the source, the one sibling to update is the transaction's first
    // line, found through the header. A split line leaves that first line's sibling name as it is.
    if (!line.isSource) {
        if (line.isSplit) {
            return true;
        }
        const store::ObjectPtr header = MasterMOForRecNum(connection, uint32_t(line.master));
        const int32_t first = header ? RelatedRecNum(*header, u"firstTargMO") : 0;
        // No first line, or the line being its own first line, leaves nothing to point at and
        // counts as success.
        if (first == 0 || first == line.thisTarg) {
            return true;
        }
        TargChange change(connection, uint32_t(first));
        change.after.siblingName = to;
        return loaded.save(connection, change);
    }
    Target walk;
    uint32_t next = chainNext;
    // The guard ends the walk after 100000 lines, so a chain that loops back on itself cannot hang
    // the merge.
    for (int guard = 0; next != 0 && guard < 100000; ++guard) {
        if (!TargetForRecNum(connection, next, walk, true)) {
            return false;
        }
        // The link is copied out before the save, so the walk does not depend on what saving does
        // to the line.
        const uint32_t following = uint32_t(walk.nextTarg);
        TargChange change(walk);
        change.recNum = next;
        change.after.siblingName = to;
        if (!loaded.save(connection, change)) {
            return false;
        }
        next = following;
    }
    return true;
}

} // namespace

bool NameRecordOpeningBalance(TFConnection& connection, const NEdit& edit, int16_t recNum) {
    const TFBalTypeRef& opening = edit.record.endingBal;
    // A missing or zero balance is a success with nothing recorded; false is kept for real
    // failures.
    if (!opening || IsZero(opening->bal())) {
        return true;
    }
    const bool vendor = edit.type == 1;
    // Type 1 is a vendor and type 0 a customer; names of other types succeed without a
    // transaction.
    if (!vendor && edit.type != 0) {
        return true;
    }
    const int32_t first = FindSpecialAccnt(connection, vendor ? kSpecialPayables : kSpecialReceivables, true);
    const int32_t second = FindSpecialAccnt(connection, vendor ? kSpecialExpense : kSpecialIncome, true);
    if (first <= 0 || second <= 0) {
        return false;
    }
    // A vendor balance of 250.00 is passed on as -250.00, a customer balance of 250.00 unchanged.
    const BalType amount = vendor ? BalNegate(opening->bal()) : opening->bal();
    DateType date = edit.openingBalanceDate;
    // An edit without an opening balance date is recorded as of today.
    if (date.IsZero()) {
        date = GetSystemDate();
    }
    const int32_t layout = vendor ? 0 : simpleInvoiceTemplate(connection);
    return CreateSimpleTrans(connection, vendor ? kBillView : kInvoiceView, date, int16_t(first),
                             int16_t(second), amount, recNum, GetIndNSString(600, 1), 2, layout) > 0;
}

bool NameMoveLines(TFConnection& connection, int16_t from, int16_t to) {
    store::Context* ctx = connection.managedObjectContext();
    if (!ctx) {
        return false;
    }
    const store::ObjectPtr fromMO =
        store::TFCoreDataAccessHelper::moForTableID(QStringLiteral("names"), from, &connection);
    if (!fromMO) {
        return false;
    }
    // The old name's object serves as argument in both queries: first for the lines that carry it,
    // later for the sources that have it as sibling.
    const QVariant fromArg = QVariant::fromValue(fromMO);
    // The record numbers first: the walk changes the very lines the query selects.
    store::FetchRequest request(QStringLiteral("targs"),
                                store::Predicate::format(QStringLiteral("nameMO == %@"), {fromArg}));
    request.sort = GetTargOrderDescriptors(kTargOrderName, true);
    request.propertiesToFetch = {QStringLiteral("recNum")};
    store::Error error;
    std::vector<uint32_t> lines;
    if (!store::fetchRows(
            *ctx, request, [&](const store::FetchedRow& row) { lines.push_back(uint32_t(row.integer(0))); },
            &error)) {
        return false;
    }
    const bool moved =
        ForEachLoadedLine(connection, lines, true, [&](const LoadedLines& loaded, uint32_t recNum) {
            // The change holds the line before and after. The old name's balance is reduced from
            // the first state and the new name's raised from the second, so the name has to be
            // replaced between the two balance calls.
            TargChange change(connection, recNum);
            const uint32_t chainNext = uint32_t(change.before.nextTarg); // the stored chain, before the save
            TargAffectNameBal(connection, change.before, change.before.date, false);
            change.after.name = to;
            TargAffectNameBal(connection, change.after, change.after.date, true);
            // The siblings are touched once the line itself is saved; a false from either step
            // ends the whole move.
            return loaded.save(connection, change) &&
                   pointSiblings(connection, loaded, change.after, chainNext, to);
        });
    if (!moved) {
        return false;
    }
    // This runs after the line pass because it looks for what that pass leaves behind: sources
    // with another name of their own whose sibling is still the old one. They get their own name
    // as sibling.
    const std::vector<store::ObjectPtr> sources = ctx->fetch(
        store::FetchRequest(
            QStringLiteral("targs"),
            store::Predicate::format(QStringLiteral("isSource == YES && nameMO != %@ && siblingNameMO == %@"),
                                     {fromArg, fromArg})),
        &error);
    if (error.isSet()) {
        return false;
    }
    for (const store::ObjectPtr& source : sources) {
        source->setToOne(u"siblingNameMO", source->toOne(u"nameMO"));
    }
    // The sibling changes above were set on the objects directly and not through a line save, so
    // they need this commit, whose error decides the result.
    return !store::CommitPendingChanges(connection).isSet();
}

void TransRegisterNameHooks() {
    NameHookTable& hooks = NameHooks();
    // A list connection that yields no store connection makes the hook answer false before a
    // transaction function is reached.
    hooks.recordOpeningBalance = [](EdListConnection* c, const NEdit& edit, int16_t recNum) {
        TFConnection* access = EdListStoreAccess(c);
        return access && NameRecordOpeningBalance(*access, edit, recNum);
    };
    hooks.moveNameLines = [](EdListConnection* c, int16_t from, int16_t to) {
        TFConnection* access = EdListStoreAccess(c);
        return access && NameMoveLines(*access, from, to);
    };
    hooks.moveRep = [](EdListConnection* c, int16_t from, int16_t to) {
        TFConnection* access = EdListStoreAccess(c);
        return access && MasterUpdateRep(*access, from, to);
    };
}

namespace {
// The names list hears of transactions from the moment the library is loaded.
[[maybe_unused]] const bool gNameHooksInstalled = [] {
    // Registering again would assign the same three functions, so a repeated call does no harm.
    TransRegisterNameHooks();
    return true;
}();
} // namespace
