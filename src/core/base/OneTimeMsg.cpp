/*
 * Shows alerts built from a coded item list in a resource and remembers in a bit map which of them
 * are silenced. OneTimeMessage tests the map first, lets BuildOTMsgFromResource parse the resource
 * into an OtMsg, carries that record over to a TFStandardAlert and sets the bit once the answer is
 * known. The map is fetched through CorePrefs on each use and may be missing, so its users test
 * the pointer. In the record a null QString means "not given", which differs from an empty text.
 */
#include "core/base/OneTimeMsg.h"

#include "core/base/BitSet.h"
#include "core/base/CorePrefs.h"
#include "core/base/Messages.h"
#include "core/base/TextSubst.h"

#include <cstring>

namespace {

enum ItemCode : uint16_t {
    kEnd = 0,
    kMessagePiece = 1,
    kTitle = 2,
    kButtons3 = 3,
    kButtons4 = 4,
    kButtons5 = 5,
    kKind = 9,
    kExplanationPiece = 10,
};

TFBitMap* oneTimeMap() {
    return CorePrefs().oneTimeMsgMap();
}

// The result lies between 0 and 255 for negative numbers too. Messages 256 apart share a bit: 300
// & 0xFF is 44, the bit of message 44.
int16_t bitOf(int16_t number) {
    return int16_t(number & 0xFF);
}

QString fromCString(const char* s) {
    return s ? QString::fromUtf8(s) : QString();
}

// The NUL-terminated text at the cursor, passing it and its NUL; false when the resource ends first.
bool readText(CarbonResourceMgr::Resource& cursor, QString* text) {
    // The NUL is looked for within the remaining bytes before the text is read, so an unterminated
    // text cannot lead the read past the end of the resource.
    const uint32_t left = cursor.Remaining();
    if (left == 0 || !std::memchr(cursor.GetCurrent(), 0, left))
        return false;
    if (text)
        *text = cursor.GetNSString();
    cursor.SkipString();
    return true;
}

// A first piece, even an empty one, makes the text non-null, so that isNull() keeps meaning that
// no piece was there.
void append(QString& text, const QString& piece) {
    if (text.isNull())
        text = QString(QLatin1String(""));
    text += piece;
}

} // namespace

// Walks items made of a 16-bit code and, for some codes, a payload. On false the record may
// already hold the items read before the failure, so the caller must drop it.
bool BuildOTMsgFromResource(CarbonResourceMgr::Resource resource, OtMsg& record) {
    if (!resource.Exists() || !record.title.isNull() || !record.message.isNull())
        return false;
    resource.SetCurrentOffset(0);
    for (;;) {
        if (resource.Remaining() < 2)
            return false; // no end item
        const uint16_t code = static_cast<unsigned short>(resource);
        resource += 2;
        switch (code) {
        case kEnd:
            return true;
        case kMessagePiece:
        case kExplanationPiece: {
            QString piece;
            if (!readText(resource, &piece))
                return false;
            append(code == kMessagePiece ? record.message : record.explanation, piece);
            break;
        }
        case kTitle: {
            QString title;
            if (!readText(resource, &title))
                return false;
            if (record.title.isNull())
                record.title = title; // only the first title counts
            break;
        }
        case kButtons3:
        case kButtons4:
        case kButtons5:
            record.buttonSet = int16_t(code);
            break;
        case kKind: {
            if (resource.Remaining() < 2)
                return false;
            const int16_t kind = static_cast<short>(resource);
            resource += 2;
            // Other values count as a note: a stored 7 becomes 2. kindCode therefore stays 0 only
            // when the resource has no kind item.
            record.kindCode = kind == 1 || kind == 2 ? kind : 2;
            break;
        }
        default:
            break; // codes 6 to 8 and above 10 carry nothing
        }
        // Codes start at even offsets. A four-letter text with its NUL takes 5 bytes, so after a
        // code at offset 0 the cursor stands at 7 and has to move on to 8.
        resource.EvenAddr();
    }
}

