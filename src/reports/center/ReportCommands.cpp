/*
 * Turns menu command numbers into reports to open and carries out the commands of an open report
 * window, with a validator beside each of the two. The validators answer 1, -1 or 0, where 0
 * leaves the tag to some other owner. Opening goes from the command through a fixed table to a
 * report number and then to CreateStdReport. Window commands work on the report's current view:
 * printing builds a job from the view's width and hands it to the installed print service, while
 * the history and journal commands turn the selected row and line into a transaction record number
 * first. What can run depends on shared hooks that are looked up at each call, so a command can
 * become available while the program runs.
 */
#include "reports/center/ReportCommands.h"

#include "app/base/MenuModel.h"
#include "app/document/MenuCommands.h"
#include "core/base/DebugLog.h"
#include "core/base/Messages.h"
#include "prefs/Prefs.h"
#include "printing/engine/PrintEngineView.h"
#include "reports/center/MemRptStore.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportCells.h"
#include "reports/engine/ReportManager.h"
#include "reports/engine/ReportUtil.h"
#include "reports/kinds/ListReportDefs.h"
#include "reports/kinds/StdReports.h"
#include "reports/output/ReportLayout.h"
#include "transactions/actions/TransCommands.h"
#include "transactions/engine/TransIO.h"
#include "transactions/txlist/TxList.h"

#include <map>
#include <optional>

