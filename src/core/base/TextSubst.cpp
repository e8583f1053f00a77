/*
 * Builds texts that carry inserted values: product names and versions, web addresses, currency
 * words and short marks. ParamStringV fills the product lines from C strings, while web addresses
 * have a filler of their own that encodes what it inserts. DoResourceBasedURL chains the address
 * steps: localised pattern, filled address, then OpenURL, which hands it to the installed opener
 * or the desktop. That opener is the only changeable state kept here.
 */
#include "core/base/TextSubst.h"

#include <cstring>

#include <QDesktopServices>

#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"

// Works on UTF-8 bytes: "%" and the digits are ASCII, so they never turn up inside a multi-byte
// character. The arguments must be UTF-8 too, since the whole result is decoded at the end.
QString ParamStringV(const QString& text, std::span<const char* const> args) {
    if (text.isEmpty())
        return QString();
    const QByteArray in = text.toUtf8();
    auto argument = [&](int n) -> const char* {
        return n >= 1 && size_t(n) <= args.size() ? args[size_t(n - 1)] : nullptr;
    };
    // Room for the text and every argument a placeholder names.
    qsizetype room = in.size() + 20;
    // This pass only sizes the buffer. In "%%1" it counts argument 1 although the loop below
    // writes a literal "%1", which merely reserves more than is needed.
    for (qsizetype i = 0; i + 1 < in.size(); ++i) {
        if (in[i] == '%' && in[i + 1] >= '1' && in[i + 1] <= '9') {
            if (const char* a = argument(in[i + 1] - '0'))
                room += qsizetype(std::strlen(a));
            ++i;
        }
    }
    QByteArray out;
    out.reserve(room);
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c != '%') {
            out += c;
            continue;
        }
        if (i + 1 >= in.size())
            break; // a final "%" is dropped
        // Stepping past the character here keeps the second "%" of "%%" from starting a
        // placeholder; "%12" becomes argument 1 followed by "2".
        const char next = in[++i];
        if (next >= '0' && next <= '9') {
            if (const char* a = argument(next - '0'))
                out += a;
        } else {
            out += next;
        }
    }
    return QString::fromUtf8(out);
}

QString ComposeProductNameString(const QString& text) {
    // Position is the placeholder number, so an argument added or removed in the middle would
    // renumber the later ones, and GetApplicationVersionString counts on the ninth.
    return ParamString(text, kProductName, kProductYear, kProductMajorVersion, kProductMinorVersion,
                       kProductReleaseNumber, kProductBuild, "", kProductDescription,
                       kProductVersionAndRelease);
}

QString Util::GetApplicationVersionString() {
    return ComposeProductNameString(QStringLiteral("V%9"));
}

QString versionStr() {
    return QStringLiteral("Version %1").arg(QLatin1String(kProductVersion));
}

QString releaseStr() {
    return QStringLiteral("Release %1").arg(QLatin1String(kProductRelease));
}

QString versionAndReleaseStr() {
    return QStringLiteral("V%1 %2").arg(QLatin1String(kProductVersion), QLatin1String(kProductRelease));
}

const char* GetProductMarketingName() {
    return kProductMarketingName;
}

namespace {

// The localised text of a key, or our own wording when the string table has none.
QString localizedOr(const char* key, const char* fallback) {
    const QString k = QLatin1String(key);
    const QString text = AppServices::localizedString(k);
    // A lookup that hands back the key itself counts as missing, just like an empty one.
    return text.isEmpty() || text == k ? QLatin1String(fallback) : text;
}

} // namespace

QString UtilGetProdName(bool withPlatform, bool withVersion) {
    QString name = QLatin1String(kProductName) + u' ' + QLatin1String(kProductYear);
    if (withVersion)
        name += u' ' + QLatin1String(kProductVersion);
    const QString platform = QLatin1String(kProductPlatform);
    // The combined case comes first, as either single test below would also accept it.
    if (withPlatform && withVersion)
        return localizedOr("VERSIONANDPLATFORM", "%1 for %2, %3").arg(name, platform, versionStr());
    if (withVersion)
        return localizedOr("VERSION", "%1, %2").arg(name, versionStr());
    if (withPlatform)
        return localizedOr("PLATFORM", "%1 for %2").arg(name, platform);
    return name;
}

namespace {

std::function<bool(const QUrl&)>& urlOpener() {
    static std::function<bool(const QUrl&)> opener;
    return opener;
}

} // namespace

