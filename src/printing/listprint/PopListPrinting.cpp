/*
 * Prints pop-up lists by giving the list printer a callback that supplies one row at a time. A
 * request runs either through a print layout, where the list builds each row's text itself, or
 * through a set of columns, where a row's cells are packed into one tagged line. Both callbacks
 * capture locals by reference, so they are good only while the print call runs. The yes-or-no
 * answer of that call is then turned into a result for the caller.
 */
#include "printing/listprint/PopListPrinting.h"

#include "lists/engine/EdListPopup.h"
#include "printing/listprint/ListPrinter.h"

#include <cstring>

namespace {

// A row's visible cells as a prefixed line: each value after a 2-byte tag, starting at an even offset.
QByteArray prefixedLine(const PopUpList* popup, const std::vector<uint8_t>& cells) {
    QByteArray out;
    for (size_t c = 0; c < popup->columns.size(); ++c) {
        if (!popup->columns[c].visible)
            continue;
        const QByteArray text =
            PopupCellText(popup, std::span<const uint8_t>(cells.data(), cells.size()), int16_t(c)).toUtf8();
        const uint16_t tag = uint16_t(kPopupCellText);
        out.append(reinterpret_cast<const char*>(&tag), sizeof tag);
        out.append(text);
        out.append('\0');
        // A 4-byte text takes 2 + 4 + 1 = 7 bytes and gets one more NUL, so the next tag starts at
        // 8; a 3-byte text already ends at 6.
        if (out.size() & 1)
            out.append('\0');
    }
    return out;
}

// A false answer carries no reason, so the print host decides: with one installed it counts as a
// cancel, without one printing was not available.
PopPrintResult result(bool printed) {
    if (printed)
        return PopPrintResult::Printed;
    return PListGetPrintHost() ? PopPrintResult::Cancelled : PopPrintResult::NotAvailable;
}

// A row's cells as the pop-up list shows them; none past the rows.
std::unique_ptr<std::vector<uint8_t>> rowCells(PopUpList* popup, int32_t row, PopPrintLine* line) {
    // Null here ends up as no text for the row in the print callback.
    if (!popup->proc)
        return nullptr;
    line->subLevel = uint8_t(popup->proc(popup, kPopupSubLevel, row, 0));
    auto cells = std::make_unique<std::vector<uint8_t>>(kPopupPrintRowBytes, 0);
    // The list's proc gets the address of this span; the buffer starts zeroed, so bytes it leaves
    // alone read as 0.
    PopUpRow span(cells->data(), cells->size());
    popup->proc(popup, kPopupRowCells, row, reinterpret_cast<intptr_t>(&span));
    return cells;
}

class ListPrinterPopPrintService : public PopPrintService {
public:
    PopPrintResult printWithResource(PopUpList* popup, int16_t resourceId, int32_t rows, int16_t value,
                                     const QString& title) override {
        // A list whose layout number names no print layout prints its visible columns.
        if (!PListReadLayout(resourceId))
            return printVisibleColumns(popup, rows, title);
        const PListProc proc = [&](int16_t mode, int32_t index, PListItemAttr* attr) -> PListText {
            // Only the opening with index 0 carries the title; other openings and closings get an
            // empty text.
            if (mode == kPListMsgOpening || mode == kPListMsgClosing)
                return PListJoin({index == 0 && mode == kPListMsgOpening ? title : QString()});
            if (mode != kPListMsgLine || index >= rows || !popup->proc)
                return std::nullopt;
            PopPrintLine line;
            line.subLevel = uint8_t(popup->proc(popup, kPopupSubLevel, index, 0));
            // The reply is the address of a byte array passed as an integer, with 0 for no text.
            // The indent is read after this call, because the proc holds the line's address and
            // may change the level.
            const auto* text = reinterpret_cast<const QByteArray*>(
                popup->proc(popup, kPopupPrintRow, index, reinterpret_cast<intptr_t>(&line)));
            if (!text)
                return std::nullopt;
            if (attr)
                attr->indent = line.subLevel;
            return *text;
        };
        return result(PListResPrint(resourceId, proc, rows, value, title));
    }

    PopPrintResult printColumns(PopUpList* popup, const std::vector<PopPrintColumn>& columns, int32_t rows,
                                const QString& title) override {
        return print(popup, columns, rows, title, false);
    }

private:
    PopPrintResult printVisibleColumns(PopUpList* popup, int32_t rows, const QString& title) {
        std::vector<PopPrintColumn> columns;
        // At least 1, since the column widths are divided by it.
        const int16_t avg = std::max<int16_t>(PopupAverageCharWidth(), 1);
        // Pixels become characters: a minimum width of 104 with an average of 8 gives (104 - 4) /
        // 8 = 12.
        for (const PopUpColumn& c : popup->columns)
            if (c.visible)
                columns.push_back({int16_t((c.minWidth - 4) / avg), c.maxSize, c.just, c.title.left(80)});
        return print(popup, columns, rows, title, true);
    }

    // `direct`: the rows' cells straight from the list (its layout number stands for no print layout).
    PopPrintResult print(PopUpList* popup, const std::vector<PopPrintColumn>& columns, int32_t rows,
                         const QString& title, bool direct) {
        std::vector<PListColumn> printed;
        // The size never falls below the width: width 20 with size 12 is passed on as 20.
        for (const PopPrintColumn& c : columns)
            printed.push_back({c.widthChars, std::max(c.widthChars, c.maxSize), c.just, c.title});
        const PListProc proc = [&](int16_t mode, int32_t index, PListItemAttr* attr) -> PListText {
            if (mode != kPListMsgLine || index >= rows)
                return std::nullopt;
            PopPrintLine line;
            const std::unique_ptr<std::vector<uint8_t>> cells =
                direct ? rowCells(popup, index, &line) : PopupPrintProc(popup, 1, index, &line);
            if (!cells)
                return std::nullopt;
            if (attr)
                attr->indent = line.subLevel;
            return prefixedLine(popup, *cells);
        };
        return result(PListParmPrint(title, printed, proc, rows, true, 11));
    }
};

} // namespace

void InstallPopPrintService() {
    // The static object outlives the call, so the registered pointer stays valid, and a second
    // call registers the same object.
    static ListPrinterPopPrintService service;
    SetPopPrintService(&service);
}
