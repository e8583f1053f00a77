/*
 * Writes a company's lists and transactions as lines of tab-separated text, where a definition
 * line starting with "!" names the columns of the data lines after it. ExportImpl opens the file,
 * runs the chosen sections of Export in a fixed order and stops at the first that answers false. A
 * section builds a Columns, then streams values in that column order through a Line into the one
 * Writer, which converts them by value type, cuts overlong lines and writes in blocks.
 * Transactions come from TransactionRows in chunks, or from the transaction engine when their rows
 * are not whole. The Writer must be flushed before the file is committed.
 */
#include "exchange/InterchangeWriter.h"

#include "core/base/AppServices.h"
#include "core/base/DateType.h"
#include "core/base/ErrorHandler.h"
#include "core/base/Messages.h"
#include "core/base/Progress.h"
#include "core/base/StringExt.h"
#include "core/values/AmountText.h"
#include "exchange/CImportLXF.h"
#include "exchange/ImportStorage.h"
#include "exchange/ImportTables.h"
#include "exchange/InterchangeFormat.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListStore.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListAccnt.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/EdListName.h"
#include "prefs/Prefs.h"
#include "records/AccountRecords.h"
#include "records/ListRecords.h"
#include "records/RecordConverters.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"
#include "records/SettingsRecords.h"
#include "records/TargetRows.h"
#include "store/Context.h"
#include "store/FetchedRow.h"
#include "transactions/engine/Links.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransQueries.h"
#include "transactions/engine/TransRead.h"
#include "transactions/engine/TransType.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <deque>
#include <optional>
#include <unordered_map>

namespace exchange {

namespace {

// One value of a data line, written as it is given; which member counts follows the column's value type.
// A text is the caller's: a temporary lives while the line's statement runs, any other until the line ends.
struct Out {
    const QString* text = nullptr;
    bool temporary = false;
    // The text already in its file form (a full name made once an export), or none.
    const std::string* file = nullptr;
    BalType amount = DollarType();
    DateType date;
    bool fourDigitYear = false;
    int64_t number = 0;
};
// This overload keeps the address of the caller's string and copies nothing. The string must stay
// unchanged until the line has ended, because cutToFit reads it again when the line turns out too
// long.
Out T(const QString& text) {
    Out o;
    o.text = &text;
    return o;
}
// A text that may change or go before the line ends: the line keeps a copy for a cut.
Out TCopied(const QString& text) {
    Out o = T(text);
    o.temporary = true;
    return o;
}
// Overload resolution sends a temporary here, such as the result of left(198). The parameter has a
// name and so counts as an lvalue inside, but the temporary itself dies at the end of the full
// statement; marking it makes add keep a copy in time.
Out T(QString&& text) {
    return TCopied(text);
}
Out N(int64_t number) {
    Out o;
    o.number = number;
    return o;
}
Out A(const BalType& amount) {
    Out o;
    o.amount = amount;
    return o;
}
// A null reference becomes a default dollar amount, so the callers can stream an optional price
// without testing it first.
Out A(const TFBalTypeRef& amount) {
    return amount ? A(amount->bal()) : A(BalType(DollarType()));
}
Out D(DateType date, bool fourDigits = false) {
    Out o;
    o.date = date;
    o.fourDigitYear = fourDigits;
    return o;
}

// A line type's columns with their keyword and value types, looked up once a list.
struct Columns {
    uint16_t lineType = 0;
    std::vector<uint16_t> fields;
    // Runs parallel to fields: types[i] is the value type of fields[i]. Writer::add uses the
    // number of values already taken as the index into it.
    std::vector<uint16_t> types;
    QByteArray keyword;
};

// Builds one line at a time in line_ and gathers finished lines in out_. Because the line buffer
// is shared, a line must be ended before the next one is begun.
class Writer {
public:
    Writer(QIODevice& file, const KeywordTables& tables) : file_(file), tables_(tables) {}

    // The types are looked up while the field list is still in place; moving it into the result
    // has to come last.
    Columns columns(uint16_t lineType, std::vector<uint16_t> fields) const {
        Columns c;
        c.lineType = lineType;
        c.keyword = tables_.lineKeyword(lineType);
        c.types.reserve(fields.size());
        for (const uint16_t f : fields)
            c.types.push_back(tables_.fieldType(lineType, f));
        c.fields = std::move(fields);
        return c;
    }

    // Gives "!" with the line's keyword, then a tab and a keyword for each field, so {9, 10, 11}
    // makes three tabs. A true result does not mean that the line has reached the file: it may
    // still be held in out_, and a failed write can show up at a later line.
    bool definition(uint16_t lineType, const std::vector<uint16_t>& fields) {
        QByteArray line = '!' + tables_.lineKeyword(lineType);
        for (const uint16_t f : fields) {
            line += '\t';
            line += tables_.fieldKeyword(lineType, f);
        }
        return put(line.toStdString());
    }
    bool definition(const Columns& c) { return definition(c.lineType, c.fields); }

    // A data line: each value goes straight into it, in column order (values past the columns are
    // dropped, missing ones are empty); a line the reader could not take whole is cut to fit.
    void begin(const Columns& c) {
        // Starting a line throws away whatever the previous one left, ended or not. The pointers
        // in sources_ may point into copies_, so both are emptied together.
        line_.assign(c.keyword.constData(), size_t(c.keyword.size()));
        starts_.clear();
        sources_.clear();
        copies_.clear();
    }
    void add(const Columns& c, const Out& v) {
        // The number of starts recorded is the index of the value now coming. Values are matched
        // to columns by position alone, so a section's chain of values must follow the order of
        // its field list exactly.
        const size_t column = starts_.size();
        if (column >= c.types.size())
            return;
        const uint16_t type = c.types[column];
        line_ += '\t';
        // Recorded after the tab, so a value runs from its own start to one byte before the next
        // start. cutToFit relies on this to take the line apart again.
        starts_.push_back(line_.size());
        // The texts stay at hand for a line that must be cut: a temporary as a copy.
        if (type == kValueText && v.text && !v.text->isEmpty()) {
            if (v.temporary) {
                // A deque does not move its elements when it grows at the end, so the address kept
                // in sources_ stays good while further copies are added.
                copies_.push_back(*v.text);
                sources_.emplace_back(column, &copies_.back());
            } else {
                sources_.emplace_back(column, v.text);
            }
        }
        append(type, v);
    }
    bool end(const Columns& c, const QString& entry) {
        // Missing values go through append like given ones, so what fills a column depends on its
        // type: a text stays blank, a number becomes 0 and a flag N.
        while (starts_.size() < c.types.size())
            add(c, empty_);
        // The limit leaves out the line end, as the reader's does: a line of 8190 bytes goes out
        // untouched, one of 8191 is cut.
        if (line_.size() > size_t(kMaxLineBytes))
            cutToFit(c, entry);
        return put(line_);
    }

