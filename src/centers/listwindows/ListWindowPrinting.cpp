/*
 * Prints, mails and saves the pop-up list a window hands over, running the same PopPrint each
 * time. What differs is the destination: PDF and text output hold a PListDestinationScope around
 * the call, plain printing sets none.
 */
#include "centers/listwindows/ListWindowPrinting.h"

#include "centers/listwindows/ListWindowCompany.h"
#include "centers/listwindows/ListWindowLogic.h"
#include "lists/engine/EdListPopup.h"
#include "printing/engine/PrintEngineView.h"
#include "printing/engine/PrintMgr.h"
#include "printing/listprint/ListPrinter.h"

namespace centers {

namespace {

class ListWindowPrinter : public ListPrintService, public ListOutputService {
public:
    // Any result but NotAvailable answers true here, while the outputs below succeed only on
    // Printed.
    bool printList(PopUpList& popup, int32_t rows, const QString& title, const QString&) override {
        return PopPrint(&popup, rows, title) != PopPrintResult::NotAvailable;
    }
    // Destination 1 e-mails the list as a PDF, saved as a draft; 2 saves it as text.
    bool outputList(int destination, PopUpList& popup, int32_t rows, const QString& title,
                    const QString& fileName) override {
        if (destination == 1)
            return mail(popup, rows, title, fileName);
        if (destination != 2)
            return false;
        // Without a chosen path the answer is false before printing starts.
        const std::optional<QString> path = PListChooseTextFile(title, fileName);
        if (!path)
            return false;
        const PListDestinationScope scope({PListDestKind::TextFile, *path});
        return PopPrint(&popup, rows, title) == PopPrintResult::Printed;
    }
    bool offersEmail() const override { return PrintEngineView::HasMailHandOff(); }

private:
    static bool mail(PopUpList& popup, int32_t rows, const QString& title, const QString& fileName) {
        InitTFPrintMgr();
        // The flag belongs to the shared print manager, so its old value is put back whether or
        // not the mailing succeeded.
        const bool drafts = gPrintMgr->saveEmailsAsDrafts;
        gPrintMgr->saveEmailsAsDrafts = true;
        const bool mailed = PListMailAsPdf(fileName, [&](const PListDestination& pdf) {
            const PListDestinationScope scope(pdf);
            return PopPrint(&popup, rows, title) == PopPrintResult::Printed;
        });
        gPrintMgr->saveEmailsAsDrafts = drafts;
        return mailed;
    }
};

} // namespace

void InstallListWindowPrinting() {
    // Static because the services keep bare pointers to it; a second call registers the same
    // object again.
    static ListWindowPrinter printer;
    ListWindowServices& services = RegisteredListWindowServices();
    services.print = &printer;
    services.output = &printer;
}

} // namespace centers
