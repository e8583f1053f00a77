#pragma once

// One-time messages: alerts that the user can silence for good with the alert's check box. The texts,
// kind and buttons of message n come from the 'OTMG' resource n; whether it is silenced is bit n & 0xFF of
// the preference object's one-time message map (read through CorePrefs), stored with preference group 1.

#include "core/base/AlertService.h"
#include "core/base/BitSet.h"
#include "core/base/CarbonResourceMgr.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

inline constexpr CarbonResourceMgr::ResType kOTMG = CarbonResourceMgr::fourCC("OTMG");
// Bits of the map, and bytes of its field in preference group 1.
inline constexpr int32_t kOneTimeMapBits = 798;
inline constexpr std::size_t kOneTimeMsgsBytes = 100;

// One message, made for one call.
struct OtMsg {
    int16_t number = 0;
    QString title;       // null: none
    QString message;     // the message pieces joined; null: none
    QString explanation; // the explanation pieces joined; null: none
    int16_t bitNumber = 0;
    TFBitMap* map = nullptr;
    bool checkBoxOn = false;
    int16_t kindCode = 0;  // 0 none, 1 caution, 2 note
    int16_t buttonSet = 3; // 4 adds a Cancel button
    QString parameter;     // put in place of "%1"; null: none
    QString cancelTitle;   // null: no Cancel button of the caller's
    QString okTitle;       // null: the first button keeps its title
    bool cancelIsDefault = false;
};

// Answers of OneTimeMessage.
inline constexpr int16_t kOneTimeOther = 0;
inline constexpr int16_t kOneTimeFirst = 1;
inline constexpr int16_t kOneTimeNotShown = 3;

// Shows message `number` unless it is silenced. 1 when it is silenced already or the first button was
// pressed; 0 for another button; 3 when nothing could be shown (no map, no resource, unreadable resource).
// Ticking the check box silences the message only together with the first button.
int16_t OneTimeMessage(int16_t number, TFWindowRef window = nullptr, const char* parameter = nullptr,
                       const char* cancelTitle = nullptr, const char* okTitle = nullptr,
                       bool cancelIsDefault = false);
// Whether the message's bit is set; false without a map.
bool OneTimeMessageAsked(int16_t number);
// Whether any message is silenced.
bool AnyOneTimeSet();
// Brings every message back.
void OneTimeMessageSetState();

// The map from or into the `oneTimeMsgs` bytes of preference group 1.
void OneTimeLoadMapFromBytes(std::span<const uint8_t> oneTimeMsgs, TFBitMap& map);
void OneTimeSaveMapToBytes(std::span<uint8_t> oneTimeMsgs, const TFBitMap& map);
// The same on a preference object (any type with hOneTimeMsgMap and setHOneTimeMsgMap, so that the core
// needs no preference header). Loading makes the map when the object has none.
template <class PrefGroup1, class PrefsObject>
void OneTimeLoadMapFromPrefs(const PrefGroup1& record, PrefsObject* prefs) {
    if (!prefs)
        return;
    if (!prefs->hOneTimeMsgMap())
        prefs->setHOneTimeMsgMap(std::make_shared<TFBitMap>(kOneTimeMapBits));
    OneTimeLoadMapFromBytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(record.oneTimeMsgs),
                                                     sizeof record.oneTimeMsgs),
                            *prefs->hOneTimeMsgMap());
}
template <class PrefGroup1, class PrefsObject>
void OneTimeSaveMapToPrefs(PrefGroup1& record, const PrefsObject* prefs) {
    if (prefs && prefs->hOneTimeMsgMap())
        OneTimeSaveMapToBytes(
            std::span<uint8_t>(reinterpret_cast<uint8_t*>(record.oneTimeMsgs), sizeof record.oneTimeMsgs),
            *prefs->hOneTimeMsgMap());
}

// Fills a fresh record from an 'OTMG' resource. False for a record that has a title or a message already,
// and for a resource that ends before its end item or holds a text without its NUL.
bool BuildOTMsgFromResource(CarbonResourceMgr::Resource resource, OtMsg& record);
