/*
 * Holds three process-wide registries of entry pointers, looked up by report id, axis kind and
 * report class, and runs the teardown of a report record. The destroyed flag lets the teardown's
 * body run once, and it tells the client first, while the tree, toolbar and fields still exist. A
 * derived record calls it from its own destructor before dropping its extra data, so the base
 * destructor's later call returns at once.
 */
#include "reports/engine/ReportDef.h"

#include "controls/LegacyToolbar.h"
#include "core/base/NotificationBus.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/ReportManager.h"
#include "transactions/txlist/TCrit.h"
#include "transactions/txlist/TxList.h"

#include <QVariant>

namespace {

// A sparse table indexed directly by key. It does not own its entries, so each must outlive its
// registration.
template <typename Entry>
struct Registry {
    std::vector<const Entry*> slots;

    void add(int32_t key, const Entry* entry) {
        if (key < 0)
            return;
        // Adding key 5 to an empty table makes six slots, with 0 to 4 null, so a lookup of an
        // unfilled key answers null.
        if (size_t(key) >= slots.size())
            slots.resize(size_t(key) + 1, nullptr);
        slots[size_t(key)] = entry;
    }
    const Entry* get(int32_t key) const {
        return key >= 0 && size_t(key) < slots.size() ? slots[size_t(key)] : nullptr;
    }
};

Registry<CreateReportFuncs>& reportKinds() {
    // Built on the first call, so entries can be added during static initialization whatever the
    // order.
    static Registry<CreateReportFuncs> registry;
    return registry;
}
Registry<AxisFuncType>& axisKinds() {
    static Registry<AxisFuncType> registry;
    return registry;
}
Registry<ReportCallBackFunc>& reportClasses() {
    static Registry<ReportCallBackFunc> registry;
    return registry;
}

} // namespace

// ---- Registries ------------------------------------------------------------------------------------------

void RptListAdd(const CreateReportFuncs* entry) {
    if (entry)
        reportKinds().add(entry->reportID, entry);
}
void RptAxisListAdd(const AxisFuncType* entry) {
    if (entry)
        axisKinds().add(entry->axisKind, entry);
}
void RptCallBackListAdd(const ReportCallBackFunc* entry) {
    if (entry)
        reportClasses().add(entry->reportClass, entry);
}
const CreateReportFuncs* RptListGetCopy(int16_t reportID) {
    return reportKinds().get(reportID);
}
const AxisFuncType* RptAxisListGetCopy(int16_t axisKind) {
    return axisKinds().get(axisKind);
}
const ReportCallBackFunc* RptCallBackListGetCopy(int16_t reportClass) {
    return reportClasses().get(reportClass);
}
size_t RptListSize() {
    return reportKinds().slots.size();
}
size_t RptAxisListSize() {
    return axisKinds().slots.size();
}
size_t RptCallBackListSize() {
    return reportClasses().slots.size();
}
void RptRegistriesReset() {
    reportKinds().slots.clear();
    axisKinds().slots.clear();
    reportClasses().slots.clear();
}

// ---- The record ------------------------------------------------------------------------------------------

ReportDefType::ReportDefType() = default;

ReportDefType::~ReportDefType() {
    Teardown();
}

void ReportDefType::Teardown() {
    if (destroyed)
        return;
    // Set before the client is told, so a client that calls Teardown or RptTrash from the
    // destroying message gets an immediate return.
    destroyed = true;
    RptSendMessage(this, kRptMsgDestroying, 0, 0);
    notifier.reset();
    // The links back to the report are cut before its internals are destroyed, so code still
    // holding the tree finds null instead of a dying report.
    if (tree) {
        tree->report = nullptr;
        tree->callback = nullptr;
    }
    // Moved out first, so the report's own toolbar field is already empty while the bar is being
    // destroyed.
    if (std::shared_ptr<Toolbar> bar = std::move(toolbar))
        ToolbarDestroy(bar.get());
    DestroyReportInternals(this, true);
    RptMgrFreeReportEssentials(this);
}

TEJReportDef::TEJReportDef() = default;

TEJReportDef::~TEJReportDef() {
    // The teardown's notices reach the message procedure while the report's own fields still exist.
    Teardown();
    releaseTEJData();
}

void TEJReportDef::releaseTEJData() {
    // Drops only this report's share of each list; another holder keeps it alive. A second call
    // finds every pointer null and does nothing.
    for (std::shared_ptr<TActList>& list : actLists)
        list.reset();
    zoomCrit.reset();
    if (firstForwarder)
        firstForwarder->close();
    if (prefsForwarder)
        prefsForwarder->close();
    firstForwarder.reset();
    prefsForwarder.reset();
}

ReportClientProc RptSetCallback(ReportDefType* report, ReportClientProc proc) {
    if (!report)
        return {};
    // Passing an empty procedure silences the report, since RptSendMessage skips it.
    ReportClientProc previous = std::move(report->callback);
    report->callback = std::move(proc);
    return previous;
}

void RptSendMessage(ReportDefType* report, int16_t message, long a, long b) {
    if (report && report->callback)
        report->callback(report, message, a, b);
}

void RptSetRefCon(ReportDefType* report, void* refCon) {
    if (report)
        report->refCon = refCon;
}

void* RptGetRefCon(ReportDefType* report) {
    return report ? report->refCon : nullptr;
}

void RptTrash(ReportDefType* report) {
    // A record whose teardown has begun is not deleted here, which prevents a double delete from
    // within the destroying message.
    if (!report || report->destroyed)
        return;
    delete report;
}
