/*
 * Shows, prints and opens transactions from the history of one transaction, with a single THist
 * record behind both the window and the printout. THistOpenWindow checks the user's access, moves
 * the record into shared storage, binds its fields and creates the form. THistFormProc then
 * answers the form's messages: it lays out the columns at init, draws the list line by line and
 * acts on buttons and menu commands. Those actions go through the replaceable functions of
 * tHistWindowServices. THistPrintLine gives the list printer the same history as text, one indexed
 * line at a time.
 */
#include "registers/TransHistoryWin.h"

#include "controls/FOList.h"
#include "core/base/RunLoop.h"
#include "core/values/AmountText.h"
#include "forms/FODataBinder.h"
#include "forms/FormBuild.h"
#include "forms/FormMgr.h"
#include "forms/FormWin.h"
#include "forms/ListObj.h"
#include "lists/engine/EdListDocument.h"
#include "lists/kinds/EdListItems.h"
#include "printing/engine/DrawContext.h"
#include "printing/engine/DrawText.h"
#include "printing/engine/DrawingObjects.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/actions/TransCommands.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransView.h"
#include "users/UsersMgr.h"

#include <QPainter>

#include <cmath>
#include <memory>

namespace {

// One string list serves the button title, the balance column's title and the row types, so their
// indexes share a single numbering.
constexpr int16_t kHistStrings = 6700;
constexpr uint16_t kOpenThisTitle = 14;
// Compared with the item's tag when the menu is validated and with d1 when the command arrives, so
// both must carry the same number.
constexpr int16_t kJournalCommand = 257;
constexpr int16_t kPrintJobKind = 14;
// Line styles of the printed history.
constexpr int16_t kPrintHeaderStyle = 101;
// Used for the column titles as well as the rows; only the bold style bits tell the two apart.
constexpr int16_t kPrintRowStyle = 102;
// The list's title row, drawn by the window, inside a frame; the chosen row stays marked while the focus
// is on a button, since the buttons act on it.
constexpr uint32_t kListStyle =
    ListStyle::kClientDraws | ListStyle::kTitleRow | ListStyle::kFramed | ListStyle::kAlwaysHilite;
// Object-command answer: close the window without saving.
constexpr FormWord kCloseWindow = -2;
// Colours of the drawing layer: lines, the title row's fill, the rows' background and their text.
constexpr int16_t kLineColour = 1;
constexpr int16_t kTitleFill = 4;
constexpr int16_t kRowErase = 6;
constexpr int16_t kTextColour = 7;

// Entry 0 or below means no choice was made, and the list is not looked up at all; that and an
// unknown list both give an empty text.
QString listEntryText(int16_t list, int16_t entry) {
    EdListType* edList = entry > 0 ? EdListTypeToList(list) : nullptr;
    return edList ? EdListItemToNSString(edList, entry) : QString();
}

// The binder of one history field by its name; none for a name the record does not have.
std::shared_ptr<FODataBinder> binderFor(const QString& field) {
    using B = FODataBinder;
    if (field == u"name")
        return B::dataBinderWithData(&THist::name, field);
    if (field == u"date")
        return B::dataBinderWithData(&THist::date, field);
    if (field == u"amount")
        return B::dataBinderWithData(&THist::amount, field);
    if (field == u"memo")
        return B::dataBinderWithData(&THist::memo, field, 100);
    if (field == u"doc")
        return B::dataBinderWithData(&THist::doc, field, 12);
    if (field == u"payMeth")
        return B::dataBinderWithData(&THist::payMeth, field);
    if (field == u"dueDate")
        return B::dataBinderWithData(&THist::dueDate, field);
    if (field == u"payAccnt")
        return B::dataBinderWithData(&THist::payAccnt, field);
    if (field == u"custTot")
        return B::dataBinderWithData(&THist::custTot, field);
    if (field == u"otherTot")
        return B::dataBinderWithData(&THist::otherTot, field);
    if (field == u"listSel")
        return B::dataBinderWithData(&THist::listSel, field);
    // THistOpenWindow gives up on the whole form when it gets null here, so a field newly named in
    // a form's bindings needs its own branch above.
    return nullptr;
}

// Null when the form has no such object or it is not a list; setUpColumns then skips the fitting.
FOList* listOf(FormWinType* form) {
    return dynamic_cast<FOList*>(FormWinGetObj(form, kTHistList));
}

// Null when no draw context is current, so each caller tests the result before painting.
QPainter* painter() {
    DrawContext* context = CurrentDrawContext();
    return context ? context->painter : nullptr;
}

// Column positions count from the line's left edge: left 50 and width 80 on a line starting at 10
// cover 60 to 140.
QRectF columnBox(const THistDict& col, const QRectF& line) {
    return QRectF(line.left() + col.left, line.top(), col.width, line.height());
}

// The lines between the columns, down the whole height of the line.
void drawColumnLines(const THist& hist, const QRectF& line) {
    QPainter* p = painter();
    if (!p || hist.cols.size() < 2)
        return;
    p->save();
    p->setPen(QPen(CQ_colorWithPeloraColor(kLineColour), 1));
    // The last column gets no line after it: three columns give two lines, after columns 0 and 1.
    for (std::size_t i = 0; i + 1 < hist.cols.size(); ++i) {
        const THistDict& col = hist.cols[i];
        // The line stands 1.5 past the column's right edge. A column at 0 with width 100 gives x =
        // 101.5, so the pen of width 1 covers exactly 101 to 102.
        const double x = line.left() + col.left + col.width + 1.5;
        p->drawLine(QPointF(x, line.top()), QPointF(x, line.bottom()));
    }
    p->restore();
}

QString cellText(const THist& hist, const THistList& row, const THistDict& col) {
    switch (col.colKind) {
    case 1:
        return DateToNSString(row.date);
    case 2:
        return row.doc;
    case 3:
        return Money2NSString(row.amount, 0);
    case 5:
        return Money2NSString(row.balance, 0);
    case 6:
        // The row type is itself the index of its text in the string list.
        return TransViewText(kHistStrings, uint16_t(row.rowType), 255);
    // A kind with no case above, such as 4, leaves the cell empty, and drawRow then draws no text
    // for it.
    default:
        (void)hist;
        return QString();
    }
}

void drawTitleRow(const THist& hist, const ListObjDrawHelper& helper) {
    const QRectF& r = helper.lineRect;
    if (QPainter* p = painter()) {
        p->fillRect(r, CQ_colorWithPeloraColor(kTitleFill));
        p->save();
        p->setPen(QPen(CQ_colorWithPeloraColor(kLineColour), 1));
        // Half a unit above the bottom keeps the whole stroke inside the row: with the bottom at
        // 20 it covers 19 to 20.
        p->drawLine(QPointF(r.left(), r.bottom() - 0.5), QPointF(r.right(), r.bottom() - 0.5));
        p->restore();
    }
    const std::optional<QFont> bold = CQ_fontWithPeloraID(CQ_GetPeloraFontBold());
    const FontMetricsRec& m = FontMetricsPlain();
    // Centres the text on a whole offset: a row 20 high and a font 13 high leave 7, and half of
    // that, 3.5, is rounded down to 3.
    const double top = r.top() + std::floor((r.height() - m.height) / 2.0);
    for (const THistDict& col : hist.cols) {
        QRectF box = columnBox(col, r);
        // The top must be set before the height, because setTop keeps the bottom edge and so
        // changes the height. The descent added below leaves extra room under the text.
        box.setTop(top);
        box.setHeight(m.height + m.descent);
        CQ_TextInBox(box, 1, col.title, bold, std::nullopt, CQ_colorWithPeloraColor(kTextColour));
    }
    // Drawn last, since the fill above would otherwise cover the lines.
    drawColumnLines(hist, r);
}

void drawRow(const THist& hist, const ListObjDrawHelper& helper) {
    // The list has just marked the chosen row: erasing would take the mark off.
    if (helper.needsErasing && !helper.current)
        if (QPainter* p = painter())
            p->fillRect(helper.lineRect, CQ_colorWithPeloraColor(kRowErase));
    // A line without a matching row gets no text but still gets its column lines, so they run on
    // unbroken.
    if (helper.draw && helper.element >= 0 && std::size_t(helper.element) < hist.rows.size()) {
        const THistList& row = hist.rows[std::size_t(helper.element)];
        const std::optional<QFont> font = CQ_fontWithPeloraID(CQ_GetPeloraFontPlain());
        for (const THistDict& col : hist.cols) {
            // The text box is inset by 2 on both sides, to keep text off the column lines: a
            // column 80 wide leaves 76 for text.
            const QString text = cellText(hist, row, col);
            if (!text.isEmpty())
                CQ_TextInBox(columnBox(col, helper.lineRect).adjusted(2, 0, -2, 0), col.align, text, font,
                             std::nullopt, CQ_colorWithPeloraColor(kTextColour));
        }
    }
    drawColumnLines(hist, helper.lineRect);
}

// The columns as the window shows them: the list's width shared out, the balance column retitled.
void setUpColumns(THist& hist, FormWinType* form) {
    hist.showBalance = THistColumnList(hist) == 7891;
    // Loading comes before fitting and retitling, which both work on the loaded columns.
    THistLoadColumns(hist, THistColumnList(hist));
    if (FOList* list = listOf(form)) {
        const QRectF body = list->bodyRect(false);
        // Each edge is cut to a whole number before subtracting: a body from 1.6 to 300.4 gives
        // 300 - 1 = 299, where cutting the difference would give 298.
        THistFitColumns(hist, int(std::trunc(body.right())) - int(std::trunc(body.left())));
    }
    // Column index 4 exists only with five or more columns. A title number of 0 keeps the title
    // that was loaded.
    if (hist.showBalance && hist.cols.size() >= 5)
        if (const int16_t title = THistBalanceTitle(hist.view))
            hist.cols[4].title = TransViewText(kHistStrings, uint16_t(title), 40);
}

// Takes plain numbers and copies them into the callback, because the window and its THist may be
// gone when the run loop calls it.
void openLater(uint32_t master, uint32_t line, int16_t view) {
    // The history window closes first, so that the transaction's window is the one left in front.
    RunLoop::performInDefaultMode([master, line, view] {
        if (const auto& edit = tHistWindowServices().editTrans)
            edit(master, line, view);
    });
}

} // namespace

