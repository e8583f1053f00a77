/*
 * Prints a register by answering the list printer one line at a time. RegPrint copies the options,
 * rewinds the cursor and hands the printer a procedure that forwards to RegPrintProc. That
 * function is a small state machine over the shared RegPrintInfo: registerLine finds the next row
 * within the dates, splitLine walks the split lines of that row's transaction, and a blank
 * separator moves on to the next row. RegPrintCommand decides where the options come from: the
 * print panel, the options form or a runner.
 */
#include "registers/RegPrint.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/StringExt.h"
#include "core/values/AmountText.h"
#include "core/values/DateRanges.h"
#include "forms/FODataBinder.h"
#include "forms/FormBuild.h"
#include "forms/FormWin.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListItems.h"
#include "printing/engine/PrintEngineView.h"
#include "printing/engine/RegisterAccessory.h"
#include "records/SpecialAccounts.h"
#include "registers/RegFrames.h"
#include "registers/RegObj.h"
#include "transactions/engine/TransRead.h"
#include "transactions/engine/TransType.h"
#include "transactions/txlist/TxList.h"

namespace {

constexpr int16_t kTitleList = 5200;
constexpr uint16_t kTitleString = 48;
constexpr int32_t kOkResult = 51;
constexpr int kItemTextChars = 66;
constexpr uint32_t kQtyFlags = kAmtQuantity | kAmtNegate; // sign inverted
constexpr uint32_t kRateFlags = kAmtMinTwoDecimals;

QString listName(int16_t listId, int16_t recNum) {
    EdListType* list = recNum > 0 ? EdListTypeToList(listId) : nullptr;
    return list ? EdListItemToNSString(list, recNum) : QString();
}

// The first line of the item's description (at most 66 characters), or its name when that is empty.
QString itemText(int16_t recNum) {
    const Item* item = recNum > 0 ? ItemRecToItemPTR(recNum) : nullptr;
    if (!item)
        return QString();
    // Cutting at both characters handles either line ending: "Labour\r\nper hour" becomes
    // "Labour\r" and then "Labour". A description that starts with a line break gives an empty
    // first line, so the name is used.
    const QString first = item->desc.section(QLatin1Char('\n'), 0, 0).section(QLatin1Char('\r'), 0, 0);
    return first.isEmpty() ? item->name : first.left(kItemTextChars);
}

BalType shownAmount(RegObj* reg, BalType amount) {
    // Without a connection the stored amount is printed unchanged.
    return reg->connection ? UserAmount(*reg->connection, reg->accnt, amount) : amount;
}

QString field(RegObj* reg, int16_t id, const Target& line, int32_t item) {
    return RegObjFieldToString(reg, id, line, reg->txList.get(), item, false).text;
}

PListText registerLine(RegPrintInfo& info, PListItemAttr* attr) {
    RegObj* reg = info.reg;
    TxList* list = reg->txList.get();
    Target line;
    int32_t found = -1;
    // Items outside the dates are passed over; each one read costs a lookup, so the walk reads the dates
    // only until it finds the next line to print.
    for (int32_t i = info.item; i < int32_t(list->count); ++i) {
        // A line that cannot be read is passed over instead of ending the printout.
        if (!TxListTargRead(list, uint32_t(i), line))
            continue;
        if (DateInRange(line.date, info.startDate, info.endDate)) {
            found = i;
            break;
        }
    }
    if (found < 0) {
        // Parking the cursor at the end makes RegPrintProc return at once on further calls,
        // without walking the list again.
        info.item = int32_t(list->count);
        return std::nullopt;
    }
    // With split lines on, the cursor stays on this row while its split lines print; the separator
    // moves it on.
    info.item = found;
    // Must come before the columns are built, because the quantity and rate texts are taken from
    // this copy of the line.
    RegObjFakeStmtChgInfo(reg->connection, line);
    // Split lines follow the row that is the transaction's source line. A row that is itself one
    // of the split lines prints without them.
    const bool split = info.showSplits && line.isSplit && line.isSource;
    if (split && reg->connection) {
        auto trans = std::shared_ptr<TransType>(NewTransType());
        // A failed read drops the transaction kept from an earlier row, so that its split lines
        // cannot print under this one.
        if (trans && ReadTrans(*reg->connection, uint32_t(line.master), *trans, false) == 1)
            info.trans = std::move(trans);
        else
            info.trans.reset();
    }
    const QString amount = Money2NSString(shownAmount(reg, line.amount), 0);
    QStringList columns;
    // Both layouts take eight texts but in a different order, so the columns and formatRef have to
    // be chosen together.
    if (reg->fsCustReg) {
        columns = {field(reg, kRegFieldDate, line, found),
                   field(reg, kRegFieldNumber, line, found),
                   field(reg, kRegFieldPayee, line, found),
                   field(reg, kRegFieldMemo, line, found),
                   field(reg, kRegFieldQuantity, line, found),
                   field(reg, kRegFieldRate, line, found),
                   amount,
                   field(reg, kRegFieldBalance, line, found)};
        attr->formatRef = kRegPrintCustomerLine;
    } else {
        columns = {field(reg, kRegFieldDate, line, found),    field(reg, kRegFieldNumber, line, found),
                   field(reg, kRegFieldPayee, line, found),   field(reg, kRegFieldAccount, line, found),
                   field(reg, kRegFieldMemo, line, found),    amount,
                   field(reg, kRegFieldCleared, line, found), field(reg, kRegFieldBalance, line, found)};
        attr->formatRef = kRegPrintAccountLine;
    }
    if (info.showSplits) {
        if (split && info.trans) {
            info.state = 2;
            info.splitLine = 1;
        } else {
            info.state = 1;
        }
    } else {
        ++info.item;
        info.state = 0;
    }
    return PListJoin(columns);
}

PListText splitLine(RegPrintInfo& info, PListItemAttr* attr) {
    RegObj* reg = info.reg;
    TransType* trans = info.trans.get();
    // Reached when the transaction has no split lines: splitLine 1 is already past lastTarg 0, so
    // this call serves as the separator.
    if (!trans || info.splitLine < 1 || info.splitLine > trans->lastTarg) {
        attr->special = kPListSpecialBlank; // the separator after the split lines
        ++info.item;
        info.state = 0;
        return std::nullopt;
    }
    // The walk starts at entry 1 and includes lastTarg; entry 0 is not printed as a split line.
    const Target& line = trans->targs[size_t(info.splitLine)];
    ++info.splitLine;
    if (info.splitLine > trans->lastTarg)
        info.state = 1;
    // The sign is turned here but not on the register line: an amount of 40 prints as minus 40.
    const QString amount = Money2NSString(shownAmount(reg, line.amount), kAmtNegate);
    if (reg->fsCustReg) {
        attr->formatRef = kRegPrintCustomerSplit;
        // The empty first text keeps the first column of a split line blank.
        return PListJoin({QString(), itemText(line.item), Money2NSString(line.quantity, kQtyFlags),
                          Money2NSString(line.unitPrice, kRateFlags), amount});
    }
    attr->formatRef = kRegPrintAccountSplit;
    return PListJoin({QString(), listName(kAccntsListID, line.accnt), line.memo, amount});
}

// "<account> register through <date>": the printed title, and the name of a file made from it.
QString registerTitle(const RegObj* reg, DateType endDate) {
    const QString name = reg ? listName(kAccntsListID, reg->accnt) : QString();
    return StringExt::stringFromParamString(GetIndNSString(kTitleList, kTitleString),
                                            QStringList{name, DateToNSString(endDate)});
}

} // namespace

