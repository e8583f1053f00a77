/*
 * Keeps one pending failure, a string group and index, and a flag for failures raised while
 * counting, both in function statics, and turns them into alerts. PrintFailMsg writes them,
 * DelayedPrintFailMsg reads the pair when the delay ends, and PostPrintFailureOfCounting consumes
 * the flag. A later failure overwrites an earlier one, so the alert names the last one raised
 * before it shows. After a failure alert the printer, if the job has one, is marked as having told
 * the user.
 */
#include "printing/engine/PrintFailure.h"

#include "core/base/AlertService.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "printing/engine/PrintMgr.h"
#include "printing/engine/PrintViewEngine.h"
#include "printing/engine/Printer.h"

#include <utility>

namespace {

constexpr int16_t kPrintStrings = 42;
constexpr uint16_t kPrintingStopped = 5;
constexpr uint16_t kDefaultFailure = 6;

struct Pending {
    int16_t group = 0;
    int16_t index = 0;
};

Pending& pending() {
    static Pending p;
    return p;
}

// A failure raised while the view only counted pages.
bool& raisedWhileCounting() {
    static bool raised = false;
    return raised;
}

// A message that is missing or empty falls back to message 6 of group 42, so a wrong index does
// not leave the alert without its reason.
QString failureText(int16_t group, int16_t index) {
    const QString text = GetIndNSString(group, uint16_t(index));
    return text.isEmpty() ? GetIndNSString(kPrintStrings, kDefaultFailure) : text;
}

void markShown() {
    if (gPrintMgr && gPrintMgr->thePrinter)
        gPrintMgr->thePrinter->failMsgShown = true;
}

} // namespace

void PrintFailMsg(int16_t group, int16_t index) {
    if (!gPrintMgr || !gPrintMgr->printView) {
        TFWarnMsg(failureText(group, index));
        markShown();
        return;
    }
    if (gPrintMgr->countPagesOnly) {
        // Nothing shows while counting; it is kept in case no page follows to raise it again.
        pending() = {group, index};
        raisedWhileCounting() = true;
        return;
    }
    pending() = {group, index};
    gPrintMgr->printView->postDelayedPrintAlert(kPrintFailDelayMs);
}

void DelayedPrintFailMsg() {
    const Pending p = pending();
    AlertRequest request;
    request.kind = 2;
    request.style = AlertRequest::Style::Warning;
    request.message = GetIndNSString(kPrintStrings, kPrintingStopped);
    request.informativeText = failureText(p.group, p.index == 0 ? int16_t(kDefaultFailure) : p.index);
    request.hasInformativeText = true;
    request.buttons = {GetIndNSString(1500, 3)};
    request.defaultButton = 1;
    request.escapeButton = 1;
    TFAlertPresenter().present(request);
    markShown();
}

bool PostPrintFailureOfCounting(bool noPages) {
    // The flag is cleared before the tests below, so a counting pass that did find pages also
    // forgets its failure and cannot raise an alert after a later pass.
    const bool raised = std::exchange(raisedWhileCounting(), false);
    if (!raised || !noPages || !gPrintMgr || !gPrintMgr->printView)
        return false;
    gPrintMgr->printView->postDelayedPrintAlert(kPrintFailDelayMs);
    return true;
}

void PrintTellUser(const QString& message, const QString& detail) {
    AlertRequest request;
    request.kind = 2;
    request.message = message;
    request.informativeText = detail;
    request.hasInformativeText = !detail.isEmpty();
    request.buttons = {QStringLiteral("OK")};
    TFAlertPresenter().present(request);
}
