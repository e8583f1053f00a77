/*
 * Turns the links of one transaction into rows, totals and a print layout, then hands the result
 * to a window through a hook. DoTransHistory drives the path: BuildTHist reads the transaction and
 * its links, THistAddRows filters and sums them, THistFormForView picks the form, and the column
 * list is loaded just before the window opens. The view number of the transaction's first line
 * steers nearly every choice, and the discount flag splits some views in two. The state travels in
 * one THist, so its columns must be loaded before PrintTxHistProc can give titles or
 * THistFitColumns can lay them out.
 */
#include "transactions/actions/TransHistory.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/base/TextSubst.h"
#include "core/values/AmountText.h"
#include "transactions/engine/TransRead.h"
#include "transactions/engine/TransView.h"

#include <algorithm>
#include <initializer_list>

namespace {

constexpr int16_t kHistStrings = 6700;
constexpr int kColumnGap = 3;

bool isOneOf(int16_t value, std::initializer_list<int> set) {
    return std::find(set.begin(), set.end(), value) != set.end();
}

QString histString(uint16_t index) {
    return TransViewText(kHistStrings, index, 255);
}

// Gives an empty text one space, so that no entry of the printed header block is an empty string.
QString nonEmpty(const QString& text) {
    return text.isEmpty() ? QStringLiteral(" ") : text;
}

QString money(BalType amount) {
    return Money2NSString(amount, 0);
}

} // namespace

// The set equals the views THistFormForView has a case for; a view added here needs a form there
// too.
bool THistAvailable(int16_t view) {
    return isOneOf(view, {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 14, 15, 17, 19, 21, 25});
}

// For views 7, 14 and 15 the discount flag splits the links into two histories that don't overlap:
// in view 7 a discount line keeps only type 5 and other lines keep all but type 5; views 14 and 15
// do the same with type 16.
bool THistSkipsLink(int16_t sourceView, bool discountLine, int16_t linkType) {
    switch (sourceView) {
    case 4:
    case 25:
        return isOneOf(linkType, {12, 14, 18, 19});
    case 7:
        return discountLine ? linkType != 5 : linkType == 5;
    case 14:
    case 15:
        return discountLine ? linkType != 16 : linkType == 16;
    case 9:
        return linkType == 13;
    default:
        return isOneOf(linkType, {12, 14});
    }
}

// The view of the other transaction decides first and the link type only refines it: view 4 gives
// 8 for type 11, 9 for type 17 and 6 otherwise. An unlisted view, including the 0 left by a
// transaction that could not be read, gives 13.
int16_t THistRowType(int16_t otherView, int16_t linkType) {
    switch (otherView) {
    case 1:
        return linkType == 15 ? 25 : 18;
    case 2:
        return 11;
    case 3:
        return linkType == 15 ? 24 : 19;
    case 4:
        return linkType == 11 ? 8 : linkType == 17 ? 9 : 6;
    case 5:
        return 7;
    case 6:
        return linkType == 11 ? 17 : 10;
    case 7:
        return linkType == 5 ? 9 : 7;
    case 8:
        return 20;
    case 9:
        return linkType == 15 ? 23 : 12;
    case 11:
        return 21;
    case 12:
        return 10;
    case 14:
    case 15:
        return linkType == 16 ? 9 : 7;
    case 17:
        return 22;
    case 19:
        return 26;
    case 20:
        return 27;
    case 21:
        return 28;
    case 22:
        return 29;
    case 23:
        return 30;
    case 25:
        return 31;
    case 26:
        return 33;
    default:
        return 13;
    }
}