namespace {

constexpr int16_t kMenuStrings = 400;
constexpr int16_t kMenuList = 121;
constexpr int16_t kPrintTitle = 200;
constexpr int16_t kEmailTitle = 236;
constexpr int16_t kPrintToFileTitle = 237;
constexpr int16_t kMessages = 2000;
constexpr int16_t kNoLineSelected = 431;
// 576 points is 8 inches at 72 points to the inch.
constexpr double kDefaultPaperWidth = 576;
constexpr int16_t kReportWarnings = 25000;
constexpr int16_t kNotPrinted = 28;

// These numbers are matched both against commands to run and against the tags of menu items, so a
// value changed here must change in the menu as well. The last two have no row in commandTable()
// and are handled apart from it.
enum : int32_t {
    kCmdPrint = 9,
    kCmdMemorize = 118,
    kCmdHistory = 121,
    kCmdJournal = 257,
    kCmdHistoryReport = 298,
    kCmdEmail = 852,
    kCmdPrintToFile = 853,
    kCmdMemorizedReports = 171,
    kCmdReportCenter = 800,
};

const std::map<int32_t, int16_t>& commandTable() {
    // Built once, on the first call. A command entered twice would silently keep just one of its
    // rows.
    static const std::map<int32_t, int16_t> table = {
        {170, 9},   {172, 0},   {173, 1},   {174, 2},   {175, 3},   {176, 4},   {177, 5},   {178, 6},
        {179, 7},   {180, 8},   {181, 10},  {182, 11},  {183, 12},  {184, 13},  {185, 14},  {186, 15},
        {187, 16},  {188, 17},  {189, 18},  {190, 19},  {191, 20},  {192, 21},  {193, 22},  {194, 23},
        {195, 24},  {196, 25},  {197, 26},  {198, 27},  {199, 28},  {210, 39},  {213, 40},  {214, 41},
        {215, 42},  {218, 43},  {219, 44},  {222, 45},  {223, 46},  {236, 47},  {237, 48},  {238, 49},
        {239, 50},  {240, 51},  {241, 52},  {242, 53},  {243, 54},  {244, 55},  {245, 56},  {246, 57},
        {248, 58},  {249, 59},  {255, 76},  {270, 84},  {273, 85},  {274, 86},  {275, 87},  {276, 88},
        {277, 89},  {278, 90},  {279, 112}, {280, 92},  {281, 93},  {282, 94},  {283, 95},  {305, 115},
        {306, 116}, {318, 119}, {319, 201}, {323, 203}, {330, 208}, {331, 206}, {332, 207}, {333, 209},
        {334, 210}, {336, 211}, {506, 104}, {507, 105}, {520, 202}, {571, 213}, {573, 214}, {575, 215},
        {577, 216}, {581, 218}, {583, 219}, {585, 220}, {587, 221}, {589, 222}, {593, 225}, {595, 226},
        {597, 227}, {599, 228}, {819, 237}, {820, 238}, {821, 249}, {822, 250}, {823, 251}, {824, 252},
        {825, 253}, {826, 134}, {808, 120}, {809, 121}, {810, 122}, {811, 130}, {813, 124}, {814, 125},
        {815, 126}, {816, 127}, {817, 128}, {818, 129},
    };
    return table;
}

// Tags the report manager offers whenever no modal window is up.
bool alwaysOffered(int32_t t) {
    // Both ends of a range count. Tags 188 and 197 are left out of the ranges around them because
    // offered() decides those two by its own rules.
    auto in = [t](int32_t lo, int32_t hi) { return t >= lo && t <= hi; };
    return in(17, 24) || t == 34 || t == 170 || in(172, 187) || in(189, 196) || t == 198 || t == 199 ||
           t == 210 || in(213, 215) || t == 218 || t == 219 || t == 222 || t == 223 || in(236, 246) ||
           t == 248 || t == 249 || t == 255 || t == 257 || t == 270 || in(273, 283) || t == 298 || t == 305 ||
           t == 306 || t == 309 || t == 323 || in(330, 332) || t == 571 || t == 573 || t == 575 || t == 577 ||
           t == 581 || t == 583 || t == 585 || t == 587 || t == 589 || t == 593 || t == 595 || t == 597 ||
           t == 599 || t == 755 || t == 819 || t == 820 || in(822, 825) || t == 1859;
}

// While the hook is not set, no modal window is assumed to be up.
bool modalUp() {
    const MenuCommandServices& s = menuCommandServices();
    return s.modalWindowIsUp && s.modalWindowIsUp();
}

// Whether the report manager offers a tag it knows; nullopt for any other tag.
std::optional<bool> offered(int32_t tag, const Prefs* prefs) {
    // This test comes first, so a tag added to alwaysOffered() never reaches the conditions below.
    if (alwaysOffered(tag))
        return true;
    switch (tag) {
    case 188:
    case 333:
    case 334: {
        // As the sales-tax menu decides.
        const auto& v = MenuCommandHandlers::shared().salesTaxValidate;
        // The validator gets a temporary item with the same tag, so the caller's menu item is not
        // touched. With no validator set, the sales tax preference alone decides; null preferences
        // turn the command off.
        PlainMenuItem item(tag, QString::fromLatin1(kHandleMenuCommandAction));
        return prefs && prefs->salesTaxEnabled() && (!v || v(item) == 1);
    }
    case 318:
    case 319:
        return prefs && prefs->incomeTaxForm() != 0;
    case 336:
        return prefs && prefs->country() == Prefs::kCountryCanada;
    case 815:
    case 816:
    case 818:
    case 821:
        return prefs && prefs->isEstimatingActive();
    case 826:
        return prefs && prefs->isEstimatingActive() && prefs->isProgressInvoiceActive();
    case kCmdMemorizedReports:
    case kCmdReportCenter:
        // The report center, once its window is part of the program.
        return MenuCommandHandlers::shared().hasHandler(QStringLiteral("reportCenter:"));
    case 197:
        return false;
    case 506:
    case 507:
    case 520:
        // The payroll reports, once payroll has registered them.
        return true;
    default:
        return std::nullopt;
    }
}

void setTitle(TFMenuItem& item, int16_t index) {
    if (item.canTakeTitle())
        item.setTitle(MenuItemNSStringWithIndex(kMenuStrings, kMenuList, index));
}

// ReportSelectedLine() returns true even when nothing is selected, so the row and the line have to
// be tested as well. Reports of other classes qualify only through hasTxRows.
bool onTransactionLine(ReportDefType* report) {
    const uint8_t c = report->reportClass;
    if (!(c == 0 || c == 5 || c == 9 || c == 10 || c == 13 || report->hasTxRows))
        return false;
    int32_t row = -1, line = -1;
    return ReportSelectedLine(report, &row, &line) && row >= 0 && line != -1;
}

// The history of the transaction behind a line of the report's list.
// The record number of the line at the row's offset; 0 when there is none.
uint32_t lineRecNum(ReportDefType* report, int32_t row, int32_t line) {
    const NodeTreeType* rows = report->rowTree.get();
    TxList* list = report->txLists[1].get();
    if (!rows || !rows->valid(row) || !list)
        return 0;
    const Node& node = rows->nodes[size_t(row)];
    const int64_t pos = int64_t(node.firstTx) + line;
    if (node.firstTx < 0 || line < 0 || line >= int32_t(node.txCount) || pos >= int64_t(list->count))
        return 0;
    return list->item(uint32_t(pos)).recNum();
}

void showHistory(ReportDefType* report, int32_t row, int32_t line) {
    const auto& history = tEditCommandHooks().transHistory;
    if (const uint32_t recNum = lineRecNum(report, row, line); recNum && history)
        history(recNum);
}

// The journal of the transaction of the line.
void showJournal(ReportDefType* report, int32_t row, int32_t line) {
    TFConnection* connection = ReportLists().connection ? ReportLists().connection() : nullptr;
    if (const uint32_t recNum = lineRecNum(report, row, line); recNum && connection)
        TEditDoTransJournal(*connection, recNum);
}

// The history report of the selected line's transaction.
void showHistoryReport(ReportDefType* report, int32_t row, int32_t line) {
    TFConnection* connection = ReportLists().connection ? ReportLists().connection() : nullptr;
    const uint32_t recNum = lineRecNum(report, row, line);
    Target target;
    Master header;
    // Each lookup feeds the next: the record number gives the target, the target names its master,
    // and the master holds the transaction number the report is opened with. If any step fails,
    // nothing opens.
    if (recNum && connection && TargetForRecNum(*connection, recNum, target, true) &&
        MasterForRecNum(*connection, uint32_t(target.master), header, true))
        TEditDoTransHistoryReport(header.transNum);
}

// Returns true on every path, since the command counts as handled even when nothing was printed.
// The warning appears only when the print service is absent or returns false; a report that cannot
// be stabilized or has no view ends quietly.
bool print(ReportDefType* report, int16_t destination) {
    if (!RptStabalize(report) || !report->tree || !report->tree->view)
        return true;
    const auto* view = static_cast<const Report*>(report->tree->view);
    const ReportPrintJob job = ReportPrintJobFor(destination, double(view->wtTotal));
    const ReportPrintServices& printing = ReportPrinting();
    if (!printing.print || !printing.print(report, job))
        WarnMsg(kReportWarnings, kNotPrinted, report->window);
    return true;
}

} // namespace