    // Writes what is held; false when the file took less.
    bool flush() {
        // Nothing else writes the last, partly filled block, so this must run before the file is
        // committed. Earlier block failures are remembered in ok_ and make the result false even
        // when this write succeeds.
        const bool ok = file_.write(out_.data(), qint64(out_.size())) == qint64(out_.size());
        out_.clear();
        return ok && ok_;
    }

private:
    // Adds the value's text after the tab that add has already written. The column's type decides
    // which member of the value is read; the others are ignored.
    void append(uint16_t type, const Out& v) {
        switch (type) {
        case kValueMoney:
        case kValueQuantity:
            // An empty amount leaves the field blank. Otherwise the formatted text goes through
            // AppendTextValue because it may hold a comma: 1,234.50 has to be put in double
            // quotes, or the comma could be taken for a delimiter.
            if (!v.amount.IsEmpty()) {
                char buffer[64] = {};
                Money2Str(buffer, v.amount, 0);
                AppendTextValue(line_, QByteArrayView(buffer, qsizetype(std::strlen(buffer))));
            }
            return;
        case kValueText:
            // The file form is already escaped and quoted, so it is appended as it stands. Sending
            // it through AppendTextValue would double its backslashes a second time.
            if (v.file)
                line_ += *v.file;
            else if (v.text && !v.text->isEmpty())
                AppendTextValue(line_, QStringView(*v.text));
            return;
        case kValueReal:
            // The value is carried as a whole number and gains six decimals here: 2 becomes
            // 2.000000.
            line_ += QByteArray::number(double(v.number), 'f', 6).toStdString();
            return;
        case kValueDate:
            AppendDate(line_, v.date.GetMonth(), v.date.GetDay(), v.date.GetYear(), v.fourDigitYear,
                       windowYear_);
            return;
        case kValueStamp:
        case kValueLong:
        case kValueShort:
        case kValueRecordId: {
            // The longest 64-bit number, the lowest negative one, takes 20 characters, so 24 are
            // enough. to_chars writes no terminating zero, hence the length from the end pointer,
            // and it does not depend on the locale.
            char digits[24];
            const auto end = std::to_chars(digits, digits + sizeof digits, v.number).ptr;
            line_.append(digits, size_t(end - digits));
            return;
        }
        case kValueAccountType:
            return appendEnum(EnumTable::IMAT, v.number);
        case kValueTransType:
            return appendEnum(EnumTable::IMTT, v.number);
        case kValueReimb:
            return appendEnum(EnumTable::IMRT, v.number);
        case kValueItemType:
            return appendEnum(EnumTable::IMIT, v.number);
        case kValueExtra:
            return appendEnum(EnumTable::IMET, v.number);
        case kValueFlag:
            line_ += v.number ? 'Y' : 'N';
            return;
        case kValuePeriod:
            // The number given is ignored: a period column holds this word whatever the caller
            // passed.
            line_ += "MONTH";
            return;
        case kValueCleared:
            // 1 gives Y, 3 gives P, 2 and 4 give N, and another number leaves the field blank.
            // Export::transaction translates a line's own cleared state into these numbers first.
            if (v.number == 1)
                line_ += 'Y';
            else if (v.number == 3)
                line_ += 'P';
            else if (v.number == 2 || v.number == 4)
                line_ += 'N';
            return;
        default:
            // A type without a text form, kValueNone included, is reported and its field left
            // blank. The tab is already in the line, so the columns after it keep their places.
            ErrorHandler(__FILE__, __LINE__, 10000, type, 1);
            return;
        }
    }
    void appendEnum(EnumTable table, int64_t value) {
        // The number is narrowed to 16 bits before the look-up, so it has to be an index of the
        // given table already. The callers do that translation, as with ImatOfAccountKind or
        // ImttOfView.
        AppendTextValue(line_, QByteArrayView(tables_.enumText(table, uint16_t(value))));
    }

    // The longest texts are cut, at a character, until the line fits.
    void cutToFit(const Columns& c, const QString& entry) {
        // First the finished line is split back into its written fields, so that a single text can
        // be replaced without converting the other values again.
        std::vector<QByteArray> texts;
        for (size_t i = 0; i < starts_.size(); ++i) {
            // A field ends one byte before the next start, which leaves out the tab between them;
            // the last field ends with the line.
            const size_t end = i + 1 < starts_.size() ? starts_[i + 1] - 1 : line_.size();
            texts.push_back(QByteArray(line_.data() + starts_[i], qsizetype(end - starts_[i])));
        }
        // Counts the line as it will be put together again: the keyword, then one tab and the text
        // for each field.
        auto length = [&] {
            qsizetype n = c.keyword.size();
            for (const QByteArray& t : texts)
                n += 1 + t.size();
            return n;
        };
        bool cut = false;
        // The unescaped texts by column. Columns without a text keep an empty string here, and
        // that keeps numbers, amounts and dates from being chosen for cutting.
        std::vector<QString> source(texts.size());
        for (const auto& [column, text] : sources_)
            source[column] = *text;
        // Each pass shortens the longest written text. One pass may not be enough: trailing blanks
        // are not written, so a cut that takes away just such blanks leaves the line as long as
        // before. The loop still ends, since the source text shrinks every time and an empty one
        // is no longer a candidate.
        while (length() > kMaxLineBytes) {
            size_t longest = texts.size();
            // The value texts.size() stands for "none found yet". The comparison is strict, so of
            // two equally long texts the one in the earlier column is cut.
            for (size_t i = 0; i < texts.size(); ++i)
                if (c.types[i] == kValueText && !source[i].isEmpty() &&
                    (longest == texts.size() || texts[i].size() > texts[longest].size()))
                    longest = i;
            // With no text left to shorten the loop has to end here, or longest would index past
            // the end of both vectors.
            if (longest == texts.size())
                break;
            const qsizetype excess = length() - kMaxLineBytes;
            QString& s = source[longest];
            // The cut is measured on the unescaped UTF-8 text. For a line of 8300 bytes the excess
            // is 110, so a text of 5000 bytes is held to 4888. Cutting the source and escaping it
            // anew avoids splitting an escape such as a doubled backslash, or losing a closing
            // quote.
            s = StringExt::CutUtf8Bytes(s, int(std::max<qsizetype>(0, s.toUtf8().size() - excess - 2)));
            texts[longest] = WriteTextValue(s);
            cut = true;
        }
        // The rebuilt line no longer agrees with starts_, which does no harm: end only hands it to
        // put, and the next begin clears the starts.
        line_.assign(c.keyword.constData(), size_t(c.keyword.size()));
        for (const QByteArray& t : texts) {
            line_ += '\t';
            line_.append(t.constData(), size_t(t.size()));
        }
        if (cut) {
            LxfError warning;
            // One warning a line, however many texts were cut. It carries the first 31 characters
            // of the entry the caller gave to end, or nothing if the line was ended without one.
            warning.raise(kErrLineCut, kSeverityWarn, false, entry.left(31));
            CurrentErrorReporter().report(warning);
        }
    }

    // Lines are held and written a block at a time.
    bool put(const std::string& line) {
        out_ += line;
        out_ += '\n';
        if (out_.size() >= kBlockBytes) {
            // The old ok_ comes last in the condition so that the write is attempted even after an
            // earlier failure. Once false, ok_ stays false, and the sections then stop at their
            // next line.
            ok_ = file_.write(out_.data(), qint64(out_.size())) == qint64(out_.size()) && ok_;
            out_.clear();
        }
        return ok_;
    }