// Built on the first call and shared from then on. The reference is writable, so a function can be
// replaced or emptied; the window's procedure tests each one before calling it.
THistWindowServices& tHistWindowServices() {
    static THistWindowServices services = [] {
        THistWindowServices s;
        s.editTrans = [](uint32_t master, uint32_t line, int16_t view) {
            return EditTrans(master, line, view, nullptr, 0, 0, nullptr);
        };
        s.print = [](const THist& hist) { return PrintTHist(hist); };
        s.journal = [](uint32_t line) {
            const auto connection = store::TFCoreDataAccessHelper::newEditConnectionWithRetainedObjects();
            // Without a connection the answer is false and no journal is requested; otherwise the
            // connection is held until the call returns.
            return connection && TEditDoTransJournal(*connection, line);
        };
        return s;
    }();
    return services;
}

// Works from the typed data reference that THistOpenWindow passes to FormWinCreate.
THist* THistOf(FormWinType* form) {
    return FormWinGetData(form).as<THist>();
}

// What d1 holds depends on the message: a pointer to the draw helper, a pointer to the menu item,
// or the command number. It may be cast only inside the matching case.
FormWord THistFormProc(THist& hist, FormWinType* form, int16_t message, FormObj*, int16_t id, FormWord d1,
                       FormWord, FormWord) {
    switch (message) {
    case kFWInit:
        FormWinSetTitle(form, THistTitle(hist));
        setUpColumns(hist, form);
        FormWinSetObjTitle(form, kTHistOpenThis, TransViewText(kHistStrings, kOpenThisTitle, 255));
        // Nothing can be printed until a print service is installed.
        if (!PListGetPrintHost())
            FormWinDisableObj(form, kTHistPrint);
        return 0;
    case kFMObjCommand:
        switch (id) {
        case kTHistOpenSelected:
            // A selection outside the rows opens nothing, but the window still closes.
            if (hist.listSel >= 0 && std::size_t(hist.listSel) < hist.rows.size()) {
                const THistList& row = hist.rows[std::size_t(hist.listSel)];
                openLater(row.master, 0, row.view);
            }
            return kCloseWindow;
        case kTHistOpenThis:
            openLater(0, hist.recNum, 10);
            return kCloseWindow;
        case kTHistPrint:
            if (const auto& print = tHistWindowServices().print)
                print(hist);
            return 0;
        default:
            return 0;
        }
    case kFMObjMsg15:
        // The title row is not counted: it is drawn as section 0, apart from the rows.
        return FormWord(hist.rows.size());
    case kFMObjMsg17:
        if (const auto* helper = reinterpret_cast<const ListObjDrawHelper*>(d1)) {
            if (helper->section == 0)
                drawTitleRow(hist, *helper);
            else
                drawRow(hist, *helper);
        }
        return 0;
    case kFMValidateMenuItem: {
        const auto* item = reinterpret_cast<const FormMenuItem*>(d1);
        // The whole condition is tested before the choice of 1 or 0, so the item is enabled only
        // while a journal function is set.
        return item && item->tag == kJournalCommand && tHistWindowServices().journal ? 1 : 0;
    }
    case kFMMenuCommand:
        if (d1 == kJournalCommand) {
            if (const auto& journal = tHistWindowServices().journal)
                journal(hist.recNum);
            // The command counts as handled even when no journal function is set or the journal
            // call fails.
            return 1;
        }
        return 0;
    default:
        return 0;
    }
}