// Appends to hist.rows and sums whatever is there at the end, so the history should come in
// without rows, with its view, amount and discount flag already set.
void THistAddRows(THist& hist, const LinkList& links, const THistOtherReader& other) {
    // A deposit keeps no running balance; other transactions start from their total.
    const bool running = hist.view != 2;
    // With an amount of 100.00 and kept links of -30.00 and -20.00, the rows show balances of
    // 70.00 and 50.00. Link amounts are added with their sign, so the order of the links decides
    // each intermediate balance.
    BalType balance = running ? hist.amount : DollarType();
    for (const std::shared_ptr<Link>& link : links) {
        if (!link || THistSkipsLink(hist.view, hist.isDiscount, link->type))
            continue;
        const THistOther one = other(link->mOne);
        THistList row;
        row.master = link->mOne;
        row.date = one.date;
        row.doc = one.doc.left(11);
        row.view = one.view;
        row.rowType = THistRowType(one.view, link->type);
        // A link of type 15 takes its amount from the first line of the transaction at its other
        // end, mTwo, without the sign. Date, number and view still come from mOne.
        if (link->type == 15)
            row.amount = BalAbs(other(link->mTwo).firstLineAmount);
        else
            row.amount = link->amount ? link->amount->bal() : DollarType();
        // These types get a default balance and leave the running one untouched, so the next
        // ordinary row continues from the row before them. Their amounts still count in the totals
        // below.
        if (isOneOf(link->type, {9, 11, 15})) {
            row.balance = BalType();
        } else if (running) {
            balance = BalAdd(balance, row.amount);
            row.balance = balance;
        } else {
            row.balance = DollarType();
        }
        hist.rows.push_back(row);
    }
    // The two totals always split the amount between them: rows of -30.00 and -20.00 against
    // 100.00 give custTot 50.00 and otherTot 50.00.
    BalType sum = DollarType();
    for (const THistList& row : hist.rows)
        sum = BalAdd(sum, row.amount);
    hist.custTot = BalSubtract(DollarType(), sum);
    hist.otherTot = BalSubtract(hist.amount, hist.custTot);
    hist.listSel = 0;
}

// The layout numbers here are the ones PrintTxHistProc switches on, so a new layout needs a case
// there as well or its header block won't print. The discount flag matters only for views 7, 14
// and 15.
std::optional<THistForm> THistFormForView(int16_t view, bool discountLine) {
    using B = std::vector<std::pair<QString, int16_t>>;
    auto s = [](const char* name) { return QString::fromLatin1(name); };
    const B invoiceLike = {{s("name"), 49},   {s("date"), 21}, {s("doc"), 50},
                           {s("amount"), 12}, {s("memo"), 1},  {s("listSel"), 20}};
    const B receiptLike = {{s("name"), 49},   {s("date"), 21}, {s("doc"), 50},    {s("payMeth"), 51},
                           {s("amount"), 12}, {s("memo"), 1},  {s("listSel"), 20}};
    const B discount = {
        {s("name"), 49}, {s("date"), 21}, {s("amount"), 12}, {s("memo"), 1}, {s("listSel"), 20}};
    switch (view) {
    case 1:
    case 3:
    case 4:
    case 11:
    case 21:
        return THistForm{7700, 15540, invoiceLike};
    case 2:
        return THistForm{7740,
                         15545,
                         {{s("date"), 21},
                          {s("custTot"), 12},
                          {s("otherTot"), 12},
                          {s("amount"), 12},
                          {s("memo"), 1},
                          {s("listSel"), 20}}};
    case 5:
        return THistForm{7860, 15541, receiptLike};
    case 6:
        return THistForm{7800, 15548, invoiceLike};
    case 7:
        return discountLine ? THistForm{7840, 15543, discount} : THistForm{7720, 15542, receiptLike};
    case 8:
        return THistForm{
            7880,
            15551,
            {{s("name"), 15}, {s("date"), 21}, {s("doc"), 50}, {s("memo"), 1}, {s("listSel"), 20}}};
    case 9:
    case 19:
        return THistForm{7760,
                         15546,
                         {{s("name"), 40},
                          {s("date"), 21},
                          {s("doc"), 50},
                          {s("dueDate"), 21},
                          {s("amount"), 12},
                          {s("memo"), 1},
                          {s("listSel"), 20}}};
    case 12:
        return THistForm{7820,
                         15549,
                         {{s("name"), 40},
                          {s("date"), 21},
                          {s("doc"), 50},
                          {s("amount"), 12},
                          {s("memo"), 1},
                          {s("listSel"), 20}}};
    case 14:
    case 15:
        if (discountLine)
            return THistForm{7850, 15544, discount};
        return THistForm{7780,
                         15547,
                         {{s("name"), 40},
                          {s("date"), 21},
                          {s("doc"), 50},
                          {s("payAccnt"), 13},
                          {s("amount"), 12},
                          {s("memo"), 1},
                          {s("listSel"), 20}}};
    case 17:
        return THistForm{
            7870,
            15550,
            {{s("name"), 40}, {s("date"), 21}, {s("doc"), 50}, {s("memo"), 1}, {s("listSel"), 20}}};
    case 25:
        return THistForm{7885, 15554, invoiceLike};
    default:
        return std::nullopt;
    }
}