    static constexpr size_t kBlockBytes = 1 << 16;
    QIODevice& file_;
    const KeywordTables& tables_;
    // Read once: every date of the file is written against the same window (0: no system date, the clock's).
    const int windowYear_ = GetSystemDate().IsZero() ? 0 : GetSystemDate().GetFullYear();
    Out empty_;
    std::string line_;
    // Where each value of the line starts.
    std::vector<size_t> starts_;
    // The line's non-empty texts by column, and the copies of those given as temporaries.
    std::vector<std::pair<size_t, const QString*>> sources_;
    std::deque<QString> copies_;
    std::string out_;
    bool ok_ = true;
};

// One data line being written: `line << T(..) << N(..)`, then end().
class Line {
public:
    // Building a Line resets the writer's buffer, and only end() passes the result on. A Line that
    // is never ended writes nothing, and a second one begun before the first has ended wipes it.
    // The columns are held by reference and must outlive the line.
    Line(Writer& w, const Columns& c) : w_(w), c_(c) { w_.begin(c_); }
    Line& operator<<(const Out& v) {
        w_.add(c_, v);
        return *this;
    }
    bool end(const QString& entry = QString()) { return w_.end(c_, entry); }

private:
    Writer& w_;
    const Columns& c_;
};

// The entry's own name (without its parents).
QString ownName(const EdListItemHdrType* e) {
    if (auto* a = dynamic_cast<const Accnt*>(e))
        return a->name;
    if (auto* n = dynamic_cast<const Name*>(e))
        return n->name;
    if (auto* i = dynamic_cast<const Item*>(e))
        return i->name;
    if (auto* p = dynamic_cast<const Proj*>(e))
        return p->name;
    if (auto* t = dynamic_cast<const NType*>(e))
        return t->name;
    if (auto* j = dynamic_cast<const JobTypeDisk*>(e))
        return j->name;
    if (auto* t = dynamic_cast<const Term*>(e))
        return t->name;
    if (auto* s = dynamic_cast<const Ship*>(e))
        return s->name;
    if (auto* m = dynamic_cast<const PayMeth*>(e))
        return m->name;
    if (auto* m = dynamic_cast<const Memo*>(e))
        return m->name;
    // An entry of another kind has no name here. To-dos and vehicles are among these, and for that
    // reason their sections pass no name list to Export::list.
    return {};
}

// The plain full name: the entry's parents and the entry joined by colons (no account numbers).
QString fullName(EdListType* list, int16_t recNum) {
    // Record numbers start at 1 and GetElementsSize() is the bound they must stay below, so 0, a
    // negative number or one past the end gives an empty name.
    if (!list || recNum <= 0 || recNum >= list->GetElementsSize())
        return {};
    // An entry without a parent needs no joining, so its own name is returned at once.
    if (const EdListItemHdrType* e = list->GetElement(recNum); e->GetParent() <= 0)
        return ownName(e);
    QStringList parts;
    int16_t at = recNum;
    // Climbs from the entry to its topmost parent and puts each name in front: Travel under
    // Expenses gives Expenses:Travel. The depth limit ends the climb even if the parent links form
    // a ring.
    for (int depth = 0; at > 0 && at < list->GetElementsSize() && depth <= kMaxSubLevel + 1; ++depth) {
        const EdListItemHdrType* e = list->GetElement(at);
        parts.prepend(ownName(e));
        at = e->GetParent();
    }
    return parts.join(QLatin1Char(':'));
}

template <class Rec>
const Rec* entry(EdListType* list, int16_t recNum) {
    // The cast is not checked at run time, so Rec must be the type that this list holds. Numbers
    // stored in other records, such as a group's members or a budget's name, can miss the range
    // and give null; their callers test for it.
    return recNum > 0 && list && recNum < list->GetElementsSize()
               ? static_cast<const Rec*>(list->GetElement(recNum))
               : nullptr;
}

// The record numbers of a list in the order of its sorted index, inactive entries included.
std::vector<int16_t> sorted(EdListType* list) {
    std::vector<int16_t> out;
    if (!list)
        return out;
    // Index positions run from 1 to count, both included; positions that give no positive record
    // number are skipped. A null list gives an empty result, and Export::list then writes nothing
    // for the section, not even a definition.
    for (int16_t p = 1; p <= list->count; ++p)
        if (const int16_t rec = EdListIndexToItem(list, p, kEdListMainIndex); rec > 0)
            out.push_back(rec);
    return out;
}

// Full names of a list's entries, each made once an export with its file form.
class FullNames {
public:
    // The text is needed for cutting, progress and warnings, the file form for quick writing. Both
    // are made together, so they cannot drift apart.
    struct Name {
        QString text;
        std::string file;
    };
    explicit FullNames(EdListType* list) : list_(list) {}
    const Name& of(int16_t rec) {
        // Shared by all numbers that name no entry. It is static so that the reference handed out
        // stays good after the call.
        static const Name none;
        if (!list_ || rec <= 0 || rec >= list_->GetElementsSize())
            return none;
        // A deque: a name already handed out stays where it is when the list grows.
        if (size_t(rec) >= names_.size())
            names_.resize(size_t(list_->GetElementsSize()));
        // An unset optional means that the name has not been made yet, which is different from an
        // entry whose name is empty; such a name is therefore not built again at each use.
        std::optional<Name>& n = names_[size_t(rec)];
        if (!n) {
            n.emplace();
            n->text = fullName(list_, rec);
            AppendTextValue(n->file, QStringView(n->text));
        }
        return *n;
    }

private:
    EdListType* list_;
    std::deque<std::optional<Name>> names_;
};

// The pointers go into the FullNames cache, which lives as long as the Export, so the line needs
// no copy and the value is not marked as temporary.
Out F(const FullNames::Name& name) {
    Out o;
    o.text = &name.text;
    o.file = &name.file;
    return o;
}

// The header fields a transaction is written with.
struct Header {
    // The id and firstLine serve TransactionRows::chain when it gathers the lines. Headers built
    // by readAndWrite leave them null, since the engine's lines come already in order.
    store::ObjectId id;
    uint32_t recNum = 0;
    store::ObjectId firstLine;
    DateType date;
    DateType shipDate;
    std::array<QString, 5> addr;
    std::array<QString, 5> shipTo;
    // This number and the next three are record numbers in their lists, not store ids. 0 means
    // that none is named and comes out as an empty name.
    int16_t terms = 0;
    int16_t via = 0;
    int16_t rep = 0;
    int16_t dunningMemo = 0;
    QString fob;
    QString refDoc;
    QString invTitle;
    bool toPrint = false;
};

// The store's transactions a few hundred at a time in record-number order, their headers and lines read
// as typed rows with only the fields the file takes.
class TransactionRows {
public:
    // `lines` is null for a transaction the rows do not hold whole (a broken chain, an address taken
    // from its name): it is read as the transaction engine reads it.
    using Each = std::function<bool(const Header&, const std::vector<const Target*>* lines)>;

    explicit TransactionRows(store::Context& context)
        : context_(context), reader_(context.model(), leftOut()) {}