FormWinType* THistOpenWindow(THist hist, const THistForm& form, TFWindowRef parent) {
    // The history shows the transaction and those linked to it: only to a user who may see its kind.
    if (const std::optional<UsersError> error = UsersMgr::sharedInstance().userHasAccessToView(hist.view)) {
        TransServices().presentError(error->description);
        return nullptr;
    }
    // The parameter is moved from here on; later code must use the shared record.
    auto owned = std::make_shared<THist>(std::move(hist));
    FormBuildArgs args;
    // One field without a binder ends the opening before any window exists.
    for (const auto& [field, kind] : form.bindings) {
        std::shared_ptr<FODataBinder> binder = binderFor(field);
        if (!binder)
            return nullptr;
        args.tag(kind).binder(std::move(binder));
        if (field == u"listSel")
            args.word(int32_t(kListStyle));
    }
    // The history lives as long as the window's procedure, which the form window keeps to its end.
    const FormWinProc proc = [owned](FormWinType* f, int16_t message, FormObj* object, int16_t id,
                                     FormWord d1, FormWord d2, FormWord d3) {
        return THistFormProc(*owned, f, message, object, id, d1, d2, d3);
    };
    // The data reference and the plain pointer both point into the record that proc holds, so they
    // are valid only as long as proc is kept.
    return FormWinCreate(nullptr, int16_t(form.form), proc, FormDataRef::of(owned.get()), 0, parent, 0, 0,
                         owned.get(), false, nullptr, std::move(args));
}