void RegPrintOrderDates(RegPrintInfo& info) {
    if (DateCompare(info.startDate, info.endDate) > 0)
        std::swap(info.startDate, info.endDate);
}

// The index is ignored: the position is kept in info, so the line messages must come one after
// another, with a restart message to begin again.
PListText RegPrintProc(RegPrintInfo& info, int16_t msg, int32_t index, PListItemAttr* attr) {
    (void)index;
    switch (msg) {
    case kPListMsgOpening:
        return PListJoin({registerTitle(info.reg, info.endDate)});
    case kPListMsgRestart:
        info.item = 0;
        info.state = 0;
        info.splitLine = 0;
        return std::nullopt;
    case kPListMsgLine:
        break;
    default:
        return std::nullopt;
    }
    // The cursor leaves a row once its separator has been given, so this test cannot cut off the
    // split lines of the last row.
    if (!attr || !info.reg || !info.reg->txList || info.item >= int32_t(info.reg->txList->count))
        return std::nullopt;
    switch (info.state) {
    case 2:
        return splitLine(info, attr);
    case 1:
        attr->special = kPListSpecialBlank; // the separator
        ++info.item;
        info.state = 0;
        return std::nullopt;
    default:
        return registerLine(info, attr);
    }
}

bool RegPrint(RegObj* reg, const RegPrintInfo* options, const std::optional<PListDestination>& destination,
              bool askInPanel) {
    if (!reg)
        return false;
    // Works on a copy: dates changed in the print panel do not reach the caller's options.
    RegPrintInfo info = options ? *options : RegPrintInfo();
    RegPrintOrderDates(info);
    // The working transaction is made up front: without it nothing is printed.
    info.trans = std::shared_ptr<TransType>(NewTransType());
    if (!info.trans)
        return false;
    // Split transactions are read one by one in registerLine, so the cursor starts without one.
    info.trans.reset();
    info.state = 0;
    info.item = 0;
    info.splitLine = 0;
    info.reg = reg;
    // The procedure and the range below refer to the local info, so they are usable only while
    // this call runs.
    const PListProc proc = [&info](int16_t msg, int32_t index, PListItemAttr* attr) {
        return RegPrintProc(info, msg, index, attr);
    };
    // The range points at the fields the callback reads, so a change made through it takes effect
    // for the lines printed afterwards.
    RegisterPrintRange range{&info.startDate, &info.endDate, &info.showSplits,
                             [&info] { RegPrintOrderDates(info); }};
    // Has to stay alive across the print call; with a null range the panel is given nothing to
    // ask.
    const PendingRegisterPrintScope pending(askInPanel ? &range : nullptr);
    return PListResPrint(kRegPrintList, proc, kPListAllLines, kRegPrintReportTitle, QString(), destination);
}

