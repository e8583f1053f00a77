/*
 * Steps through the positions of a list until a line matches the search value, and reports that
 * line's record number. GotoDoFind takes its range from GotoPassFor, gets each line through the
 * reader callback and gives it to LineMatcher; only TxListGotoReader touches the register's list,
 * so the walk works on any source of lines. The state kept between passes is in GotoData: curTarg
 * moves only on a match, while initialTarg is only read here and marks where going round ends.
 */
#include "search/GotoSearch.h"

#include "core/base/CString.h"
#include "lists/engine/EdListIndex.h"
#include "lists/kinds/EdListName.h"
#include "transactions/engine/TransIO.h"
#include "transactions/txlist/TxList.h"

#include <QHash>

namespace search {

GotoPass GotoPassFor(bool backwards, bool wrap, uint32_t curTarg, uint32_t initialTarg, uint32_t lineCount) {
    const int64_t n = lineCount, cur = curTarg, initial = initialTarg;
    if (backwards)
        return wrap ? GotoPass{n - 1, -1, n - 1 - initial} : GotoPass{cur - 1, -1, cur};
    return wrap ? GotoPass{0, 1, initial} : GotoPass{cur + 1, 1, n - cur};
}

bool GotoData::canSearch() const {
    if (whichField == int16_t(GotoField::Amount))
        return !searchAmount.IsEmpty();
    return !searchStr.isEmpty();
}

namespace {

// The test of one search value, its text in the bytes the comparison takes made once per pass.
class LineMatcher {
public:
    // Keeps a reference to the settings, so they must outlive the matcher; the walk may change
    // curTarg meanwhile because no test reads it.
    explicit LineMatcher(const GotoData& data) : data_(data), wanted_(data.searchStr.toUtf8()) {}
    bool operator()(const GotoLine& line) const {
        switch (GotoField(data_.whichField)) {
        case GotoField::Payee:
            return !line.text.isEmpty() && line.text == data_.searchStr;
        case GotoField::Number:
        case GotoField::Memo:
            return MidStrCompare(wanted_.constData(), line.text.toUtf8().constData());
        case GotoField::Amount:
            return !line.amount.IsEmpty() && BalCompare(BalAbs(line.amount), BalAbs(data_.searchAmount)) == 0;
        }
        // Reached when whichField holds a number outside GotoField, which then matches nothing.
        return false;
    }

private:
    const GotoData& data_;
    const QByteArray wanted_;
};

} // namespace

bool GotoLineMatches(const GotoData& data, const GotoLine& line) {
    return LineMatcher(data)(line);
}

int64_t GotoDoFind(GotoData& data, bool wrap, uint32_t lineCount, const GotoLineReader& read,
                   const GotoProgress& progress) {
    GotoPass pass = GotoPassFor(data.bSearchBackwards, wrap, data.curTarg, data.initialTarg, lineCount);
    int64_t result = pass.c == -1 ? -1 : 0;
    const LineMatcher matches(data);
    bool found = false;
    while (!found && pass.c > 0) {
        // Met once an earlier pass has wrapped: with the start at 3 and the last match at 1, the
        // next forward pass reads 2 and ends here at 3 without testing it.
        if (pass.p == int64_t(data.initialTarg)) {
            result = -1;
            break;
        }
        if (progress && !progress())
            break;
        // A forward pass counts one position beyond the last line; it takes a progress step but is
        // not read.
        if (pass.p >= 0 && pass.p < int64_t(lineCount)) {
            GotoLine line;
            if (read(uint32_t(pass.p), GotoField(data.whichField), line) && matches(line)) {
                result = line.recNum;
                data.curTarg = uint32_t(pass.p);
                found = true;
            }
        }
        pass.p += pass.s;
        --pass.c;
    }
    return result;
}

// The reader holds the list's bare pointer, so the list must live as long as any copy of the
// reader is used.
GotoLineReader TxListGotoReader(TxList* list) {
    // Display names read once per pass however many lines name them.
    auto names = std::make_shared<QHash<int16_t, QString>>();
    return [list, names](uint32_t position, GotoField field, GotoLine& out) {
        if (!list || position >= list->count)
            return false;
        // A memo is read alone: converting the whole line is most of a pass's time.
        if (field == GotoField::Memo && !list->noStorage && list->connection) {
            const uint32_t recNum = list->item(position).recNum();
            const store::ObjectPtr stored = TargetMOForRecNum(*list->connection, recNum, true);
            if (!stored)
                return false;
            out.recNum = recNum;
            out.text = stored->value(u"memo").toString();
            return true;
        }
        Target line;
        if (!TxListTargRead(list, position, line))
            return false;
        out.recNum = list->item(position).recNum();
        switch (field) {
        case GotoField::Payee: {
            const int16_t name = line.name ? line.name : line.siblingName;
            // Zero or less names nobody: the line still counts as read, with an empty text that no
            // payee search matches.
            if (name <= 0)
                return true;
            auto it = names->find(name);
            if (it == names->end())
                it = names->insert(name, EdListItemToNSString(gpNameList(), name));
            out.text = *it;
            return true;
        }
        case GotoField::Number:
            out.text = line.document;
            // A line without a number of its own: its transaction's, kept on its first line.
            if (out.text.isEmpty() && line.master && list->connection) {
                Target source;
                if (SrcTargRead(*list->connection, uint32_t(line.master), 0, &source))
                    out.text = source.document;
            }
            return true;
        case GotoField::Memo:
            out.text = line.memo;
            return true;
        case GotoField::Amount:
            out.amount = line.amount;
            return true;
        }
        return true;
    };
}

QString GotoTitle(const QString& accountWord, const QString& accountName) {
    char buffer[256] = {0};
    const QByteArray parts[] = {QByteArray("\xE2\x80\xA2 Searching "), accountWord.toUtf8(), QByteArray(" "),
                                accountName.toUtf8(), QByteArray(".")};
    for (const QByteArray& p : parts)
        NCstrlcat(buffer, p.constData());
    // The bound may fall inside a character: the text ends at the last whole one.
    std::size_t len = std::strlen(buffer);
    // Steps back over the trailing continuation bytes to just after a lead byte, then compares the
    // bytes present with the length the lead calls for. A three-byte character cut after two
    // leaves 2 < 3, so both go.
    std::size_t start = len;
    while (start > 0 && (uint8_t(buffer[start - 1]) & 0xC0) == 0x80)
        --start;
    if (start > 0) {
        const uint8_t lead = uint8_t(buffer[start - 1]);
        const std::size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (len - (start - 1) < need)
            len = start - 1;
    }
    return QString::fromUtf8(buffer, qsizetype(len));
}

} // namespace search
