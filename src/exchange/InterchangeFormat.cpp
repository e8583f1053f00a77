/*
 * Turns the bytes of an interchange file into typed records and program values back into the
 * file's text. LineReader cuts the input into lines; FormatState::readLine splits each into
 * fields, classifies it by its first field and either updates the reading state or fills a record.
 * That state (delimiter, column definitions, section switch) carries over from line to line, so
 * lines must be read in file order, with reset before another file. The Append and Write functions
 * produce text shaped so that the splitting and converting functions here can read it again.
 */
#include "exchange/InterchangeFormat.h"

#include "core/base/DateType.h"
#include "core/base/StringExt.h"
#include "core/values/AmountText.h"

#include <QIODevice>
#include <QLocale>
#include <QStringDecoder>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>

namespace exchange {

namespace {

// The longest piece of a line that next() hands out, in bytes; the buffer has to be larger than
// this.
constexpr qint64 kReadBytes = 8191;
constexpr size_t kBufferBytes = 64 * 1024;

bool isValidUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder works only when its result is turned into a string, so this assignment must come
    // before hasError(). Being stateless, it counts a sequence cut off at the end as an error.
    const QString s = decoder.decode(bytes);
    return !decoder.hasError();
}

} // namespace

// Leaves at least kReadBytes + 1 unread bytes from at_ on, or all that remain once atEnd_ is set.
// next() relies on this to tell the last line from one that is too long.
void LineReader::fill() {
    // One byte more than a read takes, to see whether a LF follows a CR at the last place.
    if (atEnd_ || end_ - at_ > size_t(kReadBytes))
        return;
    if (at_ > 0) {
        // The unread rest moves to the front to make room behind it; the two ranges may overlap,
        // hence memmove. Views into the buffer from before this call no longer hold.
        std::memmove(buffer_.data(), buffer_.data() + at_, end_ - at_);
        end_ -= at_;
        at_ = 0;
    }
    if (buffer_.size() < kBufferBytes)
        buffer_.resize(kBufferBytes);
    // A device may deliver fewer bytes than asked for, so reading goes on until the promised
    // amount is there. A read error ends the input just as the end of the file does.
    while (end_ <= size_t(kReadBytes)) {
        const qint64 got = in_.read(buffer_.data() + end_, qint64(buffer_.size() - end_));
        if (got <= 0) {
            atEnd_ = true;
            return;
        }
        end_ += size_t(got);
    }
}

// Returns false only when no bytes are left; an empty line returns true with an empty array. CR,
// CR LF and LF all end a line and are not part of it.
bool LineReader::next(QByteArray* line, bool* tooLong) {
    *tooLong = false;
    fill();
    const QByteArrayView chunk(buffer_.data() + at_, qsizetype(end_ - at_));
    if (chunk.isEmpty())
        return false;
    const qsizetype available = std::min<qsizetype>(chunk.size(), kReadBytes);
    const QByteArrayView read = chunk.first(available);
    qsizetype end = read.indexOf('\r');
    qsizetype consumed = 0;
    if (end >= 0) {
        consumed = end + 1;
        // Looks in chunk, not read: with the CR at the last place of the window, its LF is the one
        // extra byte fill() kept. Missing it would yield an empty line next.
        if (end + 1 < chunk.size() && chunk[end + 1] == '\n')
            ++consumed;
    } else if ((end = read.indexOf('\n')) >= 0) {
        consumed = end + 1;
    } else if (chunk.size() <= kReadBytes) {
        // After fill(), a chunk this small means the input has ended, so a last line without a
        // line end is still delivered.
        end = consumed = available; // the last line of the file
    } else {
        // Hands out the first 8191 bytes and flags them; what follows stays in the buffer and
        // comes with the next call as if it were a line of its own.
        end = consumed = kReadBytes;
        *tooLong = true;
    }
    *line = QByteArray(chunk.data(), end);
    at_ += size_t(consumed);
    return true;
}

// Returns the first tab or comma outside quotes, so "a,b" in quotes followed by a tab gives the
// tab. 0 means the line cannot tell (empty, comment or a single field), and readLine then asks the
// next line.
char ChooseDelimiter(const QByteArray& line) {
    if (line.isEmpty() || line[0] == ' ' || line[0] == ';')
        return 0;
    bool quoted = false;
    for (const char c : line) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == '\t' || c == ','))
            return c;
    }
    return 0;
}

