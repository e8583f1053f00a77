/*
 * Connects the list windows' quick reports to the report engine. ListWindowLogic passes criterion
 * 1 with the chosen IDs when several entries are selected, and 0 with an empty list for one; both
 * methods here choose between a report on several entries and one on itemID accordingly.
 */
#include "centers/listwindows/ListQuickReports.h"

#include "centers/listwindows/ListWindowCompany.h"
#include "centers/listwindows/ListWindowLogic.h"
#include "lists/engine/EdListCrit.h"
#include "lists/engine/EdListDocument.h"
#include "reports/kinds/Zoomthrough.h"

namespace centers {

namespace {

class ListQuickReports : public ListQuickReportService {
public:
    void quickReport(int kind, int16_t listId, qint16 itemID, int criterionKind,
                     const std::vector<qint16>& itemIDs) override {
        // Criterion 1 with a single ID still takes the one-entry report below; at least two IDs
        // are needed for the report on several.
        if (criterionKind == 1 && itemIDs.size() > 1) {
            RptGlanceEntries(listId, std::vector<int16_t>(itemIDs.begin(), itemIDs.end()));
            return;
        }
        RptGlance(int16_t(kind), 0, EdListTypeToList(listId), itemID);
    }
    bool offersOpenBalanceReport() const override { return true; }
    // The open-balance report of the entry, or of the chosen entries in place of the names criterion.
    void quickOpenBalanceReport(int kind, int16_t listId, qint16 itemID, int criterionKind,
                                const std::vector<qint16>& itemIDs) override {
        EdListType* list = EdListTypeToList(listId);
        if (!list)
            return;
        if (criterionKind != 1 || itemIDs.size() < 2) {
            RptGlanceBal(int16_t(kind), 0, list, itemID, nullptr);
            return;
        }
        // The criterion lives on the stack, so it is there for the length of the call below; its
        // selection is held by a shared pointer.
        EdListCritType several;
        several.crit = kEdListCritSeveral;
        several.selection = std::make_shared<EdListSelType>();
        for (qint16 e : itemIDs)
            several.selection->items.push_back({e, 0, 0});
        RptGlanceBal(int16_t(kind), 0, list, itemID, &several);
    }
};

} // namespace

void InstallListQuickReports() {
    // The service is static because windows keep a plain pointer to it. Each context copies the
    // services when it is made, so a window built before this call does not get the reports.
    static ListQuickReports reports;
    RegisteredListWindowServices().report = &reports;
}

} // namespace centers
