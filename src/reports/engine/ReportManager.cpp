/*
 * Creates reports, generates their data and keeps it current, working through tables of report
 * kinds, classes and axes and a ReportWindowing that other code installs. A new report passes from
 * RptCreateHReport, which allocates it and fills it from the dates, filters and parent, through
 * RptDoReport to GenReport, which calls the class's procedure to build the axis trees, and then to
 * the viewer. Later changes arrive in HandleRptRegenMsg, which either rebuilds the report through
 * RptReGen or recomputes it in place. The ReportDefType is the shared state: it owns the axis
 * trees, while its Tree holds bare pointers into their nodes. A failed RptReGen closes or destroys
 * the report, so callers must drop their pointer when it returns false.
 */
#include "reports/engine/ReportManager.h"

#include "app/document/ReportMenus.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "controls/LegacyToolbar.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/DebugLog.h"
#include "core/base/ErrorHandler.h"
#include "core/base/Messages.h"
#include "core/base/Progress.h"
#include "core/base/SystemMetrics.h"
#include "core/base/UserDefaults.h"
#include "lists/engine/EdListCrit.h"
#include "lists/kinds/EdListAccnt.h"
#include "lists/kinds/EdListItems.h"
#include "prefs/Prefs.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/ReportCells.h"
#include "reports/engine/ReportCriteria.h"
#include "reports/engine/ReportRecalc.h"
#include "reports/engine/ReportUtil.h"
#include "transactions/txlist/TCrit.h"
#include "transactions/txlist/TxList.h"

#include <QStringList>

#include <algorithm>

#include <new>

namespace {

// Texts are found by a group number and an index in that group; kReportTitles is indexed by the
// report ID itself.
constexpr int16_t kReportTitles = 3000;
constexpr int16_t kProgressTitles = 25600;
constexpr int16_t kGenerating = 7;
constexpr int16_t kReportWarnings = 25000;
constexpr int16_t kNotMade = 24;
constexpr int16_t kKindNotAvailable = 27;
constexpr int16_t kGenerationWarnings = 25100;
constexpr int16_t kGenerationWarning = 3;
constexpr int16_t kMemoryWarnings = 2000;
constexpr int16_t kLowMemory = 412;
constexpr uint16_t kOptionKey = 6;
constexpr int32_t kGenerateProgressFlags = 32;
// GenReport clamps the days past due to this upper bound, ten years of 365 days.
constexpr int16_t kCollectionsID = 14, kMaxDaysPastDue = 3650;
constexpr uint8_t kDueOnOrBeforeDays = 2;

// Not owned, and null until SetReportWindowing is called, so the code tests it before use or
// relies on a caller that has.
ReportWindowing* gWindowing = nullptr;
// A count rather than a flag, so that a generation nested in another does not report the outer one
// as finished when it ends.
int32_t gGenerating = 0;

// Counts in the destructor so that early returns and exceptions in GenReport also lower the count;
// a count left raised would make HandleRptRegenMsg postpone for ever.
struct GenerationScope {
    GenerationScope() { ++gGenerating; }
    ~GenerationScope() { --gGenerating; }
};

// Only hidden reports of these kinds get forGraph in CreateStdReport; the same kind opened in a
// visible window is an ordinary report.
bool isGraphKind(int16_t id) {
    return (id >= 29 && id <= 38) || id == 243 || id == 244;
}

bool isGlanceKind(int16_t id) {
    return (id >= 61 && id <= 75) || id == 77 || id == 78 || id == 80 || id == 81 || id == 83 || id == 96 ||
           id == 97 || id == 110 || id == 232 || id == 233;
}

// The definition class picks the C++ type, because the kind's own create step works on the object
// made here. An unknown class is logged as an error and gives null, which ends the creation.
std::unique_ptr<ReportDefType> allocByClass(int16_t classCode) {
    switch (classCode) {
    case kRptDefClassBase:
        return std::make_unique<ReportDefType>();
    case kRptDefClassList:
        return std::make_unique<ListReportDefType>();
    case kRptDefClassTEJ:
        return std::make_unique<TEJReportDef>();
    case kRptDefClassVehicle:
        return std::make_unique<VehicleReportDef>();
    default:
        ErrorHandler("Code/reports/ReportManager", 594, kBadDefinitionClass, classCode, 1);
        return nullptr;
    }
}

// A failure that reached an entry point: the partial report goes, and the user hears why.
void tellFailure(bool outOfMemory) {
    if (outOfMemory)
        WarnMsg(kMemoryWarnings, kLowMemory);
    else
        WarnMsg(kReportWarnings, kNotMade);
}

// A shown report's window closes on a later turn; a report without one goes at once.
void closeAfterFailure(ReportDefType* report) {
    if (report->window && IsWindow(report->window))
        SendTFWindowsMessage(false, report->window, kWMClose, 0, 0);
    else
        RptDestroy(report);
}

} // namespace

void RptFailedAtEntry(ReportDefType* report) {
    // Unlike closeAfterFailure, this does not destroy a report that has no live window; it only
    // gives the general message.
    if (report && report->window && IsWindow(report->window))
        SendTFWindowsMessage(false, report->window, kWMClose, 0, 0);
    tellFailure(false);
}

namespace {

void endProgress() {
    // The title is cleared after the work ends, so the next progress display does not start with
    // this one's text.
    EndWorking();
    SetWorkingTitle(QString());
}

} // namespace

void SetReportWindowing(ReportWindowing* windowing) {
    gWindowing = windowing;
}
ReportWindowing* reportWindowing() {
    return gWindowing;
}
bool RptGenerationRunning() {
    return gGenerating > 0;
}

