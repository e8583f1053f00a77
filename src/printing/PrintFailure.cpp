/*
 * Turns a numbered string into a warning and marks the current printer as having shown it.
 */
#include "printing/PrintFailure.h"

#include "core/CarbonResourceMgr.h"
#include "core/Messages.h"
#include "printing/PrintMgr.h"
#include "printing/Printer.h"

void PrintFailMsg(int16_t group, int16_t index) {
    if (gPrintMgr && gPrintMgr->countPagesOnly)
        return;
    QString text = GetIndNSString(group, uint16_t(index));
    // A missing text falls back to fixed wording, so no blank warning appears.
    if (text.isEmpty())
        text = QStringLiteral("Printing stopped.");
    TFWarnMsg(text);
    if (gPrintMgr && gPrintMgr->thePrinter)
        gPrintMgr->thePrinter->failMsgShown = true;
}
