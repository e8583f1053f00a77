#pragma once

// A printer's stored settings: the 832-byte record kept as print data of kind 1 beside its page format
// (kind 5). Records are read field by field at their offsets in the byte order stored with them and
// written little-endian; the bytes are untrusted, so reading checks size, byte order, version and document.

#include "printing/engine/PageFormat.h"
#include "printing/engine/PrintRecords.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

inline constexpr int kPrInfoRev2Size = 58;
inline constexpr int kPrInfoTypeSize = 215;
inline constexpr int kDiskInfoSize = 832;
inline constexpr int16_t kDiskInfoVersion = 21;

// The current settings, exchanged with the settings windows; the last 58 bytes of the stored record.
struct PR_INFO_TYPE_REV2 {
    std::optional<PageFormat> pageFormat; // in memory only; never stored
    uint8_t bits = 0;                     // bit 4 fitToPage, 5 isLandscape, 6 draftMode, 7 isPageFed
    uint16_t CW9Padding = 0;
    uint16_t dataFont = 0xFFFF;
    uint16_t addressFont = 0xFFFF;
    uint8_t anotherPadByte1 = 0;
    uint8_t doc = 0;
    uint8_t anotherPadByte2 = 0;
    uint16_t subDoc = 0;
    uint16_t subSubDoc = 0;
    RGBColor dataColor;
    RGBColor addressColor;
    uint8_t kind = 0;
    uint8_t anotherPadByte3 = 0;
    uint16_t num = 0;
    uint16_t titleFont = 0xFFFF;
    uint16_t labelFont = 0xFFFF;
    uint16_t footerFont = 0xFFFF;
    RGBColor titleColor;
    RGBColor labelColor;
    RGBColor footerColor;

    static constexpr uint8_t kFitToPage = 0x10, kIsLandscape = 0x20, kDraftMode = 0x40, kIsPageFed = 0x80;
    bool fitToPage() const { return bits & kFitToPage; }
    bool isLandscape() const { return bits & kIsLandscape; }
    void setBit(uint8_t bit, bool on) { bits = on ? uint8_t(bits | bit) : uint8_t(bits & ~bit); }
};

// The settings of the versions up to 16.
struct PR_INFO_TYPE {
    uint8_t devInfo[120] = {};
    char PrtDevName[65] = {};
    uint8_t bits = 0; // bit 2 fitToPage, 3 useColor, 4 isLandscape, 5 draftMode, 6 isPostscript, 7 isLaser
    uint16_t defFont = 0;
    uint16_t altFont = 0;
    uint8_t feedType = 0;
    uint8_t doc = 0;
    uint16_t subDoc = 0;
    uint16_t subSubDoc = 0;
    RGBColor defColor;
    RGBColor altColor;
    uint8_t kind = 0;
    uint16_t num = 0;
    uint32_t CW9Padding = 0;

    static constexpr uint8_t kFitToPage = 0x04, kIsLandscape = 0x10, kDraftMode = 0x20;
};

struct ARTWORK {
    char name[256] = {};
    QString text() const;
    void setText(const QString& text);
};

struct PR_DISK_INFO_TYPE {
    int16_t vernum = 0;
    uint16_t BC4Padding = 0;
    PR_INFO_TYPE BaseInfo;
    uint8_t anotherPadByte = 0;
    uint8_t partial_mode = 0;
    uint8_t ToNudge = 0;
    int16_t hNudge1 = 0, vNudge1 = 0;
    int16_t hNudge2 = 0, vNudge2 = 0;
    int16_t hNudge3 = 0, vNudge3 = 0;
    int32_t lm = 0, rm = 0, tm = 0, bm = 0;
    int16_t hNudge = 0, vNudge = 0;
    ARTWORK arts[2];
    uint8_t PrintCoName = 0;
    uint8_t PrintLogo = 0;
    uint16_t devInfoCode = 0;
    int16_t devInfoSize = 0;
    uint16_t firstSpecial = 0;
    PR_INFO_TYPE_REV2 printerInfo;
};

// The stored form: exactly kDiskInfoSize bytes, little-endian.
QByteArray SerializeDiskInfo(const PR_DISK_INFO_TYPE& record);

enum class SetupRefusal {
    None,
    WrongSize,
    UnknownByteOrder,
    UnknownVersion,
    InvalidDocument, // the caller warns and deletes the stored record
};

struct StoredSetupRead {
    std::optional<PR_DISK_INFO_TYPE> record;
    SetupRefusal refusal = SetupRefusal::None;
    // Versions 20 and 21: the page format stored beside the record should be restored.
    bool wantsPageFormat = false;
};

// Reads a stored record (bytes and their byte-order tag: 0 and 1 little-endian, 2 big-endian) and converts
// older versions; refuses any other size, byte order or version, and a current record whose document is not
// 1 to 34.
StoredSetupRead ReadStoredSetup(const QByteArray& bytes, int32_t byteOrder);

// The warning shown when a stored record's document is invalid.
QString InvalidSetupWarning();

// Reads the stored record of a printer number through the print manager's store, as the print manager's
// fetch does: a record with an invalid document is warned about and deleted; a current record's stored page
// format sets up the manager's print settings when it has none yet. False when refused.
bool FetchStoredSetup(uint16_t code, PR_DISK_INFO_TYPE* out);