RecentReportsSource& RecentReports() {
    // One shared object, returned by reference so that either function in it can be replaced. The
    // company is an empty string when no company file is open, and RememberRecentReport then
    // records nothing.
    static RecentReportsSource source{
        [] { return ReportDescriptions(); },
        [] {
            TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
            return doc ? doc->companyUUID() : QString();
        },
    };
    return source;
}

ReportRecalcSteps& RecalcSteps() {
    // The steps start out empty and are filled in through this reference, which is why
    // recalcInPlace tests each one before calling it.
    static ReportRecalcSteps steps;
    return steps;
}

ReportRenderProc& DefaultRenderCallBack() {
    // The render callback CreateNewReport falls back on when the report's class is not listed or
    // has none of its own; it stays null until someone assigns it.
    static ReportRenderProc callback = nullptr;
    return callback;
}

// ---- The recent list ----

void RememberRecentReport(int16_t reportID) {
    // The stored value is a map from company UUID to a list of description keys, so each company
    // file keeps its own recents.
    const RecentReportsSource& source = RecentReports();
    const QVariantMap descriptions = source.descriptions ? source.descriptions() : QVariantMap();
    const QString company = source.companyUUID ? source.companyUUID() : QString();
    if (company.isEmpty())
        return;
    // The list stores the key of the description, not the report ID, so the ID is looked up first.
    // The first description that matches decides, and a report without one is not remembered.
    for (auto it = descriptions.constBegin(); it != descriptions.constEnd(); ++it) {
        if (ReportIDOfDescription(it.value().toMap().value(QStringLiteral("reportID"))) != reportID)
            continue;
        UserDefaults& defaults = UserDefaults::standardUserDefaults();
        const QString key = ReportListKey(kReportRecentsKey);
        QVariantMap byCompany = defaults.objectForKey(key).toMap();
        QStringList recent = byCompany.value(company).toStringList();
        // A report already in the list keeps its place and nothing is written; only a new one goes
        // to the front, pushing the oldest entries off the end.
        if (!recent.contains(it.key())) {
            recent.prepend(it.key());
            while (recent.size() > kReportRecentsMenuLength)
                recent.removeLast();
            byCompany.insert(company, recent);
            defaults.setObject(key, byCompany);
        }
        return;
    }
}

// ---- Creation ----

TFWindowRef CreateStdReport(int16_t reportID, const DateCritType* dates, const TCritEditType* filters,
                            bool hidden, ReportDefType* parent, bool modifyOnOpen) {
    SetWorkingTitle(TFWorking::titleWithResGroup(kProgressTitles, kGenerating));
    ReportDefType* report = nullptr;
    try {
        // The report ID also serves as the window number. A null result needs no cleanup here,
        // since RptCreateHReport has already destroyed what it made.
        report =
            RptCreateHReport(reportID, reportID, dates, filters, parent, hidden, modifyOnOpen, QString());
        if (!report) {
            SetWorkingTitle(QString());
            return nullptr;
        }
        // These marks are set before RptDoReport so that they are in place while the data is
        // generated. A hidden report is also kept off the desktop, but a visible one does not lose
        // that mark if its kind set it.
        report->forGraph = isGraphKind(reportID) && hidden;
        report->isGlancereport = isGlanceKind(reportID);
        report->notOnDesktop = report->notOnDesktop || hidden;
        if (!RptDoReport(report)) {
            RptDestroy(report);
            SetWorkingTitle(QString());
            return nullptr;
        }
        ReportDefType* made = report;
        report = nullptr; // from here the viewer step owns the report, or has destroyed it
        // On failure nothing is destroyed here, because the viewer step has taken the report over.
        // The null in report also keeps the handlers below from destroying it a second time if
        // this call throws.
        if (!gWindowing || !gWindowing->createViewer(made, !hidden)) {
            SetWorkingTitle(QString());
            return nullptr;
        }
        // Only a report that reached its viewer is remembered, so a failed one does not enter the
        // recent list.
        RememberRecentReport(reportID);
        if (!hidden)
            gWindowing->checkReportPrefs(made);
        SetWorkingTitle(QString());
        return made->window;
    } catch (const std::bad_alloc&) {
        if (report)
            RptDestroy(report);
        SetWorkingTitle(QString());
        tellFailure(true);
    } catch (...) {
        if (report)
            RptDestroy(report);
        SetWorkingTitle(QString());
        tellFailure(false);
    }
    return nullptr;
}

// Makes the object, its window and its definition, but no data; that is RptDoReport's work.
// Returns null on failure with everything already destroyed, and rethrows exceptions after the
// same cleanup.
ReportDefType* RptCreateHReport(int16_t reportID, int16_t windowNum, const DateCritType* dates,
                                const TCritEditType* filters, ReportDefType* parent, bool hidden,
                                bool modifyOnOpen, const QString& title) {
    const CreateReportFuncs* kind = RptListGetCopy(reportID);
    const int16_t classCode = kind ? kind->classCode : int16_t(kRptDefClassBase);
    Prefs* prefs = PrefGetPref();
    if (!prefs || !kind)
        return nullptr;
    // A null title asks for the kind's stock name. An empty but non-null title is kept, and
    // CreateNewReport then leaves the format's default title text alone.
    const QString name = title.isNull() ? GetIndNSString(kReportTitles, uint16_t(reportID)) : title;
    std::unique_ptr<ReportDefType> made = allocByClass(classCode);
    if (!made)
        return nullptr;
    ReportDefType* report = made.release(); // RptDestroy frees it from here on
    report->isHidden = hidden;
    const bool wanted = !parent && !hidden && (modifyOnOpen || prefs->customizeOnStart());
    const bool optionDown = KeyboardOverride(kOptionKey, true);
    // The option key inverts the choice: with the preference on, holding it opens the report
    // without customizing, and with the preference off, holding it starts customizing. The test
    // runs for hidden and child reports too.
    report->modifyOnOpen = wanted != optionDown;
    try {
        // The window must come first, because CreateNewReport copies report->window into the tree.
        if (!gWindowing || !gWindowing->createWindow(report, windowNum, name, hidden) ||
            !CreateNewReport(report, reportID, name, dates, filters, parent)) {
            RptDestroy(report);
            return nullptr;
        }
    } catch (...) {
        // Destroyed before the rethrow because CreateStdReport's own pointer is still null at that
        // point and its handlers would have nothing to free.
        RptDestroy(report);
        throw;
    }
    return report;
}