// The flag is cleared first and set only at the one exit for missing links, which lets
// DoTransHistory warn in that case and stay silent on read failures.
std::optional<THist> BuildTHist(TFConnection& connection, uint32_t lineRecNum, bool* noLinks) {
    if (noLinks)
        *noLinks = false;
    Target asked;
    if (lineRecNum == 0 || !TargetForRecNum(connection, lineRecNum, asked, false) || asked.master == 0)
        return std::nullopt;
    TransType trans;
    // A negative lastTarg means there is no line to serve as the source taken from targs[0] below.
    if (ReadTrans(connection, uint32_t(asked.master), trans, false) != 1 || trans.lastTarg < 0)
        return std::nullopt;
    const std::shared_ptr<LinkList> links = GetLinksForTHist(connection, uint32_t(asked.master));
    if (!links || links->empty()) {
        if (noLinks)
            *noLinks = true;
        return std::nullopt;
    }
    // The heading describes the transaction's first line, whichever line was asked for; only the
    // record number, the discount flag and sometimes the amount come from the asked line.
    const Target& source = trans.targs[0];
    THist hist;
    hist.recNum = lineRecNum;
    hist.name = source.name;
    hist.date = trans.date;
    hist.isDiscount = asked.isDiscount;
    // A discount line that isn't the first line shows its own amount instead of the first line's.
    // The sign is dropped, so the running balance starts from a positive figure.
    hist.amount = BalAbs(hist.isDiscount && !source.isDiscount ? asked.amount : source.amount);
    hist.memo = source.memo.left(99);
    hist.doc = source.document.left(11);
    hist.payMeth = source.payMeth;
    hist.dueDate = source.dueDate;
    hist.payAccnt = source.accnt;
    hist.view = source.view;
    // Looks up the transaction at one end of a link. If the header can't be read the defaults go
    // back, and if only the first line can't, the date is kept; either way the link still gets a
    // row.
    THistAddRows(hist, *links, [&connection](uint32_t master) {
        THistOther other;
        Master header;
        if (master == 0 || !MasterForRecNum(connection, master, header, true))
            return other;
        other.date = header.date;
        Target first;
        if (header.firstTarg != 0 && TargetForRecNum(connection, uint32_t(header.firstTarg), first, true)) {
            other.doc = first.document;
            other.view = first.view;
            other.firstLineAmount = first.amount;
        }
        return other;
    });
    if (const auto form = THistFormForView(hist.view, hist.isDiscount))
        hist.layoutID = form->layoutID;
    return hist;
}

// Discount histories and views 2, 5, 8 and 17 go without a balance column. DoTransHistory derives
// showBalance from this result, so the printed columns match the chosen list.
int16_t THistColumnList(const THist& hist) {
    return hist.isDiscount || isOneOf(hist.view, {2, 5, 8, 17}) ? 7890 : 7891;
}

