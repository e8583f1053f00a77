/*
 * Serves list windows with printing and with saving a list as text, both by running the popup
 * through PopPrint.
 */
#include "centers/ListWindowPrinting.h"

#include "centers/ListWindowCompany.h"
#include "centers/ListWindowLogic.h"
#include "lists/EdListPopup.h"
#include "printing/ListPrinter.h"

namespace centers {

namespace {

class ListWindowPrinter : public ListPrintService, public ListOutputService {
public:
    bool printList(PopUpList& popup, int32_t rows, const QString& title, const QString&) override {
        // A result other than NotAvailable counts as handled here, whereas outputList reports
        // success for Printed alone.
        return PopPrint(&popup, rows, title) != PopPrintResult::NotAvailable;
    }
    // E-mail as PDF waits for the mail hand-off; only saving as text is offered.
    bool outputList(int destination, PopUpList& popup, int32_t rows, const QString& title,
                    const QString& fileName) override {
        if (destination != 2)
            return false;
        const std::optional<QString> path = PListChooseTextFile(title, fileName);
        if (!path)
            return false;
        // The scope is a named local so that it is still alive while PopPrint runs; a temporary
        // would end before the call.
        const PListDestinationScope scope({PListDestKind::TextFile, *path});
        return PopPrint(&popup, rows, title) == PopPrintResult::Printed;
    }
};

} // namespace

void InstallListWindowPrinting() {
    // One static object stands behind both service pointers, so they stay valid after this
    // function returns.
    static ListWindowPrinter printer;
    ListWindowServices& services = RegisteredListWindowServices();
    services.print = &printer;
    services.output = &printer;
}

} // namespace centers