void SetURLOpener(std::function<bool(const QUrl&)> opener) {
    urlOpener() = std::move(opener);
}

bool OpenURL(const QUrl& url) {
    if (!url.isValid() || url.scheme().isEmpty())
        return false;
    return urlOpener() ? urlOpener()(url) : QDesktopServices::openUrl(url);
}

QString FillURLPattern(const QString& pattern, const QString& text1, const QString& text2,
                       const QString& text3) {
    const QString* texts[] = {&text1, &text2, &text3};
    // One pass, so that an inserted text is never searched for placeholders again. Parameters are data
    // inside the address: encoded, they cannot add parts of their own. A "%" that starts no escape (a
    // placeholder without a text) is written as an escape itself, so the address is read as it stands.
    auto isHex = [&](qsizetype at) {
        // Past the end counts as no digit, so a "%" that closes the pattern is escaped: "50%"
        // becomes "50%25".
        if (at >= pattern.size())
            return false;
        const char16_t u = pattern[at].unicode();
        return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
    };
    QString address;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        // Null and empty differ: an empty text replaces its placeholder with nothing, a null one
        // falls to the tests below. With "a&b" as text1, "q=%1" becomes "q=a%26b"; with a null
        // text1 it becomes "q=%251".
        if (c == u'%' && i + 1 < pattern.size() && pattern[i + 1] >= u'1' && pattern[i + 1] <= u'3' &&
            !texts[pattern[i + 1].unicode() - '1']->isNull()) {
            address += QString::fromLatin1(QUrl::toPercentEncoding(*texts[pattern[i + 1].unicode() - '1']));
            ++i;
        } else if (c == u'%' && !(isHex(i + 1) && isHex(i + 2))) {
            address += QStringLiteral("%25");
        } else {
            address += c;
        }
    }
    return address;
}

bool DoResourceBasedURL(const QString& key, const QString& text1, const QString& text2,
                        const QString& text3) {
    const bool opened = OpenURL(QUrl(FillURLPattern(AppServices::localizedString(key), text1, text2, text3)));
    if (!opened)
        TFWarnMsg(683);
    return opened;
}

namespace {

constexpr int16_t kCurrencyWords = 10300;
constexpr const char* kPound = "\xC2\xA3";

void currencyWord(int number, char* buffer, size_t size) {
    if (!buffer || size == 0)
        return;
    // Emptied before the number is looked at, so 0, the number for an unknown symbol, leaves an
    // empty text.
    buffer[0] = 0;
    if (number)
        GetIndStringC(buffer, int32_t(size), kCurrencyWords, uint16_t(number));
}

} // namespace

// Picks an index into the word list. For "$" only firstFlag counts; for the pound sign a
// secondFlag of 0 gives 5 whatever firstFlag is, and otherwise firstFlag chooses between 2 and 1.
void GetCurrencyString(const char* symbol, bool firstFlag, int16_t secondFlag, char* buffer, size_t size) {
    int number = 0;
    if (symbol && std::strcmp(symbol, "$") == 0)
        number = firstFlag ? 8 : 7;
    else if (symbol && std::strcmp(symbol, kPound) == 0)
        number = secondFlag == 0 ? 5 : firstFlag ? 2 : 1;
    currencyWord(number, buffer, size);
}

void GetSubCurrencyString(const char* symbol, bool firstFlag, int16_t secondFlag, char* buffer, size_t size) {
    int number = 0;
    if (symbol && std::strcmp(symbol, "$") == 0)
        number = firstFlag ? 10 : 9;
    else if (symbol && std::strcmp(symbol, kPound) == 0)
        number = secondFlag == 0 ? 6 : firstFlag ? 3 : 4;
    currencyWord(number, buffer, size);
}

void FormatClearedString(char* buffer, int state) {
    static constexpr char kClearStates[] = " *X ";
    buffer[0] = state >= 0 && state < 4 ? kClearStates[state] : ' ';
    buffer[1] = 0;
}

QString FillAtPlaceholders(QString text, std::initializer_list<QString> values) {
    // Each value uses up one marker: "%@ of %@" with "2" and "5" gives "2 of 5". With too few
    // values the later markers stay in the text.
    for (const QString& value : values) {
        const qsizetype at = text.indexOf(QLatin1String("%@"));
        if (at >= 0)
            text.replace(at, 2, value);
    }
    return text;
}