bool CreateNewReport(ReportDefType* report, int16_t reportID, const QString& title, const DateCritType* dates,
                     const TCritEditType* filters, ReportDefType* parent) {
    // The kind's definition comes first, since the steps below read what it sets: the report
    // class, the sign of amounts and whether the report filters by due date.
    if (!RepDefCreate(report, reportID, parent))
        return false;
    if (!RptMgrAllocReportEssentials(report)) {
        RptMgrFreeReportEssentials(report);
        WarnMsg(kMemoryWarnings, kLowMemory);
        return false;
    }
    // The defaults overwrite the whole format, so this has to precede the title text set further
    // down.
    RptFillOutFormat(report->format.get());
    Tree& tree = *report->tree;
    tree.format = report->format.get();
    // Explicit dates win over the filters. They are stored in the report here and written into the
    // criteria further down, after the filters have been copied over them.
    if (dates) {
        report->dateCrit = *dates;
        if (reportID == 84)
            report->modDateCrit = *dates;
    }
    if (filters) {
        // Replaces the criteria the kind set up, so defaults the kind put there do not survive
        // when the caller passes filters.
        TCritEditCopy(*report->critEdit, *filters);
        report->specifics.collect.daysPastDue = filters->agingDays;
    }
    report->rptAccntShow = PrefGetPref()->rptAccntShow();
    // Report period and criteria must agree: given dates go into the criteria, and with filters
    // alone the period is taken from them, using the due range for a report that filters by due
    // date. With neither, the kind's own period stands.
    if (dates)
        report->critEdit->dateRange = *dates;
    else if (filters)
        report->dateCrit = report->filterByDueDate ? filters->dueRange : filters->dateRange;
    tree.reportID = reportID;
    tree.window = report->window;
    const ReportCallBackFunc* cls = RptCallBackListGetCopy(report->reportClass);
    tree.callback = cls && cls->callback ? cls->callback : DefaultRenderCallBack();
    tree.treeKind = cls ? uint8_t(cls->treeKind) : 0;
    // An unlisted class leaves this null. Creation still succeeds, and GenReport then tells the
    // user that the kind is not available.
    report->rptProc = cls ? cls->proc : nullptr;
    tree.negateAmounts = report->negateAmounts;
    if (!title.isEmpty()) {
        // The limit counts UTF-8 bytes, not characters, with one byte held back; a title of
        // two-byte letters therefore reaches it after half as many letters.
        QByteArray utf8 = title.toUtf8();
        utf8.truncate(ReportFormat::kTextBytes - 1);
        report->format->texts[ReportFormat::kDefaultTitleText] = QString::fromUtf8(utf8); // the third text
    }
    tree.report = report;
    return true;
}

namespace {

constexpr int16_t kPaidColumn = 57;
constexpr int16_t kAmountColumn = 30;
constexpr int16_t kCashAmountTitle = 74;
constexpr int16_t kCashFlowAmountTitle = 88;

// A cash-basis transaction report shows what was paid, and says so in its amount column's title.
void showPaidColumn(ReportDefType* report) {
    // Here the remembered entry is made visible, while the live entry below only loses its
    // unavailable mark. RecallTxDict shows a column when both hold, so both changes are needed.
    if (report->memTxDict)
        for (MemTxDictEntry& e : report->memTxDict->entries)
            if (e.colID == kPaidColumn)
                e.visible = true;
    if (report->transDict)
        for (TransDictEntry& e : report->transDict->entries) {
            if (e.colID == kPaidColumn)
                e.unavailable = false;
            else if (e.colID == kAmountColumn)
                e.titleIndex = report->cashFlowBasis ? kCashFlowAmountTitle : kCashAmountTitle;
        }
}

} // namespace

bool RepDefCreate(ReportDefType* report, int16_t reportID, ReportDefType* parent) {
    if (!report)
        return false;
    report->reportDefType = reportID;
    report->critEdit = TCritEditNew();
    if (!report->critEdit)
        return false;
    // Defaults are set before the kind's create step so that it can override them.
    report->zeroMissingBudgets = false;
    report->modDateCrit.code = kDTCritAll;
    report->critEdit->dueDateFallback = true;
    report->calendarType = kDateCritFiscal;
    report->zoomReportID = 23;
    report->datePickID = 1514;
    // The parent's balance setting and aging date go in before create, which can read them. Fixing
    // the date makes GenReport keep it instead of working out a new one, so the child ages lines
    // as of the same day as its parent.
    if (parent) {
        report->balanceReport = parent->balanceReport;
        report->agingDate = parent->agingDate;
        report->agingDateFixed = true;
    }
    const CreateReportFuncs* kind = RptListGetCopy(reportID);
    const bool made = kind && kind->create && kind->create(report, parent);
    // These come after create on purpose: the parent's basis and calendar override whatever the
    // kind chose, so that a detail report matches the figures it was opened from.
    if (parent) {
        report->basis = parent->basis;
        report->cashFlowBasis = parent->cashFlowBasis;
        report->calendarType = parent->calendarType;
        if (parent->zoomAsBalance)
            report->balanceReport = true;
        if (parent->reportDefType == 12 || parent->reportDefType == 13)
            report->calcOpenBal = parent->calcOpenBal;
    }
    // Runs last because it needs both the dictionaries that create may have made and the basis
    // that may have come from the parent.
    if (report->basis == 1 && (report->reportClass == 0 || report->reportClass == 13))
        showPaidColumn(report);
    if (!made)
        report->critEdit.reset();
    return made;
}

