/*
 * Rewrites OFX text in a fixed series of steps on one OfxConvert object, which holds the text
 * first as a QString and then, from the first regular-expression step on, as ASCII bytes. The
 * static convertOFXToXML reads the OFXHEADER value: below 200 the text first goes through the 1.x
 * steps, which cut the old header, close open elements and put an XML header in front. Both kinds
 * then go through the same cleaning of line breaks, edge blanks, plus signs and ampersands. The
 * order of the steps matters, since several rely on what an earlier one removed or replaced.
 */
#include "banking/OfxConvert.h"

#include "core/base/DebugLog.h"

#include <boost/regex.hpp>
#include <unicode/regex.h>
#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// The \r after each declaration lasts only until removeCRAndLFs, so in the result of the static
// convertOFXToXML the declarations and the document stand on one line.
constexpr char kXMLHeader[] = "<?xml version=\"1.0\"?>\r"
                              "<?OFX OFXHEADER=\"200\" VERSION=\"200\" SECURITY=\"NONE\" OLDFILEUID=\"NONE\" "
                              "NEWFILEUID=\"NONE\"?>\r"
                              "<!DOCTYPE OFX SYSTEM \"ofx202.dtd\">\r";
static_assert(sizeof(kXMLHeader) - 1 == 147);

// One standard entity, the word that stands for it while the text is parsed, and the text that
// restoreStandardXMLEntities puts in place of that word.
struct Entity {
    const char* entity;
    const char* placeholder;
    const char* restored;
};
// "&amp;" comes first in both directions, and one pass undoes one level of escaping only:
// "&amp;lt;" becomes "zXzAmPzXzlt;", which holds no "&lt;" for the later entries to find, and is
// restored to the characters "&lt;". The placeholders contain no "&", "<" or ">", so later steps
// pass over them.
constexpr Entity kEntities[] = {{"&amp;", "zXzAmPzXz", "&"},
                                {"&apos;", "zXzApOszXz", "'"},
                                {"&quot;", "zXzQuOtzXz", ""},
                                {"&lt;", "zXzLtzXz", "<"},
                                {"&gt;", "zXzGtzXz", ">"}};

// The cache is keyed by the address of the pattern, not by its characters, so callers must pass
// string literals or other texts that stay in place and unchanged for the life of the thread. Each
// thread has its own cache. The reference stays valid when the map grows, because the map owns the
// expression through a pointer.
const boost::regex& compiled(const char* pattern) {
    // The patterns are the fixed texts of the steps; each is compiled once.
    thread_local std::unordered_map<const char*, std::unique_ptr<boost::regex>> cache;
    auto& slot = cache[pattern];
    if (!slot)
        slot = std::make_unique<boost::regex>(pattern);
    return *slot;
}

// Builds the result in one pass from left to right, so the cost stays linear however many hits
// there are. Text put in by a replacement is not searched again, so with may contain what. An
// empty what would match at every place and leaves the text as it is.
void replaceAll(std::string& text, std::string_view what, std::string_view with) {
    if (what.empty() || text.find(what) == std::string::npos)
        return;
    std::string out;
    out.reserve(text.size());
    size_t from = 0;
    for (size_t at; (at = text.find(what, from)) != std::string::npos; from = at + what.size()) {
        out.append(text, from, at - from);
        out.append(with);
    }
    out.append(text, from, std::string::npos);
    text.swap(out);
}

// Every place of every "</...>" in the text, by its whole tag, so that the search for an end tag between
// two places is a look-up and a text without end tags costs no more than one with them.
class EndTagIndex {
public:
    explicit EndTagIndex(const std::string& text) {
        for (size_t at = text.find("</"); at != std::string::npos; at = text.find("</", at + 1)) {
            const size_t close = text.find('>', at + 2);
            // Without a ">" after this place there is none after any later place either, so the
            // scan can end.
            if (close == std::string::npos)
                break;
            // The scan runs forward, so each list of places is ascending, which the binary search
            // in find needs.
            m_places[std::string_view(text).substr(at, close + 1 - at)].push_back(at);
        }
    }
    // The first place of the tag at or after from whose tag ends by limit; npos when there is none.
    size_t find(std::string_view tag, size_t from, size_t limit) const {
        const auto found = m_places.find(tag);
        if (found == m_places.end())
            return std::string::npos;
        const auto at = std::lower_bound(found->second.begin(), found->second.end(), from);
        return at != found->second.end() && *at + tag.size() <= limit ? *at : std::string::npos;
    }

private:
    std::unordered_map<std::string_view, std::vector<size_t>> m_places;
};

} // namespace