int16_t OneTimeMessage(int16_t number, TFWindowRef window, const char* parameter, const char* cancelTitle,
                       const char* okTitle, bool cancelIsDefault) {
    OtMsg record;
    record.number = number;
    record.bitNumber = bitOf(number);
    record.map = oneTimeMap();
    record.parameter = fromCString(parameter);
    record.cancelTitle = fromCString(cancelTitle);
    record.okTitle = fromCString(okTitle);
    record.cancelIsDefault = cancelIsDefault;

    if (!record.map)
        return kOneTimeNotShown;
    // Tested before the resource is looked up, so a silenced message answers like a press of the
    // first button even if its resource is absent.
    if (record.map->GetBit(record.bitNumber))
        return kOneTimeFirst;
    const CarbonResourceMgr::Resource resource(kOTMG, number);
    if (!resource.Exists() || !BuildOTMsgFromResource(resource, record))
        return kOneTimeNotShown;

    // Kind 3 is neither a note nor a caution: it shows in the informational style.
    const int16_t kind = record.kindCode == 1   ? int16_t(TFStandardAlert::kCaution)
                         : record.kindCode == 2 ? int16_t(TFStandardAlert::kNote)
                                                : int16_t(3);
    // Null texts are skipped to keep them null for the isNull() tests below. The button titles get
    // no substitution.
    if (!record.parameter.isNull()) {
        const QByteArray param = record.parameter.toUtf8();
        for (QString* text : {&record.message, &record.explanation, &record.title})
            if (!text->isNull())
                *text = ParamString(*text, param.constData());
    }

    TFStandardAlert alert(kind, record.message);
    if (!record.title.isNull())
        alert.SetDialogTitle(record.title);
    if (!record.explanation.isNull())
        alert.SetExplanationString(record.explanation);
    if (record.buttonSet == kButtons4)
        alert.SetCancelButtonString(QString());
    // Comes after the button set, so the caller's title is the one set last. cancelIsDefault has
    // an effect only together with a cancelTitle.
    if (!record.cancelTitle.isNull()) {
        alert.SetCancelButtonString(record.cancelTitle);
        if (record.cancelIsDefault)
            alert.SetDefaultButton(2);
    }
    if (!record.okTitle.isNull())
        alert.SetOKButtonString(record.okTitle);
    alert.SetSuppressionCheckBox(true);
    alert.SetHasHelp(true, number);
    alert.SetSheetParent(window);

    const int16_t answer = alert.DoDialog() == 1 ? kOneTimeFirst : kOneTimeOther;
    record.checkBoxOn = alert.IsCheckboxOn();
    // A silenced message later answers kOneTimeFirst, so the bit is stored only when that was the
    // user's answer.
    if (record.checkBoxOn && answer == kOneTimeFirst)
        record.map->SetBit(record.bitNumber);
    return answer;
}

bool OneTimeMessageAsked(int16_t number) {
    const TFBitMap* map = oneTimeMap();
    return map && map->GetBit(bitOf(number));
}

// Counts the whole map, not just the 256 bits that bitOf can reach.
bool AnyOneTimeSet() {
    const TFBitMap* map = oneTimeMap();
    return map && map->CountBits() > 0;
}

void OneTimeMessageSetState() {
    if (TFBitMap* map = oneTimeMap())
        map->Clear();
}

// The 100-byte field has room for 800 bits, two more than the map's 798.
void OneTimeLoadMapFromBytes(std::span<const uint8_t> oneTimeMsgs, TFBitMap& map) {
    map.FromCharArray(oneTimeMsgs.data(), oneTimeMsgs.size());
}

void OneTimeSaveMapToBytes(std::span<uint8_t> oneTimeMsgs, const TFBitMap& map) {
    map.ToCharArray(oneTimeMsgs.data(), oneTimeMsgs.size());
}