bool RptFinishCreate(ReportDefType* report) {
    // A kind without a finish step counts as finished; only a finish step that returns false stops
    // the report.
    const CreateReportFuncs* kind = report ? RptListGetCopy(report->reportDefType) : nullptr;
    return !kind || !kind->finish || kind->finish(report);
}

bool RptMgrAllocReportEssentials(ReportDefType* report) {
    if (!report)
        return false;
    // A failed allocation leaves as std::bad_alloc: RptCreateHReport destroys the report, and
    // CreateStdReport gives the low memory message.
    report->tree = std::make_unique<Tree>();
    report->tree->strings = std::make_unique<StringBucket>();
    report->format = std::make_unique<ReportFormat>();
    return true;
}

void RptMgrFreeReportEssentials(ReportDefType* report) {
    if (!report)
        return;
    report->tree.reset();
    report->format.reset();
}

void RptFillOutFormat(ReportFormat* format) {
    if (!format)
        return;
    *format = PrefGetPref()->defaultRptFormat();
    // The rest of the user's default format is kept, but its first text is not carried into a new
    // report.
    format->texts[0].clear();
}

// ---- Generation ----

bool RptDoReport(ReportDefType* report) {
    if (!RptFinishCreate(report))
        return false;
    // A custom range needs both ends. With either missing it becomes the all-dates code, and this
    // must happen before the range is expanded.
    if (report->dateCrit.code == kDTCritCustom &&
        (report->dateCrit.from.IsZero() || report->dateCrit.to.IsZero()))
        report->dateCrit.code = kDTCritAll;
    // The calendar kind is set before each expansion, because a fiscal and a calendar year give
    // different dates for the same code.
    report->dateCrit.kind = report->calendarType;
    ExpandDateCrit(&report->dateCrit);
    report->modDateCrit.kind = report->calendarType;
    ExpandDateCrit(&report->modDateCrit);
    report->critEdit->dateRange.kind = report->calendarType;
    report->critEdit->dueRange.kind = report->calendarType;
    report->critEdit->modRange.kind = report->calendarType;
    if (gWindowing)
        gWindowing->createButtonBar(report);
    const CreateReportFuncs* kind = RptListGetCopy(report->reportDefType);
    if (kind && kind->toolbar)
        kind->toolbar(report);
    // Read only after the button bar and the kind's toolbar step have run, as these decide whether
    // there is a toolbar.
    report->filterBarHidden = !report->toolbar;
    const uint8_t c = report->reportClass;
    if (report->toolbar && (report->noCollapseControl || c == 0 || c == 2 || c == 5 || c == 9))
        ToolbarDisableObj(report->toolbar.get(), 5);
    report->viewerFocus = 0;
    return GenReport(report);
}

bool RptFormatReversesSign(const ReportFormat* format) {
    return format && format->flags[ReportFormat::kFlipSign];
}

int16_t FlipForAccnt(int16_t type) {
    // Result 1 speaks for reversing the sign, 0 against it, and 2 neither way;
    // ReverseSignFromFilters weighs them. Types 5 to 10 and 13 give 1, types 11, 12 and 14 give 2,
    // and the rest give 0.
    if ((type >= 5 && type <= 10) || type == 13)
        return 1;
    if (type == 11 || type == 12 || type == 14)
        return 2;
    return 0;
}

namespace {

bool isSelected(const EdListCritType& c) {
    return c.crit == kEdListCritSeveral;
}

std::vector<int16_t> selectedEntries(const EdListCritType& c) {
    std::vector<int16_t> out;
    // An excluding selection, or none, gives an empty list. ReverseSignFromFilters reads an empty
    // list as a reason to reverse, for accounts and items alike.
    if (c.selection && !c.selection->exclude) {
        for (const EdListSelItemType& item : c.selection->items)
            out.push_back(item.item);
    }
    return out;
}

bool itemTypeReverses(int16_t type) {
    switch (type) {
    case 0:
    case 1:
    case 3:
    case 5:
    case 8:
    case 10:
    case 11:
        return true;
    default:
        return false;
    }
}

} // namespace

// A criterion is the all code, the several code, a fixed group below the fixed count, or one
// record from the fixed count up. Accounts are judged first; items count only if the account
// filter gave no answer. The two lookups are passed in, so the rule itself does not depend on the
// open lists.
bool ReverseSignFromFilters(const TCritEditType& filters, int16_t accntFixed, int16_t itemFixed,
                            const std::function<int16_t(int16_t)>& accountType,
                            const std::function<int16_t(int16_t)>& itemType) {
    const EdListCritType& accnt = filters.accntCrit;
    if (isSelected(accnt)) {
        bool anyKind0 = false, anyKind1 = false;
        const std::vector<int16_t> chosen = selectedEntries(accnt);
        for (int16_t rec : chosen) {
            const int16_t k = FlipForAccnt(accountType(rec));
            anyKind0 = anyKind0 || k == 0;
            anyKind1 = anyKind1 || k == 1;
        }
        // Several accounts settle the matter without looking at items. Types 5 and 11 give kinds 1
        // and 2 and reverse; types 5 and 1 give kinds 1 and 0 and do not; type 11 alone does not
        // either.
        if (chosen.empty() || (!anyKind0 && anyKind1))
            return true;
        return false;
    }
    // Fixed account groups. A group outside these numbers does not return false but falls through
    // to the item filter.
    if (accnt.crit != kEdListCritAll && accntFixed > 0 && accnt.crit < accntFixed) {
        const int16_t g = accnt.crit;
        if ((g >= 11 && g <= 23) || g == 26 || g == 27 || g == 30)
            return true;
    } else if (accntFixed > 0 && accnt.crit >= accntFixed) {
        // Records follow the fixed entries and count from 1: with 40 fixed entries, criterion 40
        // is record 1 and 42 is record 3.
        if (FlipForAccnt(accountType(int16_t(accnt.crit - accntFixed + 1))) == 1)
            return true;
    }
    const EdListCritType& item = filters.itemCrit;
    if (isSelected(item)) {
        // One chosen item whose type does not reverse is enough to keep the sign for the whole
        // report.
        for (int16_t rec : selectedEntries(item)) {
            if (!itemTypeReverses(itemType(rec)))
                return false;
        }
        return true;
    }
    if (item.crit != kEdListCritAll && itemFixed > 0 && item.crit < itemFixed)
        return item.crit >= 3 && item.crit <= 9;
    if (itemFixed > 0 && item.crit >= itemFixed)
        return itemTypeReverses(itemType(int16_t(item.crit - itemFixed + 1)));
    return false;
}