void THistWindowInstall() {
    // The resulting window is dropped, so whoever calls the hook is not told whether one opened.
    tHistWindowHooks().openWindow = [](THist hist, const THistForm& form, TFWindowRef parent) {
        THistOpenWindow(std::move(hist), form, parent);
    };
}

PListText THistPrintLine(const THist& hist, int16_t message, int32_t index, PListItemAttr* attr) {
    const THistPrintText texts{&listEntryText};
    if (message == kPListMsgOpening)
        return index == 0 ? PListText(PListJoin({THistTitle(hist)})) : std::nullopt;
    if (message != kPListMsgLine || !attr || index < 0)
        return std::nullopt;
    int16_t style1 = 0, style2 = 0;
    switch (index) {
    case 0: {
        attr->formatRef = kPrintHeaderStyle;
        const std::optional<QStringList> header = PrintTxHistProc(hist, 0, 0, &style1, &style2, texts);
        return header ? PListText(PListJoin(*header)) : std::nullopt;
    }
    case 1:
        // An empty answer would otherwise end the printout; the blank mark tells the printer that
        // lines still follow.
        attr->special = kPListSpecialBlank;
        return std::nullopt;
    default: {
        // Line 2 holds the column titles (the history's own, with the balance column's title for its
        // kind), printed bold over a rule; the rows follow.
        const std::optional<QStringList> line = PrintTxHistProc(hist, 1, index - 2, &style1, &style2, texts);
        if (!line)
            return std::nullopt;
        attr->formatRef = kPrintRowStyle;
        // Bit 2 is added to whatever style came back for the titles, so 0 becomes 2 and 4 becomes
        // 6; rows are printed with style 0.
        attr->style = index == 2 ? int16_t(style1 | 2) : int16_t(0);
        return PListJoin(*line);
    }
    }
}

bool PrintTHist(const THist& hist, const std::optional<PListDestination>& destination) {
    // The procedure refers to the caller's record without copying it, so it must not be called
    // after this function returns.
    const PListProc proc = [&hist](int16_t message, int32_t index, PListItemAttr* attr) {
        return THistPrintLine(hist, message, index, attr);
    };
    // The history prints as its own kind, titled with the transaction's number.
    constexpr int32_t kPaymentHistoryMode = 13;
    // Needs a name: an unnamed scope object would end at this line, before the print call that
    // depends on it.
    const PendingListViewModeScope kind({kPaymentHistoryMode, {}, false, hist.doc});
    return PListResPrint(hist.layoutID, proc, kPListAllLines, kPrintJobKind, QString(), destination);
}