    // The headers' numbers in order; false when they could not be read.
    bool start() {
        store::FetchRequest all(cMastersTableID);
        // The order of this list fixes the positions read below: 0 is the record number, 1 the id.
        // Headers without a positive number are left out.
        all.propertiesToFetch = {QStringLiteral("recNum"), QStringLiteral("objectID")};
        masters_.clear();
        if (!store::fetchRows(context_, all, [&](const store::FetchedRow& row) {
                if (const int64_t n = row.integer(0); n > 0)
                    masters_.emplace_back(uint32_t(n), row.objectId(1));
            }))
            return false;
        std::sort(masters_.begin(), masters_.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        return true;
    }
    bool empty() const { return masters_.empty(); }

    // False when a read failed or `each` answered false.
    bool forEach(const Each& each) {
        // Reads one chunk of headers with their lines, then hands the transactions out one by one.
        // The line pointers given to the callback point into lines_ and are good only until the
        // next chunk is read over them, so the callback must not keep them.
        constexpr size_t kChunk = 500;
        std::vector<const Target*> chain;
        for (size_t at = 0; at < masters_.size();) {
            // A range of record numbers: the next few hundred headers, and any that share the last number.
            size_t end = std::min(masters_.size(), at + kChunk);
            // The header range includes both its ends. If two headers share number 900 and the
            // chunk ended between them, both chunks would ask for 900 and both headers would be
            // handed out twice.
            while (end < masters_.size() && masters_[end].first == masters_[end - 1].first)
                ++end;
            const QVariant range(QVariantList{qint64(masters_[at].first), qint64(masters_[end - 1].first)});
            QVariantList ids;
            // This loop also moves the outer loop on, which is why the outer one has no step of
            // its own. The range above must be taken first, while at still marks the start of the
            // chunk.
            for (; at < end; ++at)
                ids.push_back(QVariant::fromValue(masters_[at].second));
            if (!readHeaders(range) || !readLines(QVariant(ids)))
                return false;
            for (const Header& h : headers_) {
                const bool whole = this->chain(h, chain);
                // A header that has no first line is whole but has nothing to write. Skipping it
                // also keeps the rule that Export::transaction is given at least one line.
                if (whole && chain.empty())
                    continue;
                if (!each(h, whole ? &chain : nullptr))
                    return false;
            }
        }
        return true;
    }

private:
    static QSet<QString> leftOut() {
        // Starts from every key the reader knows and takes out those the export needs, so the
        // names below are the fields that are read. A new output column that uses another field of
        // Target must have its key added here, or the field will not be filled.
        QSet<QString> out(TargetRowReader::fieldKeys().begin(), TargetRowReader::fieldKeys().end());
        for (const char* key : {"recNum",    "nextTarg", "view",       "date",      "accntMO",   "nameMO",
                                "clas",      "amount",   "document",   "memo",      "cleared",   "toPrint",
                                "dueDate",   "paid",     "payMethMO",  "quantity",  "unitPrice", "itemMO",
                                "isTaxable", "isReimb",  "isTransTax", "isDiscount"})
            out.remove(QString::fromLatin1(key));
        return out;
    }

    // The chain from the header's first line through each line's link; false unless every line is the
    // header's own and read.
    bool chain(const Header& h, std::vector<const Target*>& out) const {
        out.clear();
        // This mark in the first address line means that the address has to be taken from the
        // name. The rows hold just the mark, so the header is sent to the engine's way of reading.
        if (h.addr[0] == gAddrClean || h.shipTo[0] == gAddrClean)
            return false;
        if (h.firstLine.isNull())
            return true;
        const auto at = findIn(byId_, h.firstLine);
        if (!at)
            return false;
        for (size_t i = *at;;) {
            // Two ways for a chain to be broken: the line belongs to another header, or as many
            // lines are already taken as the chunk holds, which means the links run in a circle.
            // Without the second test a ring of links would never end.
            if (lineMaster_[i] != h.id || out.size() == used_)
                return false;
            out.push_back(&lines_[i]);
            const auto next = uint32_t(lines_[i].nextTarg);
            if (next == 0)
                return true;
            const auto found = findIn(byNumber_, next);
            if (!found)
                return false;
            i = *found;
        }
    }

    bool readHeaders(const QVariant& range) {
        store::FetchRequest request(cMastersTableID,
                                    store::Predicate::format(QStringLiteral("recNum BETWEEN %@"), {range}));
        // The positions in this list are the column numbers used when the rows are read below: 0
        // for the id up to 12 for toPrint. Insert or remove a name and the numbers after it must
        // change too.
        request.propertiesToFetch = {
            QStringLiteral("objectID"), QStringLiteral("recNum"),   QStringLiteral("firstTargMO"),
            QStringLiteral("date"),     QStringLiteral("shipDate"), QStringLiteral("termsMO"),
            QStringLiteral("viaMO"),    QStringLiteral("repMO"),    QStringLiteral("dunningMemoMO"),
            QStringLiteral("fob"),      QStringLiteral("refDoc"),   QStringLiteral("invTitle"),
            QStringLiteral("toPrint")};
        // The address lines are requested in turn, so addr i stands at 13 + 2i and shipTo i at 14
        // + 2i; for i = 4 these are 21 and 22.
        for (int i = 0; i < 5; ++i)
            request.propertiesToFetch << QStringLiteral("addr%1").arg(i) << QStringLiteral("shipTo%1").arg(i);
        // In record-number order, as the index of headers by number holds them.
        request.sort = {store::SortDescriptor{QStringLiteral("recNum"), true, QString()}};
        auto day = [](const store::FetchedRow& row, int c) {
            const std::optional<double> seconds = row.realIfAny(c);
            return seconds ? RecordEntity::DayFromStoreSeconds(*seconds) : NullDate();
        };
        // Most header texts are empty: only those with bytes make a text.
        auto text = [](const store::FetchedRow& row, int c) {
            if (QByteArrayView bytes; row.textBytes(c, &bytes))
                return bytes.isEmpty() ? QString() : QString::fromUtf8(bytes);
            return row.text(c);
        };
        headers_.clear();
        const bool ok = store::fetchRows(context_, request, [&](const store::FetchedRow& row) {
            Header& h = headers_.emplace_back();
            h.id = row.objectId(0);
            h.recNum = uint32_t(row.integer(1));
            h.firstLine = row.objectId(2);
            h.date = day(row, 3);
            h.shipDate = day(row, 4);
            // The store holds a reference as an id, while the name caches work with record
            // numbers, so the reference is translated here.
            h.terms = int16_t(entryNumber(cPaymentTermsTableID, row.objectId(5)));
            h.via = int16_t(entryNumber(cShipTypesTableID, row.objectId(6)));
            h.rep = int16_t(entryNumber(cNamesTableID, row.objectId(7)));
            h.dunningMemo = int16_t(entryNumber(cMemosTableID, row.objectId(8)));
            h.fob = text(row, 9);
            h.refDoc = text(row, 10);
            h.invTitle = text(row, 11);
            h.toPrint = row.integer(12) != 0;
            for (int i = 0; i < 5; ++i) {
                h.addr[size_t(i)] = text(row, 13 + 2 * i);
                h.shipTo[size_t(i)] = text(row, 14 + 2 * i);
            }
        });
        return ok;
    }

    // The lines of earlier chunks are read over: a read sets every field the file takes.
    bool readLines(const QVariant& ids) {
        store::FetchRequest request(cTargsTableID,
                                    store::Predicate::format(QStringLiteral("masterMO IN %@"), {ids}));
        // The reader names its own columns, so that the positions it reads from match the request.
        request.propertiesToFetch = reader_.columns();
        // In the order of the index of lines by header: the rows need no sorting.
        request.sort = {store::SortDescriptor{QStringLiteral("masterMO"), true, QString()}};
        // Resetting the count keeps the Target objects of earlier chunks for use again. After a
        // chunk of 1200 lines, one of 900 creates no new ones, and the entries from 900 on are
        // leftovers that must not be looked at.
        used_ = 0;
        byId_.clear();
        byNumber_.clear();
        const bool read = store::fetchRows(context_, request, [&](const store::FetchedRow& row) {
            if (used_ == lines_.size()) {
                lines_.emplace_back();
                lineMaster_.emplace_back();
            }
            Target& line = lines_[used_];
            reader_.read(row, line, &context_);
            // An entry the store's map did not know yet is learnt, and the row read again.
            if (reader_.learnMissing(context_))
                reader_.read(row, line, &context_);
            // Kept at the same index as the line itself, so that chain can check who owns it.
            lineMaster_[used_] = reader_.masterId(row);
            byId_.emplace_back(reader_.lineId(row), used_);
            byNumber_.emplace_back(uint32_t(line.recNum), used_);
            ++used_;
        });
        // Sorted once a chunk; of lines that share a key the first read answers.
        auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
        std::stable_sort(byId_.begin(), byId_.end(), byKey);
        std::stable_sort(byNumber_.begin(), byNumber_.end(), byKey);
        return read;
    }

    // The line a sorted look-up table holds for the key.
    template <class Key>
    static std::optional<size_t> findIn(const std::vector<std::pair<Key, size_t>>& table, const Key& key) {
        // A binary search, so the table must already be sorted by key. The position found is the
        // first one not below the key and may hold a greater key, hence the test for equality.
        const auto at = std::lower_bound(table.begin(), table.end(), key,
                                         [](const auto& entry, const Key& k) { return entry.first < k; });
        if (at == table.end() || at->first != key)
            return std::nullopt;
        return at->second;
    }

    // The record number of a list entry a header names: the store's map knows most; another is read once.
    uint32_t entryNumber(const QString& entity, const store::ObjectId& id) {
        // Goes from the cheapest source to the dearest: the store's map, then the answers kept in
        // read_, then a fetch of the single entry. An id that is null or still temporary counts as
        // no entry and gives 0.
        if (id.isNull() || id.isTemporary())
            return 0;
        store::RecNumMappings& numbers = context_.store().recNumMappings();
        if (const quint32 known = numbers.recNumOf(id))
            return known;
        if (const auto read = read_.constFind(id); read != read_.cend())
            return *read;
        quint32 number = 0;
        store::FetchRequest request(
            entity, store::Predicate::format(QStringLiteral("self == %@"), {QVariant::fromValue(id)}));
        request.propertiesToFetch = {QStringLiteral("recNum")};
        store::fetchRows(context_, request,
                         [&](const store::FetchedRow& row) { number = quint32(row.integer(0)); });
        // Only a number that was found goes into the store's shared map. A failed search is kept
        // in read_ as 0, so an entry that does not exist is asked for once and not again for each
        // header naming it.
        if (number != 0)
            numbers.set(entity, number, id);
        read_.insert(id, number);
        return number;
    }

    store::Context& context_;
    const TargetRowReader reader_;
    std::vector<std::pair<uint32_t, store::ObjectId>> masters_;
    std::vector<Header> headers_;
    // A deque, so that lines already stored stay in place while more are read; chain hands out
    // pointers to them.
    std::deque<Target> lines_;
    std::vector<store::ObjectId> lineMaster_;
    size_t used_ = 0;
    // The chunk's lines by key and by record number, sorted once read.
    std::vector<std::pair<store::ObjectId, size_t>> byId_;
    std::vector<std::pair<uint32_t, size_t>> byNumber_;
    QHash<store::ObjectId, quint32> read_;
};

// One export run. The sections share the writer, the name caches, the progress and the stop flag.
// A section answers false to end the whole export, on a failed write or a stop, and true when it
// had nothing to write.
class Export {
public:
    Export(QIODevice& file, const KeywordTables& tables, bool showProgress)
        : w_(file, tables), tables_(tables),
          progress_(showProgress ? &TFWorking::sharedInstance() : nullptr) {}

    bool stopped() const { return stopped_; }
    bool flush() { return w_.flush(); }

    // One data line written; the progress shows the entry.
    bool step(int n = 1, const QString& entry = QString()) {
        // Called after a line has been written, so a stop takes effect once that line is out.
        // Without a progress display there is nothing that can set the flag.
        if (progress_ && !progress_->percentWithInc(n, entry))
            stopped_ = true;
        return !stopped_;
    }
    void start(int64_t total) {
        // A selection with nothing in it has a total of 0; at least 1 is passed on, so the
        // progress is never given an empty range.
        if (progress_)
            progress_->doWorkingWithTotalIn(std::max<int64_t>(total, 1), kWorkingCanAbort,
                                            AppServices::localizedString(QStringLiteral("WS_EXPORT")));
    }
    void end() {
        if (progress_)
            progress_->endWorking();
    }