namespace {

void setReverseSign(ReportDefType* report) {
    // A report that keeps its sign mode retains the flag its format already has, whatever its
    // filters say.
    if (report->keepSignMode || !report->format)
        return;
    auto accountType = [](int16_t rec) { return AccntGet(rec); };
    auto itemType = [](int16_t rec) { return ItemGet(rec); };
    // Counted at each generation, since the fixed count is what separates a group number from a
    // record number in the criteria.
    const int16_t accntFixed = EdListCritFixedCount(gpAccntList(), 0);
    const int16_t itemFixed = EdListCritFixedCount(gpItemList(), 0);
    const bool reverse =
        ReverseSignFromFilters(*report->critEdit, accntFixed, itemFixed, accountType, itemType);
    // The flag of its own, never a bit of the number display (0x8 there shows negatives in parentheses).
    report->format->flags[ReportFormat::kFlipSign] = reverse;
}

} // namespace

bool GenReport(ReportDefType* report) {
    if (!report || !report->critEdit || !report->tree)
        return false;
    // Raised before any progress call, because those can hand on messages, and HandleRptRegenMsg
    // must then see that a generation is running.
    GenerationScope generating;
    SetWorkingTitle(TFWorking::titleWithResGroup(kProgressTitles, kGenerating));
    DoWorking(0, kGenerateProgressFlags, QStringLiteral("Generating report data"));
    // Ends the progress on each way out, including the early return for a missing procedure and an
    // exception from the procedure.
    struct EndsWorking {
        ~EndsWorking() { EndWorking(); }
    } endsWorking;
    report->outsideAxisLines = 0;
    report->outsideAxisAlerted = false;
    report->dateCrit.kind = report->calendarType;
    ExpandDateCrit(&report->dateCrit);
    if (report->colAxis == 72)
        SynchReportCriteriaTo1099Options(report, report->only1099Accounts, report->only1099Vendors);
    SetDateInRptCrit(report, report->dateCrit);
    // A range entered backwards is turned around, so March 31 to March 1 becomes March 1 to March
    // 31, before the axes take their dates from it.
    if (report->dateCrit.to < report->dateCrit.from)
        std::swap(report->dateCrit.from, report->dateCrit.to);
    if (report->modDateCrit.to < report->modDateCrit.from)
        std::swap(report->modDateCrit.from, report->modDateCrit.to);
    Tree& tree = *report->tree;
    tree.dates = report->dateCrit;
    // Records which axes the trees are built for, as rowAxis and colAxis can be changed before the
    // next generation.
    report->builtRowAxis = report->rowAxis;
    report->builtColAxis = report->colAxis;
    report->ageFromTxDate = PrefGetPref()->ageFromTxDate();
    // A date inherited from a parent report is fixed and stays; otherwise it is worked out again
    // each time, so that it follows a changed report period.
    if (!report->agingDateFixed) {
        report->agingDate = RptAgingDate(report);
        report->critEdit->openAsOf = report->agingDate;
    }
    report->critEdit->useOpenAsOf = report->calcOpenBal;
    if (report->reportDefType == kCollectionsID) {
        // The days past due, as typed or stored, choose the lines due that long before the report's date.
        auto& days = report->specifics.collect.daysPastDue;
        // A value of -5 becomes 0 and 5000 becomes 3650; the clamped value is also stored back in
        // the report.
        days = std::clamp<int16_t>(days, 0, kMaxDaysPastDue);
        report->critEdit->agingDays = days;
        report->critEdit->dueMode = kDueOnOrBeforeDays;
    }
    // Switches all three triggers on for this amount source, so adding, deleting or changing a
    // transaction rebuilds the report. Nothing here switches them off again.
    if (report->amountSource == 1)
        report->regenOnTxAdd = report->regenOnTxDelete = report->regenOnTxChange = true;
    if (!report->rptProc) {
        // The kind's class is not available yet: say so rather than show nothing.
        WarnMsg(kReportWarnings, kKindNotAvailable);
        return false;
    }
    // Message 0 asks the class to build its data. The tree travels as an integer, and
    // SummaryRptProc casts it back to a Tree pointer.
    const bool made = report->rptProc(report, 0, intptr_t(&tree), 0) != 0;
    if (made) {
        // The collapse state belongs to one axis only, the columns or the rows. It has to be
        // applied again because the axes have just been rebuilt.
        NodeTreeType* axis = report->collapseColumns ? report->colTree.get() : report->rowTree.get();
        AxisExpandCollapse(axis, report->isCollapsed, false);
        // A toolbar that cannot be refreshed is dropped and the report goes on without it.
        if (report->toolbar && !ToolbarRefresh(report->toolbar.get()))
            report->toolbar.reset();
        setReverseSign(report);
        tree.priceList = report->priceList;
    }
    return made;
}