// Parses into a local vector and replaces hist.cols only after the last column has been read, so a
// failure halfway changes nothing.
bool THistLoadColumns(THist& hist, int16_t listID) {
    const CarbonResourceMgr::Resource res(CarbonResourceMgr::fourCC("LIST"), listID);
    if (!res.Exists())
        return false;
    const uint8_t* p = res.GetBase();
    const uint8_t* end = p + res.GetSize();
    // Reads one big-endian 16-bit word and moves on: bytes 0x1E 0xD2 give 7890. With fewer than
    // two bytes left it fails and p stays put.
    auto word = [&p, end](int16_t* out) {
        if (end - p < 2)
            return false;
        *out = int16_t((p[0] << 8) | p[1]);
        p += 2;
        return true;
    };
    int16_t count = 0;
    if (!word(&count) || count < 0)
        return false;
    std::vector<THistDict> cols;
    for (int16_t i = 0; i < count; ++i) {
        THistDict col;
        int16_t flexible = 0;
        if (!word(&col.colKind) || !word(&flexible) || !word(&col.baseWidth) || !word(&col.align) || p >= end)
            return false;
        col.flexible = flexible != 0;
        // A NUL-terminated title, padded to an even length.
        const uint8_t* nul = std::find(p, end, uint8_t(0));
        if (nul == end)
            return false;
        col.title = QString::fromUtf8(reinterpret_cast<const char*>(p), qsizetype(nul - p)).left(40);
        p = nul + 1;
        // Evenness is counted from the start of the resource. A first title of four letters starts
        // at offset 10, its NUL ends at 15, and one pad byte brings the next column to 16.
        if ((p - res.GetBase()) % 2 && p < end)
            ++p;
        cols.push_back(col);
    }
    hist.cols = std::move(cols);
    return true;
}

// Needs loaded columns; it sets width and left on each of them and leaves baseWidth alone.
void THistFitColumns(THist& hist, int avail) {
    auto lay = [&hist] {
        int16_t left = 0;
        for (THistDict& col : hist.cols) {
            col.left = left;
            left = int16_t(left + col.width + kColumnGap);
        }
    };
    int total = 0;
    int flexSum = 0;
    for (THistDict& col : hist.cols) {
        // Starting from the base width keeps repeated calls from building on an earlier fit.
        col.width = col.baseWidth;
        total += col.baseWidth + kColumnGap;
        if (col.flexible)
            flexSum += col.baseWidth;
    }
    if (!hist.cols.empty() && hist.cols.back().flexible)
        flexSum -= kColumnGap;
    lay();
    // The base layout stands when it already fills the space exactly or when nothing can stretch.
    if (avail == total - kColumnGap || flexSum <= 0)
        return;
    // Flexible columns share the space left by the fixed ones in proportion to their base widths.
    // Base widths 50 (fixed) and 100 (flexible, last) give a total of 156 and a flexSum of 97. For
    // avail 253 the target is 253 - 156 + 97 + 3 = 197, the flexible column becomes 100 * 197 / 97
    // - 3 = 200, and 50 + 3 + 200 fills 253.
    const int target = avail - total + flexSum + kColumnGap;
    if (target < 0)
        return;
    for (THistDict& col : hist.cols)
        if (col.flexible)
            col.width = int16_t(unsigned(col.width) * unsigned(target) / unsigned(flexSum) - kColumnGap);
    lay();
}

int16_t THistBalanceTitle(int16_t view) {
    switch (view) {
    case 4:
        return 2;
    case 6:
    case 12:
        return 5;
    case 7:
    case 14:
    case 15:
        return 3;
    case 9:
        return 4;
    case 25:
        return 32;
    default:
        return 0;
    }
}

// A discount is named by text 9, the same one THistRowType gives discount links, since its view
// alone would name the whole transaction.
QString THistTitle(const THist& hist) {
    const QString kind = hist.isDiscount ? histString(9) : TransViewText(4300, uint16_t(hist.view), 39);
    return ParamString(histString(1), kind.toUtf8().constData());
}