// Gives at least one field even for an empty line, so callers may use the first without a check. A
// delimiter at the end adds an empty last field, and delimiter 0 splits at tabs.
std::vector<QByteArray> SplitFields(const QByteArray& line, char delimiter) {
    const char d = delimiter ? delimiter : '\t';
    std::vector<QByteArray> fields;
    qsizetype at = 0;
    const qsizetype n = line.size();
    while (true) {
        // The field's extent runs to the first delimiter outside a quoted stretch.
        qsizetype end = at;
        bool quoted = false;
        while (end < n && (quoted || line[end] != d)) {
            if (line[end] == '"')
                quoted = !quoted;
            ++end;
        }
        if (at < n && line[at] == '"') {
            // A field that starts with a quote is what stands between it and the next quote; text
            // after that, up to the delimiter, is dropped. So a,"b,c",d gives a then b,c then d.
            // Without a closing quote the field takes the rest of the line.
            const qsizetype close = line.indexOf('"', at + 1);
            const qsizetype stop = close < 0 ? n : close;
            fields.push_back(line.mid(at + 1, stop - at - 1));
        } else {
            fields.push_back(line.mid(at, end - at));
        }
        if (end >= n)
            break;
        at = end + 1;
    }
    return fields;
}

// Reads month/day/year, keeping the written text in every case. Without two slashes only the text
// is set. A day that does not exist is marked both null and outOfRange: 2/30/2024 becomes year
// 124, and February 2024 has 29 days.
LxfDate ConvertDate(const QByteArray& text) {
    LxfDate d;
    d.text = text;
    const qsizetype first = text.indexOf('/');
    const qsizetype second = first < 0 ? -1 : text.indexOf('/', first + 1);
    if (second < 0)
        return d;
    // The lower bound of -1 keeps a negative number distinct from 0, which means no date; text
    // without digits reads as 0.
    const int64_t month = ConvertInteger(text.left(first), -1, 100000);
    const int64_t day = ConvertInteger(text.mid(first + 1, second - first - 1), -1, 100000);
    int64_t year = ConvertInteger(text.mid(second + 1), -1, 100000);
    // The writer's 0/0/0 and any month or day 0 mean no date.
    if (month == 0 || day == 0)
        return d;
    // Four-digit years as written; two-digit years through the program's one date window.
    if (year > 1900)
        year -= 1900;
    else if (year >= 0 && year <= 99)
        year = WindowedFullYear(int(year)) - 1900;
    else
        year = -1;
    d.null = false;
    // The month is tested first because DaysInMonth is to be asked only about a real month.
    const bool dayFits = month >= 1 && month <= 12 && year >= kLowDateYear && year <= kHighDateYear &&
                         day >= 1 && day <= DaysInMonth(int(month), int(year) + 1900);
    if (!dayFits) {
        d.null = true;
        d.outOfRange = true;
        return d;
    }
    d.month = int(month);
    d.day = int(day);
    d.year = int(year);
    return d;
}

// Undoes the escapes on the bytes before any decoding, which works because backslash and n are
// plain ASCII in both encodings tried below. Other backslashes stay as they are.
QString ConvertText(const QByteArray& text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == '\\')) {
            bytes.append(text[i + 1] == 'n' ? '\n' : '\\');
            // Skips the second character of the pair; otherwise the second of two backslashes
            // could start an escape of its own with a following n.
            ++i;
        } else {
            bytes.append(text[i]);
        }
    }
    // Valid UTF-8 wins, and a single bad sequence sends the whole text through Mac Roman. The byte
    // 8E after "Caf" is no valid UTF-8, so it is read as é.
    if (isValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    return StringExt::fromMacRoman(bytes.constData(), std::size_t(bytes.size()));
}

// Blank text is a valid empty amount and leaves ok true; text LegalAmount refuses gives the same
// empty value with ok false. The result is a quantity or a dollar value as asked, even when empty.
BalType ConvertAmount(const QByteArray& text, bool quantity, bool* ok) {
    if (ok)
        *ok = true;
    QString s = QString::fromUtf8(text).trimmed();
    s.remove(QLatin1Char(' '));
    if (s.isEmpty())
        return quantity ? BalType(QuantityType()) : BalType(DollarType());
    long error = 0;
    uint32_t flags = kAmtPercentAllowed | kAmtNoAutoDecimal | (quantity ? uint32_t(kAmtQuantity) : 0u);
    if (!LegalAmount(s, flags, false, &error)) {
        if (ok)
            *ok = false;
        return quantity ? BalType(QuantityType()) : BalType(DollarType());
    }
    return quantity ? NSString2Qnty(s, false) : NSString2Bal(s);
}