// ---- Regeneration ----

bool RptReGen(ReportDefType* report) {
    if (!report)
        return false;
    bool ok = false;
    bool outOfMemory = false, failed = false;
    try {
        // Column widths and visibility are saved before anything is rebuilt, so that RecallTxDict
        // can bring back what the user arranged.
        if (ReportTypeUsesTxDict(report->reportClass))
            MemorizeTxDict(report);
        RptSendMessage(report, kRptMsgRegenStarts, 0, 0);
        // The false keeps the transaction dictionary; the axes and transaction lists go and are
        // rebuilt by GenReport.
        DestroyReportInternals(report, false);
        // While this is set, HandleRptRegenMsg puts requests for this report off to a later turn
        // instead of starting a second rebuild inside the first.
        report->regenerating = true;
        TFWorking::sharedInstance().setIgnoreNestedCount(true);
        DoWorking(0, kGenerateProgressFlags, TFWorking::titleWithResGroup(kProgressTitles, kGenerating));
        ok = GenReport(report);
        report->regenerating = false;
        // New data that cannot be laid out counts as a failure and closes the report, just as a
        // failed generation does.
        if (ok && gWindowing && gWindowing->reLayout(report)) {
            RptSendMessage(report, kRptMsgRegenDone, 0, 0);
            gWindowing->autoPosition(report);
            // The warning appears once for a run of regenerations that each raise it. One
            // regeneration without it clears warnShown, so the next occurrence is shown again.
            if (report->warnPending) {
                if (!report->warnShown)
                    WarnMsg(kGenerationWarnings, kGenerationWarning, report->window);
                report->warnShown = true;
                report->warnPending = false;
            } else {
                report->warnShown = false;
            }
        } else {
            ok = false;
        }
    } catch (const std::bad_alloc&) {
        outOfMemory = failed = true;
    } catch (...) {
        failed = true;
    }
    // Repeated here because an exception skips the reset above, and a report left marked as
    // regenerating would postpone its requests for ever.
    report->regenerating = false;
    if (TFWorking::hasSharedInstance())
        TFWorking::sharedInstance().setIgnoreNestedCount(false);
    endProgress();
    if (gWindowing && !failed)
        gWindowing->updateInspectors(report);
    // Only an exception is reported here; a plain false from the generation or the layout closes
    // the report without a further message from this function.
    if (failed)
        tellFailure(outOfMemory);
    // Must stay last: without a live window the report is destroyed at once, and nothing may touch
    // it afterwards.
    if (!ok)
        closeAfterFailure(report);
    return ok;
}

namespace {

void recalcInPlace(ReportDefType* report) {
    ReportRecalcSteps& steps = RecalcSteps();
    if (ReportTypeUsesTxDict(report->reportClass))
        MemorizeTxDict(report);
    report->needsRegen = report->needsRecalc = false;
    // A report with transaction rows is recalculated like class 0 whatever its own class is.
    const uint8_t c = report->hasTxRows ? uint8_t(0) : report->reportClass;
    switch (c) {
    case 0:
    case 9:
    case 10:
    case 11:
    case 13:
        if (steps.txRecalcDone)
            steps.txRecalcDone(report);
        gWindowing->refresh(report, true);
        break;
    case 1: {
        // The generation's order: the zero filter reads the parents' totals of after the change.
        if (steps.summaryRecalcStart)
            steps.summaryRecalcStart(report);
        RecalcReportCells(report);
        if (report->hasDrCrCols && steps.fixupDRCRColsStop)
            steps.fixupDRCRColsStop(report);
        // The last step says whether the rows changed enough to need a rebuilt view; without such
        // a step the view is refreshed as it stands.
        const bool rebuild = steps.summaryRecalcDone && steps.summaryRecalcDone(report);
        gWindowing->refresh(report, rebuild);
        break;
    }
    case 2:
        if (steps.cffRecalcDone)
            steps.cffRecalcDone(report);
        gWindowing->refresh(report, false);
        break;
    case 5:
        if (steps.auditTrailRecalcDone)
            steps.auditTrailRecalcDone(report);
        gWindowing->refresh(report, true);
        break;
    // Other classes have nothing to recompute in place, but still get the message below that the
    // recalculation is done.
    default:
        break;
    }
    RptSendMessage(report, kRptMsgRecalcDone, 0, 0);
}

} // namespace

void HandleRptRegenMsg(ReportDefType* report) {
    if (!report || report->destroyed)
        return;
    // Rebuilding now would destroy axes that the running generation may be using, so the request
    // is posted again and the flags stay set for it.
    if (gGenerating > 0 || report->regenerating) {
        // A generation is under way (a progress window handed this on): ask again on a later turn.
        SendTFWindowsMessage(false, report->window, kWMRegenerate, 0, 0, true);
        return;
    }
    if (report->needsRegen) {
        report->needsRegen = report->needsRecalc = false;
        // After a false result the report is closing or already destroyed, so neither its flags
        // nor its window may be touched.
        if (!RptReGen(report))
            return;
    } else if (report->needsRecalc && gWindowing) {
        // Exceptions stop here: the cells may be half recomputed, so the report is closed rather
        // than shown with mixed figures.
        try {
            recalcInPlace(report);
        } catch (const std::bad_alloc&) {
            tellFailure(true);
            closeAfterFailure(report);
            return;
        } catch (...) {
            tellFailure(false);
            closeAfterFailure(report);
            return;
        }
    }
    // Reached as well when no flag was set, in which case the message amounts to a redraw.
    report->needsRegen = report->needsRecalc = false;
    if (gWindowing)
        gWindowing->redraw(report);
}