// The value for no report is -1 because 0 is a real report number: command 172 opens report 0.
int16_t ReportForMenuCommand(int32_t command) {
    const auto it = commandTable().find(command);
    return it == commandTable().end() ? int16_t(-1) : it->second;
}

bool RptMgrDoCommand(int32_t command, TFWindowRef) {
    if (command == kCmdReportCenter)
        return MenuCommandHandlers::shared().run(QStringLiteral("reportCenter:"), command);
    if (command == kCmdMemorizedReports)
        return MenuCommandHandlers::shared().run(QStringLiteral("reportCenterForMemorizedReports:"), command);
    const int16_t id = ReportForMenuCommand(command);
    if (id < 0)
        return false;
    // Whether the command is offered is not tested again here; that is left to RptMgrValidate().
    CreateStdReport(id, nullptr, nullptr, false, nullptr, false);
    return true;
}

int8_t RptMgrValidate(TFMenuItem& item) {
    const int32_t tag = item.tag();
    const int16_t id = ReportForMenuCommand(tag);
    // Tags that open no report here are left to their own areas.
    if (id < 0 && tag != kCmdMemorizedReports && tag != kCmdReportCenter)
        return 0;
    // Having a row in the table is not enough. Tag 808 maps to report 120 but has no rule in
    // offered(), so the answer is 0, whereas 197 has a rule that says no and gets -1.
    const std::optional<bool> rule = offered(tag, PrefGetPref());
    if (!rule)
        return 0;
    if (modalUp() || !*rule)
        return -1;
    if (tag == kCmdMemorizedReports || tag == kCmdReportCenter)
        return 1;
    // A command whose report cannot be made yet stays off rather than doing nothing.
    return StdKindCanRun(id) ? 1 : -1;
}

ReportPrintServices& ReportPrinting() {
    static ReportPrintServices services;
    return services;
}

