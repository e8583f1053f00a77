/*
 * Turns a list window's quick report request into one of two glance reports and publishes the
 * handler in the shared list window services.
 */
#include "centers/ListQuickReports.h"

#include "centers/ListWindowCompany.h"
#include "centers/ListWindowLogic.h"
#include "lists/EdListDocument.h"
#include "reports/Zoomthrough.h"

namespace centers {

namespace {

class ListQuickReports : public ListQuickReportService {
public:
    void quickReport(int kind, int16_t listId, qint16 itemID, int criterionKind,
                     const std::vector<qint16>& itemIDs) override {
        // Criterion kind 1 with two or more items gets one report over the whole set; a single
        // item or none falls through to the report on itemID.
        if (criterionKind == 1 && itemIDs.size() > 1) {
            RptGlanceEntries(listId, std::vector<int16_t>(itemIDs.begin(), itemIDs.end()));
            return;
        }
        RptGlance(int16_t(kind), 0, EdListTypeToList(listId), itemID);
    }
};

} // namespace

void InstallListQuickReports() {
    static ListQuickReports reports;
    RegisteredListWindowServices().report = &reports;
}

} // namespace centers