void DestroyReportInternals(ReportDefType* report, bool withDict) {
    if (!report)
        return;
    // The tree's node pointers lead into these axes, so they must not be read again until
    // CreateSmryRpt has set them anew.
    DestroyAxis(std::move(report->subColTree));
    DestroyAxis(std::move(report->rowTree));
    DestroyAxis(std::move(report->colTree));
    if (withDict)
        report->transDict.reset();
    for (std::unique_ptr<TxList>& list : report->txLists)
        list.reset();
}

void RptDestroy(ReportDefType* report) {
    if (!report)
        return;
    // With no window, or no windowing to dispose of it, the report is freed directly. Otherwise
    // disposal goes through the window, and the inspectors are checked only afterwards, when this
    // report no longer counts.
    if (!report->window || !gWindowing) {
        RptTrash(report);
        return;
    }
    gWindowing->disposeWindow(report);
    gWindowing->closeInspectorsIfNoReports();
}

// ---- The summary report procedure ----

void SetSubColAxis(ReportDefType* report) {
    CompareCol& c = report->compareCols;
    // Previous period, previous year and year to date need a dated period to compare with, so they
    // are switched off without one. This must precede the test below: if previous year was the
    // sole choice, no sub-columns remain.
    if (report->dateCrit.code == 0 || report->dateCrit.from.GetMonth() == 0)
        c.prevPeriod = c.prevYear = c.ytd = false;
    // A sub-column axis other than none or the comparison axis was chosen for its own sake and is
    // left alone.
    if (report->subColAxis != 0 && report->subColAxis != 24)
        return;
    const bool any = c.qty || c.avgPrice || c.avgCogs || c.grossMargin || c.pctOfSales || c.grossMarginPct ||
                     c.prevPeriod || c.prevYear || c.ytd || c.pctIncome || c.pctExpense || c.pctRow ||
                     c.pctCol || c.budget || c.hours || c.rate || c.tripMiles || c.tripTaxDeductibleAmount ||
                     c.tripBillingAmount;
    report->subColAxis = any ? 24 : 0;
}

namespace {

// Role 0 is the rows, 1 the columns and 2 the sub-columns. The extra row flags apply to the rows
// alone; the dates go to every axis so that all cover the same period.
AxisDef axisDefFor(ReportDefType* report, int16_t kind, int16_t other, int16_t role) {
    AxisDef def;
    def.report = report;
    def.extraRows = role == 0 ? report->rowAxisFlags : 0;
    def.axisKind = kind;
    def.otherKind = other;
    def.axisRole = role;
    def.reportFamily = report->reportFamily;
    def.omitUnassigned = report->omitUnassigned ? 1 : 0;
    def.dateKind = report->dateCrit.code;
    def.dateKind2 = report->dateCrit.kind;
    def.fromDate = report->dateCrit.from;
    def.toDate = report->dateCrit.to;
    return def;
}

void dropAxes(ReportDefType* report) {
    DestroyAxis(std::move(report->subColTree));
    DestroyAxis(std::move(report->rowTree));
    DestroyAxis(std::move(report->colTree));
}

} // namespace

bool CreateSmryRpt(Tree* tree, ReportDefType* report) {
    if (!tree || !report)
        return false;
    // All three kinds are checked before anything is built, so an unavailable one leaves no
    // half-made report. The kind for no sub-columns is looked up too and needs its own entry.
    for (int16_t kind : {report->rowAxis, report->colAxis, report->subColAxis}) {
        const AxisFuncType* axis = RptAxisListGetCopy(kind);
        if (!axis || !axis->create) {
            WarnMsg(kReportWarnings, kKindNotAvailable);
            return false;
        }
    }
    // A date axis on the rows is built second, because the other axis must first say whether it
    // holds balances. With accounts across and months down, the columns are built first as role 1,
    // then the rows as role 0.
    const bool rowsFirst = !AxisIsDateFunc(report->rowAxis);
    const int16_t firstKind = rowsFirst ? report->rowAxis : report->colAxis;
    const int16_t secondKind = rowsFirst ? report->colAxis : report->rowAxis;
    AxisDef first = axisDefFor(report, firstKind, secondKind, rowsFirst ? 0 : 1);
    std::unique_ptr<NodeTreeType> built = AxisBuild(report, &first);
    std::unique_ptr<NodeTreeType> other;
    tree->colAxisKind = secondKind;
    if (built) {
        AxisDef second = axisDefFor(report, secondKind, firstKind, rowsFirst ? 1 : 0);
        second.otherHoldsBalances = built->needsPriorBalances ? 1 : 0;
        other = AxisBuild(report, &second);
    }
    // Puts the trees back in their places whatever the build order was. If the first build failed
    // the second was not tried, and the test below catches either gap.
    report->rowTree = std::move(rowsFirst ? built : other);
    report->colTree = std::move(rowsFirst ? other : built);
    if (!report->rowTree || !report->colTree) {
        dropAxes(report);
        return false;
    }
    if (report->subColAxis != 0) {
        AxisDef sub = axisDefFor(report, report->subColAxis, 0, 2);
        sub.compareCols = report->compareCols;
        report->subColTree = AxisBuild(report, &sub);
        if (!report->subColTree) {
            dropAxes(report);
            return false;
        }
    }
    NodeTreeType& rows = *report->rowTree;
    NodeTreeType& cols = *report->colTree;
    // Each axis can make the other cumulative, so both trees are needed before either setting is
    // final. The result is written to the report and the tree alike to keep them in step.
    report->colsCumulative = int16_t(cols.cumulative || rows.makesOtherCumulative);
    cols.cumulative = report->colsCumulative;
    report->rowsCumulative = int16_t(rows.cumulative || cols.makesOtherCumulative);
    rows.cumulative = report->rowsCumulative;
    report->needsPriorBalances =
        int16_t(rows.needsPriorBalances || cols.needsPriorBalances || report->balanceReport);
    if (report->balanceReport && !report->noBalanceForward &&
        (report->reportClass == 1 || report->allHistory))
        tree->balanceForward = true;
    if (rows.otherNoAutoCollapse)
        cols.noAutoCollapse = 1;
    if (cols.otherNoAutoCollapse)
        rows.noAutoCollapse = 1;
    rows.calendarKind = cols.calendarKind = report->calendarType;
    // These point into the vectors the report's axes own. Growing or replacing a node vector later
    // makes them stale, so they have to be set again after such a change.
    tree->rowNodes = rows.nodes.data();
    tree->rowCount = rows.count();
    tree->colNodes = cols.nodes.data();
    tree->colCount = cols.count();
    tree->subColNodes = report->subColTree ? report->subColTree->nodes.data() : nullptr;
    tree->subColCount = report->subColTree ? report->subColTree->count() : 0;
    return true;
}