FormBuildArgs RegPrintOptionsArgs() {
    FormBuildArgs args;
    // The binders use members of RegPrintInfo, so the form's data must be a RegPrintInfo.
    args.tag(7).binder(
        FODataBinder::dataBinderWithData(&RegPrintInfo::startDate, QStringLiteral("startDate")));
    args.tag(7).binder(FODataBinder::dataBinderWithData(&RegPrintInfo::endDate, QStringLiteral("endDate")));
    args.tag(6).binder(
        FODataBinder::dataBinderWithData(&RegPrintInfo::showSplits, QStringLiteral("showSplits")));
    return args;
}

bool RegGetPrintInfo(RegPrintInfo* options, TFWindowRef parent, const RegPrintOptionsRunner& runner) {
    if (!options)
        return false;
    // The defaults overwrite whatever the caller had set, even when the dialog is then cancelled.
    options->showSplits = false;
    options->endDate = GetSystemDate();
    options->startDate = BeginningOfYear(options->endDate, 0);
    // Stays 0 when the form ends without setting a result, which counts as cancelled.
    int32_t result = 0;
    if (runner) {
        result = runner(*options);
    } else {
        // The dialog's client procedure answers 0 to every message.
        const FormWinProc proc = [](FormWinType*, int16_t, FormObj*, int16_t, FormWord, FormWord,
                                    FormWord) -> FormWord { return 0; };
        FormWinCreate(nullptr, kRegPrintOptionsForm, proc, FormDataRef::of(options), 0, parent, 0, 0, options,
                      true, &result, RegPrintOptionsArgs());
    }
    if (result != kOkResult)
        return false;
    RegPrintOrderDates(*options);
    return true;
}

bool RegPrintCommandEnabled(int32_t command) {
    return command == kRegCmdPrint || command == kRegCmdPrintToFile ||
           (command == kRegCmdEmail && PrintEngineView::HasMailHandOff());
}

bool RegPrintCommand(RegObj* reg, int32_t command, TFWindowRef window, const RegPrintOptionsRunner& runner) {
    // False tells the caller that the command belongs to someone else; from here on the answer is
    // true, even when nothing prints.
    if (command != kRegCmdPrint && command != kRegCmdPrintToFile && command != kRegCmdEmail)
        return false;
    if (!reg || (command == kRegCmdEmail && !PrintEngineView::HasMailHandOff()))
        return true; // without a mail program e-mail is not offered
    RegPrintInfo options;
    if (command == kRegCmdPrint && !runner) {
        // The print panel asks the dates and the split lines itself.
        options.endDate = GetSystemDate();
        options.startDate = BeginningOfYear(options.endDate, 0);
        // The split-line choice starts from the stored preference here, whereas the options form
        // starts with it off.
        options.showSplits = PrintPreference(kRegisterDetailsPreference);
        RegPrint(reg, &options, std::nullopt, true);
        return true;
    }
    if (!RegGetPrintInfo(&options, window, runner))
        return true;
    // Reached for plain printing when a runner supplied the options, so the panel does not ask
    // again.
    if (command == kRegCmdPrint) {
        RegPrint(reg, &options);
        return true;
    }
    if (command == kRegCmdEmail) {
        // The mail function supplies the PDF destination, and the ordinary print path fills it.
        PListMailAsPdf(registerTitle(reg, options.endDate),
                       [&](const PListDestination& pdf) { return RegPrint(reg, &options, pdf); });
        return true;
    }
    const std::optional<QString> path = PListChooseTextFile(registerTitle(reg, options.endDate));
    // No path or an empty one means no file was chosen, and nothing is printed.
    if (path && !path->isEmpty())
        RegPrint(reg, &options, PListDestination{PListDestKind::TextFile, *path});
    return true;
}