ReportPrintJob ReportPrintJobFor(int16_t destination, double reportWidth) {
    ReportPrintJob job;
    job.destination = destination;
    const ReportPrintServices& printing = ReportPrinting();
    // Without the preference the job keeps its defaults: full size, with the shrink choice still
    // offered.
    if (!(printing.shrinkPreference && printing.shrinkPreference()))
        return job;
    double paper = printing.paperWidth ? printing.paperWidth() : 0;
    if (paper <= 0)
        paper = kDefaultPaperWidth;
    // The factor 1.02 leaves a little room at the edge. A report 720 wide on 576 points of paper
    // gets 576 / 734.4, about 0.784, and prints about 565 wide.
    const double scale = reportWidth > paper ? paper / (reportWidth * 1.02) : 1.0;
    // Too small to read, or nothing to shrink: this job prints at full size; the setting stays.
    job.scale = scale;
    // A report 6000 wide gives a scale of about 0.094, so it is not shrunk, yet the choice is
    // still offered. One that fits has exactly 1.0, assigned and not computed, which makes the
    // equality test reliable; it gets neither.
    job.shrinkToFit = !(scale < 0.11 || scale == 1.0);
    job.offerShrink = scale != 1.0;
    return job;
}

bool ReportObeyCommand(ReportDefType* report, int32_t command) {
    if (!report)
        return false;
    switch (command) {
    case kCmdPrint:
        return print(report, 0);
    case kCmdPrintToFile:
        return print(report, 2);
    case kCmdEmail:
        // With no print service or no mail program to hand over to, the command is still reported
        // as handled and does nothing.
        return ReportPrinting().print && PrintEngineView::HasMailHandOff() ? print(report, 1) : true;
    case kCmdMemorize:
        if (!RptMemorizeHandler())
            return false;
        RptMemorizeHandler()(report);
        return true;
    case kCmdHistory:
    case kCmdJournal:
    case kCmdHistoryReport: {
        if (!RptStabalize(report))
            return command == kCmdJournal;
        // The selection is read after RptStabalize(), so the row and line belong to the report as
        // that call leaves it.
        int32_t row = -1, line = -1;
        if (!ReportSelectedLine(report, &row, &line) || line == -1) {
            if (command != kCmdHistory)
                WarnMsg(kMessages, kNoLineSelected, report->window);
            return true;
        }
        if (command == kCmdHistory)
            showHistory(report, row, line);
        else if (command == kCmdJournal)
            showJournal(report, row, line);
        else
            showHistoryReport(report, row, line);
        return true;
    }
    default:
        return false;
    }
}

int8_t ReportValidateItem(ReportDefType* report, TFMenuItem& item) {
    if (!report)
        return 0;
    const int32_t tag = item.tag();
    const bool printing = bool(ReportPrinting().print);
    switch (tag) {
    case kCmdPrint:
        setTitle(item, kPrintTitle);
        return !modalUp() && printing ? 1 : -1;
    case kCmdEmail:
        // The PDF goes to the mail program, once one is there to take it.
        setTitle(item, kEmailTitle);
        return !modalUp() && printing && PrintEngineView::HasMailHandOff() ? 1 : -1;
    case kCmdPrintToFile:
        setTitle(item, kPrintToFileTitle);
        return !modalUp() && printing ? 1 : -1;
    case kCmdMemorize:
        return !modalUp() && RptMemorizeHandler() ? 1 : -1;
    case kCmdHistory:
    case kCmdJournal:
    case kCmdHistoryReport: {
        // On transaction lines, once the report they open can be made.
        const bool opens = tag == kCmdHistory ||
                           (tEditCommandHooks().makeReport && StdKindCanRun(tag == kCmdJournal ? 79 : 114));
        // The plain history goes through the transHistory hook and opens no report, so it needs
        // neither makeReport nor a runnable kind. The other two depend on kinds 79 and 114.
        return !modalUp() && onTransactionLine(report) && opens ? 1 : -1;
    }
    default:
        return 0;
    }
}

// The result tells whether there was a view to ask, not whether a line is selected; callers must
// check for -1 themselves. Both outputs are set before the first return, so they can be read after
// a false result too, and neither pointer may be null.
bool ReportSelectedLine(ReportDefType* report, int32_t* rowNode, int32_t* lineIndex) {
    *rowNode = -1;
    *lineIndex = -1;
    if (!report || !report->tree || !report->tree->view)
        return false;
    const auto* view = static_cast<const Report*>(report->tree->view);
    int32_t col = -1, sub = -1;
    RepViewGetCurLoc(view, rowNode, &col, &sub, lineIndex);
    return true;
}