bool CreateSummaryReport(Tree* tree, ReportDefType* report) {
    SetSubColAxis(report);
    return CreateSmryRpt(tree, report);
}

int32_t SummaryRptProc(ReportDefType* report, int16_t message, intptr_t a, intptr_t) {
    // Only message 0, sent by GenReport, is answered; other messages return 0 and do nothing.
    if (message != 0)
        return 0;
    return CreateSummaryReport(reinterpret_cast<Tree*>(a), report) ? 1 : 0;
}

// ---- Axis dispatch ----

int32_t FindTxInAxis(NodeTreeType* tree, const Target* line, unsigned long lineRecNum, const Master* header,
                     bool* again) {
    // An axis without a lookup gives -1, the same answer as a line that belongs to no node.
    if (!tree || !tree->findTx)
        return -1;
    return tree->findTx(tree, 0, line, lineRecNum, header, again);
}

bool SetZTForAxis(TCritEditType* crit, NodeTreeType* tree, long index) {
    if (!crit || !tree || !tree->setZTCrit)
        return false;
    return tree->setZTCrit(crit, tree, index);
}

void SetTCritForAxis(NodeTreeType* tree, TCritType* crit) {
    if (tree && tree->setTCrit)
        tree->setTCrit(tree, crit);
}

// ---- Column dictionary memory ----

void FixupRowParents(ReportDefType* report) {
    if (!report || !report->rowTree || report->rowTree->count() == 0 || report->cells.empty())
        return;
    NodeTreeType& rows = *report->rowTree;
    // Cells lie row after row, so this is the number of cells in one row: 120 cells over 10 rows
    // give 12.
    const size_t length = report->cells.size() / size_t(rows.count());
    // Counts transactions, not nodes: a parent whose children all have none still passes.
    const auto childless = [&](const Node& parent) {
        for (int32_t c = parent.firstChild; rows.valid(c); c = rows.nodes[size_t(c)].next)
            if (rows.nodes[size_t(c)].txCount != 0)
                return false;
        return true;
    };
    for (const Node& node : rows.nodes) {
        if (!rows.valid(node.parent))
            continue;
        const Node& parent = rows.nodes[size_t(node.parent)];
        // Only a collapsed parent with the same keys as its child takes over the child's cells. If
        // several children qualify, the last one in node order wins.
        if (!parent.collapsed || parent.key != node.key || parent.keyLong2 != node.keyLong2 ||
            !childless(parent))
            continue;
        CellType* from = GetBalArrayCell(report, node.index, 0, 0);
        CellType* to = GetBalArrayCell(report, parent.index, 0, 0);
        // Copies the whole row in one go, every column and sub-column, relying on a row's cells
        // being contiguous from its first one.
        if (from && to)
            std::copy_n(from, length, to);
    }
}

void MemorizeTxDict(ReportDefType* report) {
    if (!report || !report->transDict || !report->memTxDict)
        return;
    std::vector<MemTxDictEntry>& memory = report->memTxDict->entries;
    const std::vector<TransDictEntry>& dict = report->transDict->entries;
    // The memory can grow but never shrinks, so entries beyond the present dictionary survive.
    // Saving goes by position, while RecallTxDict matches by column ID.
    memory.resize(std::max(memory.size(), dict.size()));
    for (size_t i = 0; i < dict.size(); ++i)
        memory[i] = {dict[i].colID, dict[i].width, dict[i].visible};
    report->txDictMemorized = true;
}

void RecallTxDict(ReportDefType* report) {
    if (!report || !report->transDict)
        return;
    std::vector<TransDictEntry>& dict = report->transDict->entries;
    // With nothing remembered, a basic set of columns is switched on; the others keep the
    // visibility they already have.
    if (!report->memTxDict) {
        for (TransDictEntry& e : dict) {
            const int16_t id = e.colID;
            if (id == 0 || id == 7 || id == 10 || id == 12 || id == 42 || id == 60 || id == 64)
                e.visible = true;
        }
        return;
    }
    // Matching by ID lets the dictionary's order differ from the remembered one. A column without
    // a remembered entry is left unchanged.
    for (MemTxDictEntry& remembered : report->memTxDict->entries) {
        for (TransDictEntry& e : dict) {
            if (e.colID != remembered.colID)
                continue;
            // A column that cannot be shown stays hidden whatever was remembered.
            e.visible = remembered.visible && !e.unavailable;
            // Until MemorizeTxDict has run, the remembered widths do not come from this
            // dictionary, so only visibility is restored.
            if (report->txDictMemorized)
                e.width = remembered.width;
        }
    }
}