// Skips leading blanks, takes a sign and digits and stops at the first other character, so "12abc"
// is 12 and no digits is 0. The result is held within low and high.
int64_t ConvertInteger(const QByteArray& text, int64_t low, int64_t high) {
    qsizetype i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Both bounds are tested because the sign is applied later: for 16 bits, 32768 is above
        // high but must pass for -32768. With 99999 the loop stops and the clamp gives 32767.
        if (value > high && value > -low)
            break; // held within the bounds below; no overflow
    }
    if (negative)
        value = -value;
    return std::clamp(value, low, high);
}

// Converts the leading run of number characters, so "12.5%" is 12.5. The C locale keeps the point
// as decimal sign whatever the user's settings; a run that is no number, or not finite, gives 0.
double ConvertReal(const QByteArray& text) {
    qsizetype end = 0;
    const QByteArray t = text.trimmed();
    while (end < t.size() && (std::isdigit(uchar(t[end])) || t[end] == '.' || t[end] == '-' ||
                              t[end] == '+' || t[end] == 'e' || t[end] == 'E'))
        ++end;
    bool ok = false;
    const double v = QLocale::c().toDouble(t.left(end), &ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

// ---- The reading state

FormatState::FormatState(const KeywordTables& tables) : tables_(tables) {
    // When line types share a keyword, the lowest type keeps it. The four types left out are
    // results of classifying, not words a line can start with.
    for (int lt = 0; lt < kLineTypeCount; ++lt) {
        const QByteArray k = tables_.lineKeyword(lt);
        if (!k.isEmpty() && lt != kLineUnknown && lt != kLineComment && lt != kLineDefinition &&
            lt != kLineInSkippedSection && !keywords_.contains(k))
            keywords_.insert(k, uint16_t(lt));
    }
    // Must follow the loop, since reset() defines only line types whose keyword is in keywords_.
    reset();
}

// Back to the state before the first line: default columns for each known keyword, delimiter not
// yet chosen, sections on. The section selector is left alone.
void FormatState::reset() {
    for (int lt = 0; lt < kLineTypeCount; ++lt) {
        Definition& d = definitions_[lt];
        d = Definition();
        d.keyword = tables_.lineKeyword(lt);
        if (d.keyword.isEmpty() || !keywords_.contains(d.keyword))
            continue;
        d.lineType = uint16_t(lt);
        d.defined = true;
        for (const uint16_t field : tables_.defaultColumns(lt))
            d.columns.push_back({field, tables_.fieldType(lt, field)});
    }
    delimiter_ = 0;
    sectionsOn_ = true;
    splitIds_ = false;
}

uint16_t FormatState::classify(const QByteArray& first) const {
    if (first.isEmpty() || first[0] == ' ' || first[0] == ';')
        return kLineComment;
    if (first[0] == '!')
        return kLineDefinition;
    return keywords_.value(first, kLineUnknown);
}

LineResult FormatState::readLine(const QByteArray& line, uint32_t lineNumber, LxfRecord* record) {
    LineResult result;
    // Chosen once, from the first line that shows one, and then kept until reset().
    if (delimiter_ == 0)
        delimiter_ = ChooseDelimiter(line);
    const std::vector<QByteArray> fields = SplitFields(line, delimiter_);
    result.lineType = classify(fields[0]);
    if (result.lineType == kLineDefinition) {
        const uint16_t lt = keywords_.value(fields[0].mid(1), kLineUnknown);
        // The section lines are handled even while sections are off; otherwise nothing could
        // switch reading on again. Other definitions inside a skipped section are ignored.
        if (lt == 27) {
            sectionsOn_ = true;
        } else if (lt == 26) {
            const QByteArray tag = fields.size() > 1 ? fields[1] : QByteArray();
            sectionsOn_ = selector_ == "*" || selector_ == tag;
        } else if (sectionsOn_ && lt != kLineUnknown) {
            define(lt, fields, &result);
        }
        return result;
    }
    // Comes before the section test, so comments and unknown lines keep their own type inside a
    // skipped section too.
    if (result.lineType == kLineComment || result.lineType == kLineUnknown)
        return result;
    if (!sectionsOn_) {
        result.lineType = kLineInSkippedSection;
        return result;
    }
    if (!definitions_[result.lineType].defined)
        return result;
    record->lineType = result.lineType;
    record->lineNumber = lineNumber;
    fillRecord(result.lineType, fields, record);
    result.hasRecord = true;
    return result;
}

// Replaces the earlier columns of the line type as a whole; nothing of the defaults or a previous
// definition remains.
void FormatState::define(uint16_t lineType, const std::vector<QByteArray>& fields, LineResult* result) {
    Definition& d = definitions_[lineType];
    d.lineType = lineType;
    d.defined = true;
    d.keyword = fields[0].mid(1);
    d.columns.clear();
    const std::vector<FieldKeyword> table = tables_.fields(lineType);
    for (size_t i = 1; i < fields.size(); ++i) {
        // Reached only when a column beyond the limit turns up, so exactly kMaxColumns columns are
        // not reported as cut.
        if (d.columns.size() == size_t(kMaxColumns)) {
            result->columnsCut = true;
            result->definedKeyword = d.keyword;
            break;
        }
        Column c;
        for (const FieldKeyword& f : table)
            if (f.keyword == fields[i]) {
                c = {f.field, f.valueType};
                break;
            }
        // A column with an unknown keyword is still added, as a blank one, because values are
        // matched to columns by position.
        d.columns.push_back(c);
    }
    if (lineType == 22) {
        const bool hasSplitIds =
            std::any_of(d.columns.begin(), d.columns.end(), [](const Column& c) { return c.field == 88; });
        // Reported only when an earlier definition of this line type had field 88 and the new one
        // lacks it.
        if (splitIds_ && !hasSplitIds)
            result->splitIdsDropped = true;
        splitIds_ = hasSplitIds;
    }
}

void FormatState::fillRecord(uint16_t lineType, const std::vector<QByteArray>& fields,
                             LxfRecord* record) const {
    const Definition& d = definitions_[lineType];
    record->fields.clear();
    record->fields.reserve(d.columns.size());
    // The record gets one field per column, in column order; i + 1 steps over the keyword. A short
    // line fills up with conversions of empty text, and values beyond the last column are dropped.
    for (size_t i = 0; i < d.columns.size(); ++i)
        record->fields.push_back(convert(d.columns[i], i + 1 < fields.size() ? fields[i + 1] : QByteArray()));
}

LxfField FormatState::convert(const Column& column, const QByteArray& text) const {
    LxfField f;
    f.field = column.field;
    f.type = column.type;
    // The raw bytes are kept for every type, so a value that could not be converted can still be
    // seen as written.
    f.raw = text;
    switch (column.type) {
    case kValueMoney:
        f.amount = ConvertAmount(text, false);
        break;
    case kValueQuantity:
        f.amount = ConvertAmount(text, true);
        break;
    case kValueText:
        f.text = ConvertText(text);
        break;
    case kValueReal:
        f.real = ConvertReal(text);
        break;
    case kValueDate:
        f.date = ConvertDate(text);
        break;
    case kValueStamp:
    case kValueLong:
        f.integer =
            ConvertInteger(text, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
        break;
    case kValueShort:
        f.integer =
            ConvertInteger(text, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max());
        break;
    case kValueRecordId:
        f.integer = ConvertInteger(text, 0, std::numeric_limits<uint32_t>::max());
        break;
    case kValueFlag:
        f.integer = text.startsWith('Y') ? 1 : 0;
        break;
    case kValueCleared:
        // Anything but Y, N or P, an empty field included, is 4.
        f.integer = text.startsWith('Y') ? 1 : text.startsWith('N') ? 2 : text.startsWith('P') ? 3 : 4;
        break;
    case kValueAccountType:
        f.integer = tables_.enumValue(EnumTable::IMAT, text);
        break;
    case kValueTransType:
        f.integer = tables_.enumValue(EnumTable::IMTT, text);
        break;
    case kValueReimb:
        f.integer = tables_.enumValue(EnumTable::IMRT, text);
        break;
    case kValueItemType:
        f.integer = tables_.enumValue(EnumTable::IMIT, text);
        break;
    case kValueExtra:
        f.integer = tables_.enumValue(EnumTable::IMET, text);
        break;
    default:
        break;
    }
    return f;
}

// ---- Writing

namespace {

// The text rules on one value's bytes (ASCII, or UTF-8 text), appended to out: the runs between the
// characters that change are copied whole.
void appendEscaped(std::string& out, QByteArrayView bytes) {
    // out may already hold earlier values of the line; trimming and quoting below must not reach
    // back before this point.
    const size_t start = out.size();
    const char* p = bytes.data();
    const qsizetype n = bytes.size();
    bool tabOrComma = false;
    for (qsizetype i = 0; i < n;) {
        qsizetype j = i;
        for (; j < n; ++j) {
            const char c = p[j];
            if (c == '"' || c == '\r' || c == '\n' || c == '\\')
                break;
            tabOrComma = tabOrComma || c == '\t' || c == ',';
        }
        out.append(p + i, size_t(j - i));
        if (j == n)
            break;
        const char c = p[j];
        // SplitFields ends a quoted field at the next quote and knows no escape for one, so a
        // double quote is written as an apostrophe. CR and LF each become \n, so a CR LF pair
        // gives two.
        if (c == '"')
            out += '\'';
        else if (c == '\\')
            out += "\\\\";
        else
            out += "\\n";
        i = j + 1;
    }
    while (out.size() > start && (out.back() == ' ' || out.back() == '\t'))
        out.pop_back();
    // Searches again because the tab seen above may have been trimmed off the end. For example, a,
    // b"c is written as "a, b'c" in quotes.
    if (tabOrComma && out.find_first_of("\t,", start) != std::string::npos) {
        out.insert(start, 1, '"');
        out += '"';
    }
}

bool isAscii(QByteArrayView bytes) {
    for (const char c : bytes)
        if (uchar(c) >= 0x80)
            return false;
    return true;
}

} // namespace

void AppendTextValue(std::string& out, QStringView text) {
    // Short ASCII text is its own bytes; anything else is made UTF-8 first.
    constexpr qsizetype kShort = 256;
    if (text.size() <= kShort) {
        char ascii[kShort];
        qsizetype i = 0;
        for (; i < text.size() && text[i].unicode() < 0x80; ++i)
            ascii[i] = char(text[i].unicode());
        if (i == text.size()) {
            appendEscaped(out, QByteArrayView(ascii, i));
            return;
        }
    }
    appendEscaped(out, text.toUtf8());
}

// Bytes that are not valid UTF-8 come out as replacement characters.
void AppendTextValue(std::string& out, QByteArrayView utf8) {
    // Bytes that are not all ASCII take the way through the text, as WriteTextValue would see them.
    if (isAscii(utf8))
        appendEscaped(out, utf8);
    else
        AppendTextValue(out, QStringView(QString::fromUtf8(utf8)));
}

QByteArray WriteTextValue(const QString& text) {
    std::string out;
    AppendTextValue(out, QStringView(text));
    return QByteArray::fromStdString(out);
}

// An empty amount gives an empty field, which ConvertAmount reads as empty again.
QString WriteAmount(const BalType& amount) {
    if (amount.IsEmpty())
        return {};
    char buffer[64] = {};
    Money2Str(buffer, amount, 0);
    return QString::fromUtf8(buffer);
}

QByteArray WriteDate(int month, int day, int yearSince1900, bool fourDigitYear) {
    return WriteDate(month, day, yearSince1900, fourDigitYear, 0);
}

// With thisFullYear 0, the two-digit window is the one WindowedFullYear uses by itself; another
// value places the window by that year.
QByteArray WriteDate(int month, int day, int yearSince1900, bool fourDigitYear, int thisFullYear) {
    std::string out;
    AppendDate(out, month, day, yearSince1900, fourDigitYear, thisFullYear);
    return QByteArray::fromStdString(out);
}

void AppendDate(std::string& out, int month, int day, int yearSince1900, bool fourDigitYear,
                int thisFullYear) {
    if (month == 0 || day == 0) {
        out += "0/0/0";
        return;
    }
    // Two digits only where the date window reads them back as the same year.
    const int full = yearSince1900 + 1900;
    const int windowed =
        thisFullYear != 0 ? WindowedFullYear(full % 100, thisFullYear) : WindowedFullYear(full % 100);
    // 1924 and 2024 share the digits 24, so at most one can be written short; the other gets four
    // digits even when two were asked for. Short years have no leading zero: 2005 gives 5.
    const bool four = fourDigitYear || windowed != full;
    const int year = four ? full : full % 100;
    // Each number may take 12 characters, enough for any 32-bit int with its sign; with two
    // slashes that is 38.
    char text[40];
    char* at = std::to_chars(text, text + 12, month).ptr;
    *at++ = '/';
    at = std::to_chars(at, at + 12, day).ptr;
    *at++ = '/';
    at = std::to_chars(at, at + 12, year).ptr;
    out.append(text, size_t(at - text));
}

} // namespace exchange