// ---- Class operations ----

QString OfxConvert::convertOFXToXML(const QString& text) {
    // A text without an OFXHEADER value has version 0 and so takes the 1.x path too.
    OfxConvert converter;
    converter.setText(text);
    if (!isXMLOFX(text))
        converter.convertOFXToXML();
    converter.workAroundQuillmapProblems();
    return converter.text();
}

long long OfxConvert::OFXVersion(const QString& text) {
    UErrorCode status = U_ZERO_ERROR;
    // This constructor refers to the QString's own buffer instead of copying it, so text must stay
    // alive and unchanged while input and matcher are in use.
    const icu::UnicodeString input(false, reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
    // \D+ skips whatever stands between the keyword and the number, so "OFXHEADER:100" gives 100
    // and OFXHEADER="200" gives 200.
    icu::RegexMatcher matcher(icu::UnicodeString(u"OFXHEADER\\D+(\\d+)"), input, 0, status);
    if (U_FAILURE(status) || !matcher.find(status) || U_FAILURE(status))
        return 0;
    const int32_t start = matcher.start(1, status);
    const int32_t end = matcher.end(1, status);
    if (U_FAILURE(status))
        return 0;
    // Read as an integer that stops growing at its largest value.
    long long value = 0;
    for (int32_t i = start; i < end; ++i) {
        // \d in ICU also matches decimal digits of other scripts, so the value is asked of ICU
        // rather than worked out from '0'. A digit stored as a surrogate pair gives -1 here and
        // ends the number.
        const int digit = u_charDigitValue(input.charAt(i));
        if (digit < 0)
            break;
        // The test comes before the multiplication because signed overflow is undefined. With
        // 922337203685477580 read so far, a 7 still fits and gives LLONG_MAX exactly, while an 8
        // takes the other branch; once there, the value stays.
        value = value > (LLONG_MAX - digit) / 10 ? LLONG_MAX : value * 10 + digit;
    }
    return value;
}

bool OfxConvert::isXMLOFX(const QString& text) {
    return OFXVersion(text) > 199;
}

QString OfxConvert::restoreStandardXMLEntities(const QString& text) {
    if (text.isNull())
        return text;
    QString out = text;
    for (const Entity& e : kEntities)
        out.replace(QLatin1String(e.placeholder), QLatin1String(e.restored));
    return out;
}

bool OfxConvert::matchesICURegex(const QString& text, const QString& pattern) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString input(false, reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
    const icu::UnicodeString regex(false, reinterpret_cast<const UChar*>(pattern.utf16()),
                                   int32_t(pattern.size()));
    icu::RegexMatcher matcher(regex, input, 0, status);
    // matches is not called when the pattern failed to compile; the check below catches a failure
    // of either step.
    const bool matches = U_SUCCESS(status) && matcher.matches(status);
    if (U_FAILURE(status)) {
        DebugPrint(
            QStringLiteral("NSString+RegexMatch:matchesICURegex: Caught %1: %2\n")
                .arg(QStringLiteral("NSInvalidArgumentException"), QString::fromLatin1(u_errorName(status))));
        return false;
    }
    return matches;
}

std::string OfxConvert::safeConvert(const QString& text) {
    std::string out;
    out.reserve(size_t(text.size()));
    // Text that is ASCII already, the common case for OFX, skips the transliterator.
    bool plain = true;
    for (const QChar c : text)
        if (c.unicode() > 0x7F) {
            plain = false;
            break;
        }
    if (plain) {
        for (const QChar c : text)
            out.push_back(char(c.unicode()));
    } else {
        // Transliteration works in place, so this string is a copy and not a reference to the
        // QString's buffer.
        icu::UnicodeString u(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
        UErrorCode status = U_ZERO_ERROR;
        // Created once per thread, on the first text that needs it; status matters only in that
        // call. If creation fails the pointer stays null, and every character above 0x7F comes out
        // as "?".
        thread_local std::unique_ptr<icu::Transliterator> toAscii(
            icu::Transliterator::createInstance("Latin-ASCII", UTRANS_FORWARD, status));
        if (toAscii)
            toAscii->transliterate(u);
        // Steps by code point, so a character stored as a surrogate pair gives one "?" and not
        // two. "Café" comes out as "Cafe".
        for (int32_t i = 0; i < u.length(); i = u.moveIndex32(i, 1)) {
            const UChar32 c = u.char32At(i);
            out.push_back(c >= 0 && c < 0x80 ? char(c) : '?');
        }
    }
    // The bytes were a C string: nothing after a NUL survives.
    if (const size_t nul = out.find('\0'); nul != std::string::npos)
        out.resize(nul);
    return out;
}

// ---- The text being rewritten ----

void OfxConvert::setText(const QString& text) {
    // Loading a text also takes the object back to the QString form, so it can be used again after
    // a conversion.
    m_text = text;
    m_text.reserve(text.size() * 2);
    m_ascii.clear();
    m_isAscii = false;
}

QString OfxConvert::text() const {
    // The bytes are 7-bit ASCII, which every decoding reads alike; a whole document is not worth interning.
    return m_isAscii ? QString::fromLatin1(m_ascii.data(), qsizetype(m_ascii.size())) : m_text;
}

// The one-way switch from QString to bytes. m_text is emptied here, so code that reads or changes
// the text must look at m_isAscii first or go through this method. The reference is to the member
// itself, and changes made through it are the conversion's result.
std::string& OfxConvert::ascii() {
    if (!m_isAscii) {
        m_ascii = safeConvert(m_text);
        m_text.clear();
        m_isAscii = true;
    }
    return m_ascii;
}

bool OfxConvert::contains(const char* what) const {
    return m_isAscii ? m_ascii.find(what) != std::string::npos : m_text.contains(QLatin1String(what));
}

void OfxConvert::replacePlain(const char* what, const char* with) {
    if (m_isAscii)
        replaceAll(m_ascii, what, with);
    else
        m_text.replace(QLatin1String(what), QLatin1String(with));
}

// Switches the text to bytes even when the pattern matches nothing. In with, "$1" stands for the
// first group.
void OfxConvert::replacePattern(const char* pattern, const char* with) {
    std::string& text = ascii();
    text = boost::regex_replace(text, compiled(pattern), std::string(with));
}

// ---- The OFX 1.x path ----

void OfxConvert::convertOFXToXML() {
    // Line breaks must go before the end tags are inserted: the data of an open element runs up to
    // the next "<", and only spaces are trimmed from it there, so a break would end up inside the
    // element.
    stripWhiteSpace();
    stripOldOfxHeader();
    stripAnythingAfterClosingOfx();
    insertEndTagsAndNewHeader();
}

void OfxConvert::stripWhiteSpace() {
    replacePlain("\r", "");
    replacePlain("\n", "");
    replacePlain("\t", "");
}

void OfxConvert::stripOldOfxHeader() {
    if (contains("<OFX>"))
        replacePattern(".*(<OFX>.*)", "$1");
}

void OfxConvert::stripAnythingAfterClosingOfx() {
    if (!contains("</OFX>"))
        return;
    replacePlain("\r", "");
    // Greedy again: the text is kept up to and including the last "</OFX>".
    replacePattern("(.*</OFX>).*", "$1");
}

// Copies the text to out and closes each start tag that has no end tag of its own. "<A><B>5
// <C>6</A>" becomes "<A><B>5</B><C>6</C></A>" after the header: "</A>" is found, so A stays as it
// is, while B and C get their trimmed data and an end tag.
void OfxConvert::insertEndTagsAndNewHeader() {
    // A copy, because the index and the match iterators point into it until the end, when m_ascii
    // is replaced.
    const std::string text = ascii();
    const EndTagIndex endTags(text);
    std::string out = kXMLHeader;
    out.reserve(text.size() * 2);
    size_t position = 0;
    size_t skip = 0;
    // An end tag counts only if it ends by this place, which is where the last end tag found
    // begins. In "<A><B>5</A><B>6</B>" the first B is searched only up to "</A>" at 7, so it does
    // not take the "</B>" at 15 and is closed here; the second starts past 7, which resets the
    // limit to the whole text.
    size_t limit = text.size();
    size_t previousEnd = 0;
    // A start tag ends at a ">", so no match starts after the last one; searching only up to it keeps a
    // text full of "<" without ">" from costing a scan to its end for each of them.
    const size_t lastClose = text.rfind('>');
    const auto searchEnd = lastClose == std::string::npos ? text.begin() : text.begin() + long(lastClose + 1);
    const boost::regex& startTag = compiled("<([^/].*?)>");
    const boost::regex& run = compiled("[^<]*");
    for (boost::sregex_iterator it(text.begin(), searchEnd, startTag), end; it != end; ++it) {
        const boost::smatch& match = *it;
        const size_t matchEnd = size_t(match.position(size_t(0)) + match.length(0));
        // The data of an element closed here was already written trimmed, and skip jumps over its
        // raw form. It cannot jump past the next match, because the data stops before a "<".
        const size_t from = previousEnd + skip;
        out.append(text, from, matchEnd - from);
        previousEnd = matchEnd;
        position = matchEnd;
        const std::string endTag = "</" + match.str(1) + ">";
        if (position >= limit)
            limit = text.size();
        if (const size_t found = endTags.find(endTag, position, limit); found != std::string::npos) {
            skip = 0;
            limit = found;
            continue;
        }
        boost::smatch data;
        // The expression also matches nothing at all, so its first match always begins at position
        // itself and is empty when another tag follows directly.
        boost::regex_search(text.begin() + long(position), text.end(), data, run);
        const std::string untrimmed = data.str(0);
        std::string trimmed = boost::regex_replace(untrimmed, compiled("^[ ]+"), std::string());
        trimmed = boost::regex_replace(trimmed, compiled("[ ]+$"), std::string());
        out += trimmed;
        out += endTag;
        skip = untrimmed.size();
        position += untrimmed.size();
    }
    // Copies what follows the last start tag, or the whole text when there was no match.
    out.append(text, std::min(position, text.size()), std::string::npos);
    m_ascii.swap(out);
}

// ---- Both paths ----

void OfxConvert::workAroundQuillmapProblems() {
    // Needed although the 1.x path has removed line breaks already: XML input has not been through
    // that path, and the new header brought in its own \r.
    removeCRAndLFs();
    // Blanks go before plus signs, because a "+" is only recognised directly after a ">": "> +5"
    // becomes ">+5" and then ">5".
    trimFieldEdgesOfBlanks();
    trimLeadingPlusSigns();
    // The entities must be replaced before the bare ampersands; the other way round, the "&" of
    // "&lt;" in a name would itself be taken for a bare one.
    replaceStandardXMLEntities();
    fixUnaccompaniedAmpersandsInSelectEntities();
}

void OfxConvert::removeCRAndLFs() {
    replacePattern("[\\r\\n]", "");
}

void OfxConvert::trimFieldEdgesOfBlanks() {
    replacePattern("[>][ ]+", ">");
    replacePattern("[ ]+[<][/]", "</");
}

void OfxConvert::trimLeadingPlusSigns() {
    replacePattern("[>][+]+", ">");
}

void OfxConvert::replaceStandardXMLEntities() {
    // Replaces plain text rather than patterns, in the whole document and not only in chosen
    // elements.
    for (const Entity& e : kEntities)
        replacePlain(e.entity, e.placeholder);
}

void OfxConvert::fixUnaccompaniedAmpersandsInSelectEntities() {
    for (const char* pattern :
         {"<NAME>(.*?)</NAME>", "<MEMO>(.*?)</MEMO>", "<ORG>(.*?)</ORG>", "<SECNAME>(.*?)</SECNAME>",
          "<NRVN.FINAME>(.*?)</NRVN.FINAME>", "<EMPLOYERNAME>(.*?)</EMPLOYERNAME>"})
        fixUnaccompaniedAmpersandsInEntity(pattern);
}

// Replaces each "&" left in elements of this pattern with the placeholder of "&amp;", so
// "<NAME>AT&T</NAME>" becomes "<NAME>ATzXzAmPzXzT</NAME>". Elements outside the list of patterns
// keep theirs.
void OfxConvert::fixUnaccompaniedAmpersandsInEntity(const char* pattern) {
    std::string& text = ascii();
    if (text.find('&') == std::string::npos)
        return;
    // The iterator walks this copy, because text changes length and storage during the loop.
    const std::string snapshot = text;
    // An element found again needs nothing more: its first replacement left no occurrence of it.
    std::unordered_set<std::string> done;
    for (boost::sregex_iterator it(snapshot.begin(), snapshot.end(), compiled(pattern)), end; it != end;
         ++it) {
        const std::string matched = it->str(0);
        if (matched.find('&') == std::string::npos || !done.insert(matched).second)
            continue;
        std::string fixed = matched;
        replaceAll(fixed, "&", "zXzAmPzXz");
        replaceAll(text, matched, fixed);
    }
}