std::optional<QStringList> PrintTxHistProc(const THist& hist, int16_t kind, int32_t index, int16_t* style1,
                                           int16_t* style2, const THistPrintText& texts) {
    // Without a reader, or for entry 0, the text is empty; in the header block it then prints as a
    // space.
    auto entry = [&texts](int16_t list, int16_t value) {
        return texts.listEntryText && value != 0 ? texts.listEntryText(list, value) : QString();
    };
    if (kind == 0) {
        const QString name = entry(2, hist.name);
        const QString date = DateToNSString(hist.date);
        const QString amount = money(hist.amount);
        QStringList line;
        switch (hist.layoutID) {
        case 15540:
        case 15548:
        case 15549:
        case 15554:
            line = {name, date, hist.doc, amount, hist.memo};
            break;
        case 15541:
        case 15542:
            line = {name, date, entry(11, hist.payMeth), hist.doc, amount, hist.memo};
            break;
        case 15543:
        case 15544:
            line = {name, date, amount, hist.memo};
            break;
        case 15545:
            line = {date, money(hist.custTot), money(hist.otherTot), amount, hist.memo};
            break;
        case 15546:
            line = {name, date, DateToNSString(hist.dueDate), hist.doc, amount, hist.memo};
            break;
        case 15547:
            line = {name, date, entry(1, hist.payAccnt), hist.doc, amount, hist.memo};
            break;
        case 15550:
        case 15551:
            line = {name, date, hist.doc, hist.memo};
            break;
        default:
            return std::nullopt;
        }
        // Each header block ends with one extra entry, which the loop below turns into a space.
        line << QString();
        for (QString& text : line)
            text = nonEmpty(text);
        return line;
    }
    if (kind != 1 || index < 0)
        return std::nullopt;
    // The balance is the fifth column, so dropping it leaves the other four in place. Fewer titles
    // come back if fewer columns were loaded.
    const std::size_t columns = hist.showBalance ? 5 : 4;
    if (index == 0) {
        QStringList titles;
        for (std::size_t i = 0; i < columns && i < hist.cols.size(); ++i)
            titles << hist.cols[i].title;
        if (style1)
            *style1 = 1;
        if (style2)
            *style2 = 3;
        return titles;
    }
    // Row numbers start at 1 because index 0 is the titles; with three rows, index 3 is the last
    // and index 4 gives nullopt.
    if (std::size_t(index - 1) >= hist.rows.size())
        return std::nullopt;
    const THistList& row = hist.rows[std::size_t(index - 1)];
    QStringList line = {histString(uint16_t(row.rowType)), DateToNSString(row.date), row.doc,
                        money(row.amount)};
    if (hist.showBalance)
        line << money(row.balance);
    if (style1)
        *style1 = 0;
    if (style2)
        *style2 = 0;
    return line;
}

THistWindowHooks& tHistWindowHooks() {
    static THistWindowHooks hooks;
    return hooks;
}

// Opens nothing when the view has no form or the hook isn't filled in.
void DoTransHistory(TFConnection& connection, uint32_t lineRecNum, TFWindowRef parent) {
    if (lineRecNum == 0)
        return;
    bool noLinks = false;
    std::optional<THist> hist = BuildTHist(connection, lineRecNum, &noLinks);
    if (!hist) {
        if (noLinks)
            WarnMsg(2000, 121);
        return;
    }
    const std::optional<THistForm> form = THistFormForView(hist->view, hist->isDiscount);
    if (!form || !tHistWindowHooks().openWindow)
        return;
    hist->showBalance = THistColumnList(*hist) == 7891;
    THistLoadColumns(*hist, THistColumnList(*hist));
    // The history moves into the hook, but the form is a reference to a local, so the hook must
    // copy what it wants to keep after returning.
    tHistWindowHooks().openWindow(std::move(*hist), *form, parent);
}