    bool header();
    bool accounts();
    bool items();
    bool simple(int16_t listId, uint16_t lineType);
    bool names(int16_t kind);
    bool terms();
    bool budgets();
    bool payrollAccounts();
    bool transactions();
    bool toDos();
    bool vehicles();

private:
    using Values = std::function<void(int16_t, Line&)>;
    bool list(const Columns& columns, const std::vector<int16_t>& recs, const Values& values,
              EdListType* names);
    bool groupItems(const std::vector<int16_t>& groups);
    void nameValues(int16_t rec, const std::vector<uint16_t>& fields, Line& v);
    bool transaction(const Header& h, const std::vector<const Target*>& lines);
    bool readAndWrite(store::TFCoreDataAccess& access, uint32_t recNum);
    // One cache for each list, made when first asked for. References to the elements of an
    // unordered_map survive later insertions, so a section may hold several caches at once while
    // others are added. A null list gets a cache too, which answers with empty names.
    FullNames& fullNames(EdListType* list) { return fullNames_.try_emplace(list, list).first->second; }

    Writer w_;
    const KeywordTables& tables_;
    TFWorking* progress_;
    bool stopped_ = false;
    std::unordered_map<EdListType*, FullNames> fullNames_;
    // The columns of a transaction's first line, its further lines and its end line.
    // transactions() sets all three before transaction() uses them.
    Columns head_;
    Columns split_;
    Columns end_;
};

bool Export::list(const Columns& columns, const std::vector<int16_t>& recs, const Values& values,
                  EdListType* names) {
    // The common path for sections with one line for each record: definition, then for each record
    // the values, the line's end and one step of progress. With no records the definition is left
    // out as well.
    if (recs.empty())
        return true;
    if (!w_.definition(columns)) {
        ErrorHandler(__FILE__, __LINE__, 207, columns.lineType, 1);
        return false;
    }
    FullNames* entryNames = names ? &fullNames(names) : nullptr;
    for (const int16_t rec : recs) {
        static const QString none;
        const QString& name = entryNames ? entryNames->of(rec).text : none;
        Line line(w_, columns);
        // The callback only streams values; ending the line stays here, so that the failure check
        // and the entry's name for the cut warning are the same for these sections.
        values(rec, line);
        if (!line.end(name)) {
            ErrorHandler(__FILE__, __LINE__, 206, columns.lineType, 1);
            return false;
        }
        if (!step(1, name))
            return false;
    }
    return true;
}

bool Export::header() {
    const Columns columns = w_.columns(4, {2, 3, 4, 5, 7, 8});
    // Seconds since midnight in UTC: the epoch seconds 1700000000 leave 80000, which is 22:13:20.
    const qint64 seconds = QDateTime::currentSecsSinceEpoch() % 86400;
    if (!w_.definition(columns))
        return false;
    Line line(w_, columns);
    line << T(QStringLiteral("Tallyfold")) << T(QCoreApplication::applicationVersion())
         << T(QStringLiteral("R1")) << T(QStringLiteral("1")) << D(GetSystemDate()) << N(seconds);
    return line.end();
}

bool Export::accounts() {
    EdListType* l = gpAccntList();
    FullNames& names = fullNames(l);
    return list(
        w_.columns(5, {9, 10, 11, 12, 18, 13, 14, 108, 92}), sorted(l),
        [&](int16_t rec, Line& v) {
            const Accnt* a = entry<Accnt>(l, rec);
            // Nine values for the nine columns above, matched by position. The kind and the
            // special marker are translated into the file's numbering first, since the column type
            // then looks them up as an index.
            v << F(names.of(rec)) << N(rec) << N(a->timeStamp) << N(ImatOfAccountKind(a->type))
              << A(a->endingBal) << T(a->desc) << T(a->number) << N(a->taxLineID)
              << N(MarkerOfSpecialAccount(a->special));
        },
        l);
}

int itemMarker(const Item* i) {
    // Special 3 gives 10, 2 gives 8, 1 gives 9 and the rest 1. The result goes into column 92 of
    // an item's line; a group's member lines take a plain 1 instead.
    return i->special == 3 ? 10 : i->special == 2 ? 8 : i->special == 1 ? 9 : 1;
}

bool Export::items() {
    EdListType* l = gpItemList();
    FullNames& items = fullNames(l);
    FullNames& accounts = fullNames(gpAccntList());
    FullNames& names = fullNames(EdListTypeToList(kNamesListID));
    FullNames& methods = fullNames(EdListTypeToList(kPayMethodsListID));
    // Both sorts of item use line type 15 but with different columns, 25 for plain items and 13
    // for groups. All plain lines are therefore written first, before groupItems puts out the
    // second definition. Entries of the group-end kind are left out; groupItems writes an end line
    // for each group itself.
    std::vector<int16_t> plain;
    std::vector<int16_t> groups;
    for (const int16_t rec : sorted(l)) {
        const Item* i = entry<Item>(l, rec);
        if (i->type == kItemGroup || i->type == kItemSalesTaxGroup)
            groups.push_back(rec);
        else if (i->type != kItemGroupEnd)
            plain.push_back(rec);
    }
    const bool firstPass = list(
        w_.columns(15, {9,  10, 11,  58,  177, 99,  23,  97,  98,  59,  100, 16, 62,
                        60, 61, 101, 102, 92,  157, 158, 159, 160, 161, 163, 164}),
        plain,
        [&](int16_t rec, Line& v) {
            const Item* i = entry<Item>(l, rec);
            v << F(items.of(rec)) << N(rec) << N(i->timeStamp) << N(ImitOfItemKind(i->type))
              << T(i->desc.left(198)) << T(i->purchaseDesc.left(198)) << F(accounts.of(i->postAccnt))
              << F(accounts.of(i->invAccnt)) << F(accounts.of(i->cogsAccnt)) << A(i->salesPrice)
              << A(i->unitCost) << N(i->taxable) << F(methods.of(i->paymentMethod))
              << F(names.of(i->taxAgency)) << T(i->taxDistrict) << F(names.of(i->prefVendor))
              << A(i->reorderPoint) << N(itemMarker(i));
            for (int k = 0; k < 5; ++k)
                v << T(i->custFieldData[size_t(k)].left(29));
            v << N(i->depositType);
            v << N(i->isPassedThru);
        },
        l);
    // No plain items is no failure: list answers true without writing, and the groups still
    // follow.
    if (!firstPass || groups.empty())
        return firstPass;
    return groupItems(groups);
}

// Each group item's line, one line per member in the group's order, then its end line.
bool Export::groupItems(const std::vector<int16_t>& groups) {
    EdListType* l = gpItemList();
    FullNames& items = fullNames(l);
    const Columns columns = w_.columns(15, {9, 10, 11, 58, 177, 39, 92, 56, 157, 158, 159, 160, 161});
    if (!w_.definition(columns) || !w_.definition(16, {})) {
        ErrorHandler(__FILE__, __LINE__, 207, 15, 1);
        return false;
    }
    const Columns groupEnd = w_.columns(16, {});
    const Columns taxGroupEnd = w_.columns(29, {});
    for (const int16_t rec : groups) {
        const Item* g = entry<Item>(l, rec);
        // Serves the group's own line and its member lines alike. The item i gives the kind, time
        // stamp and custom fields, while printSubs is taken from the group g even on a member's
        // line.
        auto lineOf = [&](const Item* i, int16_t r, const QString& desc, int mark, const BalType& qty) {
            Line line(w_, columns);
            line << F(items.of(r)) << N(r) << N(i->timeStamp) << N(ImitOfItemKind(i->type)) << T(desc)
                 << N(g->printSubs) << N(mark) << A(qty);
            for (int k = 0; k < 5; ++k)
                line << T(i->custFieldData[size_t(k)].left(29));
            return line.end(items.of(r).text);
        };
        bool ok = lineOf(g, rec, g->desc.left(195), itemMarker(g), QuantityType());
        // The count is held to kItemMaxMembers so that a larger subCount cannot read past the
        // group's arrays. A member number that names no entry is passed over, and the rest of the
        // group is still written.
        for (int k = 0; ok && k < std::min<int>(g->subCount, kItemMaxMembers); ++k) {
            const int16_t m = g->subItems[size_t(k)];
            if (const Item* member = entry<Item>(l, m))
                ok = lineOf(member, m, QString(), 1, g->groupQty[size_t(k)]);
        }
        ok = ok && Line(w_, g->type == kItemSalesTaxGroup ? taxGroupEnd : groupEnd).end();
        if (!ok) {
            ErrorHandler(__FILE__, __LINE__, 206, 15, 1);
            return false;
        }
        // One step for the whole group, because the progress total counts list entries and not the
        // lines they take.
        if (!step())
            return false;
    }
    return true;
}

bool Export::simple(int16_t listId, uint16_t lineType) {
    EdListType* l = EdListTypeToList(listId);
    FullNames& names = fullNames(l);
    return list(
        w_.columns(lineType, {9, 10, 11}), sorted(l),
        [&](int16_t rec, Line& v) { v << F(names.of(rec)) << N(rec) << N(0); }, l);
}

// The columns of each kind of name.
std::pair<uint16_t, std::vector<uint16_t>> nameColumns(int16_t kind) {
    // The numbers chosen here drive nameValues, which looks each one up. A field added here
    // without a case there would be written as an empty value, its column still in place.
    std::vector<uint16_t> fields;
    auto range = [&](uint16_t from, int n) {
        // Adds n consecutive fields: range(63, 5) gives 63 to 67.
        for (int i = 0; i < n; ++i)
            fields.push_back(uint16_t(from + i));
    };
    switch (kind) {
    case kNameCustomer:
        fields = {9, 10, 11};
        range(63, 5);
        range(68, 5);
        for (uint16_t f : {76, 77, 78, 167, 73, 74, 75, 45, 16, 15, 80, 51, 57, 22, 110, 111, 103, 104, 105})
            fields.push_back(f);
        range(112, 15);
        range(168, 6);
        return {9, fields};
    case kNameVendor:
        fields = {9, 10, 11, 93};
        range(40, 5);
        for (uint16_t f : {81, 73, 74, 76, 77, 78, 167, 21, 79, 15, 45, 22, 110, 111, 103, 104, 105})
            fields.push_back(f);
        range(127, 15);
        fields.push_back(162);
        return {11, fields};
    case kNameEmployee:
        fields = {9, 10, 11, 82};
        range(40, 5);
        for (uint16_t f : {83, 76, 77, 167, 22, 103, 104, 105, 110})
            fields.push_back(f);
        range(142, 15);
        fields.push_back(166);
        return {13, fields};
    default:
        fields = {9, 10, 11};
        range(63, 5);
        for (uint16_t f : {76, 77, 78, 167, 73, 22, 110, 111, 103, 104, 105})
            fields.push_back(f);
        return {14, fields};
    }
}

// A name's own text fields by field number; none for a field that is not one of them.
const QString* nameText(const Name* n, uint16_t f) {
    // The result points into the name's record, so T can pass it on without a copy. Fields 79 and
    // 83 give the same member: the first is in the vendor columns, the second in the employee
    // columns.
    switch (f) {
    case 21:
        return &n->noteOrAccNum;
    case 22:
        return &n->note;
    case 73:
        return &n->contact1;
    case 74:
        return &n->contact2;
    case 76:
        return &n->tel1;
    case 77:
        return &n->tel2;
    case 78:
        return &n->faxNum;
    case 79:
    case 83:
        return &n->taxID;
    case 80:
        return &n->resaleNum;
    case 82:
        return &n->initials;
    case 93:
        return &n->nameOnCheck;
    case 103:
        return &n->first;
    case 104:
        return &n->mi;
    case 105:
        return &n->last;
    case 110:
        return &n->salutation;
    case 111:
        return &n->companyName;
    case 167:
        return &n->email;
    case 168:
        return &n->jobDescription;
    default:
        return nullptr;
    }
}

void Export::nameValues(int16_t rec, const std::vector<uint16_t>& fields, Line& v) {
    EdListType* l = EdListTypeToList(kNamesListID);
    const Name* n = entry<Name>(l, rec);
    FullNames& names = fullNames(l);
    // A cut custom field lives here: the value handed out points at its text until the line takes it
    // (and copies it, as the next field is cut into the same place).
    QString cut;
    auto value = [&](uint16_t f) -> Out {
        // The same five address lines go under two sets of numbers: vendors and employees use 40
        // to 44, customers and other names 63 to 67.
        if (f >= 40 && f <= 44)
            return T(n->addr[f - 40]);
        if (f >= 63 && f <= 67)
            return T(n->addr[f - 63]);
        if (f >= 68 && f <= 72)
            return T(n->shipTo[f - 68]);
        if (f >= 112 && f <= 156) {
            // The custom fields take three blocks of 15 numbers: customers from 112, vendors from
            // 127, employees from 142. The remainder finds the place within the block, so 130
            // gives 18 % 15 = 3 and 145 gives 33 % 15 = 3. Customer texts are held to 30
            // characters, the others to 29.
            cut = n->customField[size_t((f - 112) % 15)].left(f < 127 ? 30 : 29);
            return TCopied(cut);
        }
        if (const QString* text = nameText(n, f))
            return T(*text);
        switch (f) {
        case 9:
            return F(names.of(rec));
        case 10:
            return N(rec);
        case 11:
            return N(n->timeStamp);
        case 15:
            return A(n->creditLimit);
        case 16:
            return N(n->taxable);
        case 45:
            return F(fullNames(EdListTypeToList(kTermsListID)).of(n->terms));
        case 51:
            return F(names.of(n->rep));
        case 57:
            return F(fullNames(gpItemList()).of(n->taxItem));
        case 75:
            return F(fullNames(EdListTypeToList(kCustomerTypesListID)).of(n->nameType));
        case 81:
            return F(fullNames(EdListTypeToList(kVendorTypesListID)).of(n->nameType));
        case 162:
            return N(n->is1099Vendor);
        case 166:
            return N(n->GetIsHidden());
        case 169:
            return F(fullNames(EdListTypeToList(kJobTypesListID)).of(n->jobType));
        case 170:
            return N(n->jobStatus);
        case 171:
            return D(n->jobStart);
        case 172:
            return D(n->jobProjectedEnd);
        case 173:
            return D(n->jobEnd);
        default:
            return {};
        }
    };
    // Each value is streamed in a statement of its own, so a cut custom field has been copied by
    // the line before the next call overwrites it.
    for (const uint16_t f : fields)
        v << value(f);
}

bool Export::names(int16_t kind) {
    EdListType* l = EdListTypeToList(kNamesListID);
    std::vector<int16_t> recs;
    for (const int16_t rec : sorted(l))
        if (entry<Name>(l, rec)->type == kind)
            recs.push_back(rec);
    // The lambda below names fields in its capture because, before C++20, a structured binding
    // could not be captured by a plain [&].
    const auto [lineType, fields] = nameColumns(kind);
    return list(
        w_.columns(lineType, fields), recs,
        [&, &fields = fields](int16_t rec, Line& v) { nameValues(rec, fields, v); }, l);
}

bool Export::terms() {
    EdListType* l = EdListTypeToList(kTermsListID);
    return list(
        w_.columns(17, {9, 10, 11, 84, 342, 85, 86, 106}), sorted(l),
        [l](int16_t rec, Line& v) {
            const Term* t = entry<Term>(l, rec);
            // Eight values for the eight columns, by position. The entry's own name is written
            // here, not one joined from parents.
            v << T(t->name) << N(rec) << N(t->timeStamp) << N(t->dueDays) << N(t->minDays) << N(t->discPerc)
              << N(t->discDays) << N(t->termsType);
        },
        l);
}

bool Export::budgets() {
    EdListDocumentStore* store = EdListCurrentStore();
    store::TFCoreDataAccess* access = store ? EdListStoreAccess(&store->utilityConnection()) : nullptr;
    if (!access)
        return true;
    // The budgets are collected before anything is written, so that a company without usable ones
    // gets no definition line either. Records without an account are dropped.
    std::vector<BudAmountsType40> all;
    for (const store::ObjectPtr& o :
         access->managedObjectContext()->fetch(store::FetchRequest(cBudgetsTableID))) {
        BudAmountsType40 b;
        Entity2Object(*o, b);
        if (b.account > 0)
            all.push_back(b);
    }
    if (all.empty())
        return true;
    std::vector<uint16_t> fields{23, 25};
    // Twelve columns of field 24, one for each month, and not the numbers 12 to 24. With the two
    // before and the three after, a line has 17 columns.
    fields.insert(fields.end(), 12, 24);
    for (uint16_t f : {27, 28, 29})
        fields.push_back(f);
    const Columns columns = w_.columns(6, fields);
    if (!w_.definition(columns)) {
        ErrorHandler(__FILE__, __LINE__, 207, 6, 1);
        return false;
    }
    EdListType* names = EdListTypeToList(kNamesListID);
    for (const BudAmountsType40& b : all) {
        Line v(w_, columns);
        v << T(fullName(gpAccntList(), b.account)) << N(0);
        for (int m = 0; m < 12; ++m)
            v << A(b.monthAmounts[m]);
        // The budget's year travels as the first of January, written with four digits so that it
        // does not depend on how a two-digit year is read.
        v << D(DateType(1, 1, b.year), true);
        v << T(fullName(EdListTypeToList(kClassesListID), b.classRID));
        // The name of a customer or job only.
        const Name* n = entry<Name>(names, b.nameRID);
        v << T(n && n->type == kNameCustomer ? fullName(names, b.nameRID) : QString());
        if (!v.end()) {
            ErrorHandler(__FILE__, __LINE__, 206, 6, 1);
            return false;
        }
        if (!step())
            return false;
    }
    return true;
}

// One line per filled slot of the three payroll account lists, in slot order; a failed line or a stop ends
// that list only.
bool Export::payrollAccounts() {
    const Prefs& prefs = *PrefGetPref();
    // With no account in any slot, the section writes nothing, not even its definition.
    if (std::all_of(prefs.prWage().begin(), prefs.prWage().end(), [](int16_t a) { return a == 0; }))
        return true;
    const Columns columns = w_.columns(54, {284, 9});
    if (!w_.definition(columns)) {
        ErrorHandler(__FILE__, __LINE__, 207, 54, 1);
        return false;
    }
    for (int list = 0; list < 3; ++list) {
        const QString selector = QString::fromUtf8(tables_.enumText(EnumTable::IMPA, uint16_t(list)));
        for (int i = 0; i < Prefs::kPayrollAccntsPerKind; ++i) {
            // The three lists lie one after another in a flat array, so slot i of a list is at
            // list * kPayrollAccntsPerKind + i: slot 2 of the second list is two places after that
            // list's start.
            const int16_t account = prefs.prWage()[size_t(list * Prefs::kPayrollAccntsPerKind + i)];
            if (account <= 0)
                continue;
            const QString name = fullName(gpAccntList(), account);
            if (!(Line(w_, columns) << T(selector) << T(name)).end(name)) {
                ErrorHandler(__FILE__, __LINE__, 206, 54, 1);
                break;
            }
            if (!step(1, name))
                break;
        }
    }
    stopped_ = false; // a stop ends this list only
    return true;
}

bool Export::transaction(const Header& h, const std::vector<const Target*>& lines) {
    FullNames& accounts = fullNames(gpAccntList());
    FullNames& names = fullNames(EdListTypeToList(kNamesListID));
    FullNames& classes = fullNames(EdListTypeToList(kClassesListID));
    FullNames& methods = fullNames(EdListTypeToList(kPayMethodsListID));
    // Translates a line's stored state into the numbers that Writer::append expects: 1 becomes 3
    // and is written P, 2 becomes 1 and is written Y, and the rest become 2 and are written N.
    auto cleared = [](uint8_t c) { return c == 1 ? 3 : c == 2 ? 1 : 2; };
    // The first match wins, so a group's end line gets 11 even if one of the other flags is set on
    // it.
    auto marker = [](const Target& l) {
        return l.item == kItemGroupEndRecNum ? 11 : l.isTransTax ? 8 : l.isDiscount ? 12 : 1;
    };
    // The first line carries the header's account, name and amount, so lines must not be empty;
    // both callers see to that. Its view also decides the transaction type written on all the
    // further lines.
    const Target& s = *lines[0];
    const int imtt = ImttOfView(s.view);
    Line head(w_, head_);
    head << N(s.recNum) << N(imtt) << D(h.date) << F(accounts.of(s.accnt)) << F(names.of(s.name))
         << F(classes.of(s.clas)) << A(s.amount) << T(s.document) << T(s.memo) << N(cleared(s.cleared))
         << N(s.toPrint || h.toPrint);
    for (int i = 0; i < 5; ++i)
        head << T(h.addr[size_t(i)]);
    head << D(s.dueDate) << F(fullNames(EdListTypeToList(kTermsListID)).of(h.terms)) << N(s.paid)
         << F(methods.of(s.payMeth)) << F(fullNames(EdListTypeToList(kShipListID)).of(h.via)) << D(h.shipDate)
         << F(names.of(h.rep)) << T(h.fob) << T(h.refDoc) << T(h.invTitle)
         << F(fullNames(EdListTypeToList(kMemosListID)).of(h.dunningMemo));
    for (int i = 0; i < 5; ++i)
        head << T(h.shipTo[size_t(i)]);
    head << N(marker(s));
    // The head must be ended before the first split is begun, because both are built in the
    // writer's one buffer.
    bool ok = head.end();
    FullNames& items = fullNames(gpItemList());
    for (size_t i = 1; ok && i < lines.size(); ++i) {
        const Target& l = *lines[i];
        Line split(w_, split_);
        split << N(l.recNum) << N(imtt) << D(l.date) << F(accounts.of(l.accnt)) << F(names.of(l.name))
              << F(classes.of(l.clas)) << A(l.amount) << T(l.document) << T(l.memo) << N(cleared(l.cleared))
              << A(l.quantity) << A(l.unitPrice)
              << (l.item == kItemGroupEndRecNum ? Out() : F(items.of(l.item))) << F(methods.of(l.payMeth))
              << N(l.isTaxable) << N(l.isReimb >= 0 && l.isReimb <= 3 ? l.isReimb + 1 : 5) << N(marker(l));
        ok = split.end();
    }
    ok = ok && Line(w_, end_).end();
    if (!ok) {
        ErrorHandler(__FILE__, __LINE__, 206, 21, 1);
        return false;
    }
    // Five steps a transaction whatever its number of lines, matching the five that
    // ExportProgressTotal counts for each.
    return step(5);
}

// A transaction the typed rows do not hold whole (a broken chain, an address taken from its name) is read
// as the transaction engine reads it.
bool Export::readAndWrite(store::TFCoreDataAccess& access, uint32_t recNum) {
    TransType t;
    if (ReadTrans(access, recNum, t, false) != 1 || t.NumTargs() == 0)
        return true;
    Header h;
    h.recNum = recNum;
    h.date = t.date;
    h.shipDate = t.shipDate;
    h.addr = t.addr;
    h.shipTo = t.shipTo;
    h.terms = t.terms;
    h.via = t.via;
    h.rep = t.rep;
    h.dunningMemo = t.dunningMemo;
    h.fob = t.fob;
    h.refDoc = t.refDoc;
    h.invTitle = t.invTitle;
    h.toPrint = t.toPrint;
    // The lines are copied because their numbers are changed below and t is to stay as read.
    // Pointers are taken only once the vector has its full size, so they stay good.
    std::vector<Target> own(t.targs.begin(), t.targs.begin() + t.NumTargs());
    std::vector<const Target*> lines;
    for (Target& l : own) {
        // In a read transaction a line's own number stands in its link.
        l.recNum = TargOwnRecNum(l);
        lines.push_back(&l);
    }
    return transaction(h, lines);
}

// Every transaction in record-number order, its header and lines read as typed rows a few hundred
// transactions at a time.
bool Export::transactions() {
    EdListDocumentStore* store = EdListCurrentStore();
    store::TFCoreDataAccess* access = store ? EdListStoreAccess(&store->utilityConnection()) : nullptr;
    store::Context* context = access ? access->managedObjectContext() : nullptr;
    if (!context)
        return true;
    TransactionRows rows(*context);
    if (!rows.start() || rows.empty())
        return true;
    // Looked up once for the whole section, since transaction() runs for each transaction. The
    // order of each list must match the values streamed there: 33 for the head, 17 for a split,
    // none for the end line.
    head_ = w_.columns(21, {33, 35, 7,  23, 9,  28, 24, 36, 37, 38, 39, 40, 41, 42, 43, 44, 54,
                            45, 52, 62, 49, 50, 51, 46, 53, 47, 48, 68, 69, 70, 71, 72, 92});
    split_ = w_.columns(22, {88, 35, 7, 23, 9, 28, 24, 36, 37, 38, 56, 59, 57, 62, 16, 17, 92});
    end_ = w_.columns(23, {});
    if (!w_.definition(head_) || !w_.definition(split_) || !w_.definition(end_)) {
        ErrorHandler(__FILE__, __LINE__, 207, 21, 1);
        return false;
    }
    // forEach answers false both for a failed read and for a false from the callback. This flag
    // tells them apart: it stays true when the read failed, so a write failure that transaction()
    // has already reported is not reported twice.
    bool written = true;
    const bool read = rows.forEach([&](const Header& h, const std::vector<const Target*>* lines) {
        written = lines ? transaction(h, *lines) : readAndWrite(*access, h.recNum);
        return written;
    });
    // Transactions that could not be read fail the export: the file would lack them.
    if (!read && written)
        ErrorHandler(__FILE__, __LINE__, 206, 21, 1);
    return read && written;
}

bool Export::toDos() {
    EdListType* l = EdListTypeToList(kToDoListID);
    return list(
        w_.columns(65, {10, 348, 7, 13}), sorted(l),
        [l](int16_t rec, Line& v) {
            const ToDo* t = entry<ToDo>(l, rec);
            // The day is taken from the reminder's moment in UTC, not in local time. A reminder
            // without a date becomes the null date.
            const DateType d =
                t->remindDate.isNull() ? NullDate() : DateFromQDate(t->remindDate.toUTC().date());
            v << N(rec) << N(t->isDone) << D(d) << T(t->toDoText.left(4095));
        },
        nullptr);
}

bool Export::vehicles() {
    EdListType* l = EdListTypeToList(kVehiclesListID);
    return list(
        w_.columns(66, {174, 10, 175, 176}), sorted(l),
        [l](int16_t rec, Line& v) {
            const Vehicle* v2 = entry<Vehicle>(l, rec);
            // The cut texts are temporaries, so the line keeps copies of them. The names argument
            // below is null, which leaves the progress and a possible cut warning without an entry
            // name.
            v << T(v2->vehicleName.left(41)) << N(rec) << T(v2->vehicleDesc.left(256))
              << N(v2->GetIsHidden());
        },
        nullptr);
}

int64_t entries(int16_t listId) {
    EdListType* l = EdListTypeToList(listId);
    return l ? int64_t(l->count) : 0;
}

// Show account numbers and show only the lowest sub-account are off while an export runs.
class PrefsOff {
public:
    // The old settings are read before the body switches them off. The destructor puts them back
    // on whichever path the export returns.
    PrefsOff() : prefs_(PrefGetPref()), numbers_(prefs_->useANumbers()), lowest_(prefs_->showLowestSub()) {
        prefs_->setUseANumbers(false);
        prefs_->setShowLowestSub(false);
    }
    ~PrefsOff() {
        prefs_->setUseANumbers(numbers_);
        prefs_->setShowLowestSub(lowest_);
    }
    // A second object of the same origin would restore the settings when it goes, perhaps while
    // the export still needs them off.
    PrefsOff(const PrefsOff&) = delete;
    PrefsOff& operator=(const PrefsOff&) = delete;

private:
    // Must stay declared before the two flags: members are set up in declaration order, and both
    // flags are read through this pointer.
    Prefs* prefs_;
    bool numbers_;
    bool lowest_;
};

} // namespace

int64_t ExportProgressTotal(const WhatToExport& what) {
    const auto& b = what.bytes;
    int64_t total = 0;
    static constexpr std::pair<int, int16_t> kLists[] = {{kExportAccounts, kAccntsListID},
                                                         {kExportCustomerTypes, kCustomerTypesListID},
                                                         {kExportVendorTypes, kVendorTypesListID},
                                                         {kExportClasses, kClassesListID},
                                                         {kExportItems, kItemsListID},
                                                         {kExportPayrollItems, kPayItemsListID},
                                                         {kExportTerms, kTermsListID},
                                                         {kExportPayMethods, kPayMethodsListID},
                                                         {kExportShipMethods, kShipListID},
                                                         {kExportMessages, kMemosListID},
                                                         {kExportMemorizedReports, kMemRptsListID},
                                                         {kExportToDos, kToDoListID},
                                                         {kExportVehicles, kVehiclesListID}};
    // A list counts with all its entries as soon as its byte is set; a list that is not loaded
    // counts as 0.
    for (const auto& [byte, listId] : kLists)
        if (b[size_t(byte)])
            total += entries(listId);
    // Names by kind: views 1 to 4 are customers and jobs, vendors, employees and other names.
    if (EdListType* names = EdListTypeToList(kNamesListID))
        for (int kind = 0; kind < 4; ++kind)
            if (b[size_t(kExportCustomers + kind)])
                total += EdListViewSize(names, int16_t(kind + 1));
    // Byte 0 works the other way round from the rest: 0 means that transactions are exported.
    // ExportImpl tests it in the same sense, and the two have to agree.
    if (b[0] == 0)
        total += 5 * GetTotalTransactions() + GetTotalLinks();
    if (b[kExportBudgets])
        if (EdListDocumentStore* store = EdListCurrentStore())
            if (store::TFCoreDataAccess* access = EdListStoreAccess(&store->utilityConnection()))
                total += access->managedObjectContext()->count(store::FetchRequest(cBudgetsTableID));
    if (b[kExportPayrollLists]) {
        const auto& slots = PrefGetPref()->prWage();
        total += std::count_if(slots.begin(), slots.end(), [](int16_t a) { return a != 0; });
    }
    return total;
}

ExportOutcome ExportImpl(const WhatToExport& what, const QString& path, const KeywordTables& tables,
                         bool showProgress) {
    ExportOutcome out;
    // QSaveFile writes to a temporary file and replaces the target on commit, so a file already at
    // this path stays as it was if the export fails or is stopped.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        ErrorHandler(__FILE__, __LINE__, 208, 0, 1);
        out.failed = true;
        return out;
    }
    const auto& b = what.bytes;
    out.total = ExportProgressTotal(what);
    // Must be a named object: it has to live until the function returns, and an unnamed one would
    // restore the settings at the end of this statement.
    const PrefsOff prefsOff;
    Export e(file, tables, showProgress);
    e.start(out.total);
    // From here on a false result keeps the later sections from running. The order decides the
    // layout of the file: accounts, items and names come before the transactions that mention them
    // by name.
    bool ok = e.header() && (!b[kExportAccounts] || e.accounts());
    ok = ok && (!b[kExportPayrollLists] || e.payrollAccounts());
    ok = ok && (!b[kExportItems] || e.items());
    ok = ok && (!b[kExportClasses] || e.simple(kClassesListID, 7));
    ok = ok && (!b[kExportCustomerTypes] || e.simple(kCustomerTypesListID, 10));
    ok = ok && (!b[kExportCustomers] || e.names(kNameCustomer));
    ok = ok && (!b[kExportVendorTypes] || e.simple(kVendorTypesListID, 12));
    ok = ok && (!b[kExportVendors] || e.names(kNameVendor));
    ok = ok && (!b[kExportEmployees] || e.names(kNameEmployee));
    ok = ok && (!b[kExportOtherNames] || e.names(kNameOther));
    ok = ok && (!b[kExportShipMethods] || e.simple(kShipListID, 18));
    ok = ok && (!b[kExportPayMethods] || e.simple(kPayMethodsListID, 19));
    ok = ok && (!b[kExportMessages] || e.simple(kMemosListID, 20));
    ok = ok && (!b[kExportTerms] || e.terms());
    ok = ok && (!b[kExportBudgets] || e.budgets());
    ok = ok && (b[0] != 0 || e.transactions());
    ok = ok && (!b[kExportToDos] || e.toDos());
    ok = ok && (!b[kExportVehicles] || e.vehicles());
    // The flush stands first so that it runs even after a failed section, and the last lines held
    // are in the file before it is committed.
    ok = e.flush() && ok;
    e.end();
    // A stop makes its section answer false just as an error does, so ok alone cannot tell them
    // apart. With the flag set the outcome is stopped and not failed.
    out.stopped = e.stopped();
    out.failed = !ok && !out.stopped;
    if (ok && !file.commit())
        out.failed = true;
    if (!ok)
        file.cancelWriting();
    return out;
}

ExportHooks& exportHooks() {
    // Made at the first call and shared from then on, so hooks set through the reference are the
    // ones that DoExport finds.
    static ExportHooks hooks;
    return hooks;
}

void DoExport(int kind) {
    WhatToExport what;
    // Kind 0 takes everything without asking. For another kind the chooseLists hook must be set
    // and answer true, or nothing is exported and no message is shown.
    if (kind == 0)
        what.everything();
    else if (!exportHooks().chooseLists || !exportHooks().chooseLists(what))
        return;
    // A missing hook and a cancelled choice both end as an empty path, which returns without a
    // message.
    const QString path = exportHooks().chooseFile ? exportHooks().chooseFile() : QString();
    if (path.isEmpty())
        return;
    const ExportOutcome out = ExportImpl(what, path, ProgramKeywordTables());
    // A stopped export gives the same warning as a failed one, since in neither case is the file
    // written. After a success with a total of 0 no message appears.
    if (out.failed || out.stopped) {
        WarnMsg(2000, 275);
    } else if (out.total > 0) {
        InfoMsg(5100, 8);
    }
}

// Exports with the accounts chosen and shows no message of its own: the caller learns from the
// result whether the file is complete, and a stop counts as not complete.
bool DoExportForVellum(const QString& path) {
    WhatToExport what;
    what.bytes[kExportAccounts] = 1;
    const ExportOutcome out = ExportImpl(what, path, ProgramKeywordTables());
    return !out.failed && !out.stopped;
}

} // namespace exchange
