#pragma once

// The history of a transaction: the other transactions linked to it (the payments of an invoice, the
// invoices a payment pays, the payments a deposit holds), each with its kind, date, number, amount and
// the balance left open after it; the form and print layout that show it, the fitting of its columns and
// the lines of its printout. The window itself is the form engine's, reached through a hook.

#include "transactions/engine/LinkRead.h"
#include "transactions/engine/TransIO.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

struct THistList {
    uint32_t master = 0;
    DateType date;
    QString doc;
    int16_t rowType = 0; // index of the kind's text in string list 6700
    BalType amount;
    BalType balance;
    int16_t view = 0;
};

struct THistDict {
    int16_t colKind = 0; // 1 date, 2 document, 3 amount, 5 balance, 6 kind text
    bool flexible = false;
    int16_t left = 0;
    int16_t width = 0;
    int16_t baseWidth = 0;
    int16_t align = 0;
    QString title;
};

struct THist {
    uint32_t recNum = 0;
    int16_t name = 0;
    DateType date;
    BalType amount;
    QString memo;
    QString doc;
    int16_t payMeth = 0;
    DateType dueDate;
    int16_t payAccnt = 0;
    BalType custTot;
    BalType otherTot;
    int16_t view = 0;
    int32_t listSel = 0;
    std::vector<THistDict> cols;
    std::vector<THistList> rows;
    bool isDiscount = false;
    int16_t layoutID = 0;
    bool showBalance = false;
};

// What the history needs of the other transaction of a link.
struct THistOther {
    DateType date;
    QString doc;
    int16_t view = 0;
    BalType firstLineAmount;
};
using THistOtherReader = std::function<THistOther(uint32_t master)>;

// Whether a history window exists for the view.
bool THistAvailable(int16_t view);
// Whether the history of a transaction of the source view leaves out a link of the type.
bool THistSkipsLink(int16_t sourceView, bool discountLine, int16_t linkType);
// The kind text (string list 6700) of a row from the other transaction's view and the link type.
int16_t THistRowType(int16_t otherView, int16_t linkType);
// Adds a row per link kept, with the running balance; then the totals.
void THistAddRows(THist& hist, const LinkList& links, const THistOtherReader& other);

// The form of a history window: its number, print layout and bound fields (name, kind code) in form order.
struct THistForm {
    int32_t form = 0;
    int16_t layoutID = 0;
    std::vector<std::pair<QString, int16_t>> bindings;
};
// nullopt: the view has no history window.
std::optional<THistForm> THistFormForView(int16_t view, bool discountLine);

// Reads the history of the line's transaction. nullopt when the line or its transaction cannot be read,
// or (with *noLinks set) when it has no links.
std::optional<THist> BuildTHist(TFConnection& connection, uint32_t lineRecNum, bool* noLinks = nullptr);

// The column list of the window: 7890 without the balance column, 7891 with it.
int16_t THistColumnList(const THist& hist);
// Reads a column-list resource ('LIST': the count, then per column its kind, flexible flag, width,
// alignment and title) into the history; false, the columns left as they are, when it is missing or cut
// short.
bool THistLoadColumns(THist& hist, int16_t listID);
// Fits the flexible columns to the width available in the list.
void THistFitColumns(THist& hist, int avail);
// The index in string list 6700 of the balance column's title; 0 for the default.
int16_t THistBalanceTitle(int16_t view);
// The window's title.
QString THistTitle(const THist& hist);

// Texts of the printout: kind 0 the header block, kind 1 index 0 the column titles, kind 1 index n the
// row n - 1; nullopt for anything else. The style fields of the printed line go to the out-values.
struct THistPrintText {
    std::function<QString(int16_t list, int16_t entry)> listEntryText;
};
std::optional<QStringList> PrintTxHistProc(const THist& hist, int16_t kind, int32_t index, int16_t* style1,
                                           int16_t* style2, const THistPrintText& texts = {});

// Opening the window (the form engine fills this in): the history, its form, the parent window.
struct THistWindowHooks {
    std::function<void(THist, const THistForm&, TFWindowRef parent)> openWindow;
};
THistWindowHooks& tHistWindowHooks();
// Opens the history window of the line's transaction; nothing for line 0. Without links it warns.
void DoTransHistory(TFConnection& connection, uint32_t lineRecNum, TFWindowRef parent);
