/*
 * Builds the button definition from a property list, keeps the memorized buttons as a list of
 * dictionaries, and loads and saves one user's settings as an archived dictionary in a BLOB. The
 * older toolbar's big-endian bytes are turned into a dictionary of another shape, marked by a
 * temporary key, which loadToolbarConfiguration recognises and reads into separate fields. The
 * conversion needs a filled definition, since old icon numbers are looked up there, and numbers
 * its custom buttons through the same controller that holds the memorized ones. The string keys
 * are shared by the writing and reading sides, so both depend on their exact spelling.
 */
#include "app/base/ToolbarSettings.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/DebugLog.h"
#include "core/base/UserDefaults.h"
#include "platform/PropertyList.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"

#include <QFile>

#include <algorithm>

namespace {

// Keys of one memorized button's dictionary. These dictionaries are saved as they are, so a
// changed spelling would make the buttons already stored unreadable.
const QString kButtonName = QStringLiteral("buttonNameKey");
const QString kButtonDescription = QStringLiteral("buttonDescriptionKey");
const QString kButtonTiff = QStringLiteral("buttonTiffNameKey");
const QString kButtonSelector = QStringLiteral("kButtonSelectorToCallKey");
const QString kButtonData = QStringLiteral("kButtonDataToPassToSelectorKey");
const QString kButtonID = QStringLiteral("buttonUniqueIdentifierKey");

// Keys of the stored dictionary. A saved configuration carries the version; a converted one
// carries the temporary key instead.
const QString kVersion = QStringLiteral("toolbarVersion");
const QString kOpenedInBrevan = QStringLiteral("openedInBrevan");
const QString kConfig = QStringLiteral("toolbarConfig");
const QString kDocked = QStringLiteral("kToolbarDockedKey");
const QString kMemorized = QStringLiteral("toolbarMemorizedDataKey");
const QString kUserItems = QStringLiteral("userToolbarItemsKey");
const QString kConvertedButtons = QStringLiteral("memorizedButtonDataKey");
const QString kTempKey = QStringLiteral("tempDictionaryKey");
const QString kTempText = QStringLiteral("This is a temp dictionary for use later upon opening.");
const QString kVisibleKey = QStringLiteral("toolbarVisibleKey");
// Loading accepts exactly this number, so raising it makes records saved before fall back to a new
// toolbar unless loading learns to read both.
constexpr int kSavedVersion = 5;

// Gives a standard identifier its exact spelling whatever the case in the entry, and passes other
// entries through. The result may refer to the argument itself, so it must be copied before the
// argument goes away.
const QString& standardIdentifier(const QString& entry) {
    static const QStringList standard = {ToolbarStandardItem::kSeparator,
                                         ToolbarStandardItem::kSpace,
                                         ToolbarStandardItem::kFlexibleSpace,
                                         QStringLiteral("NSToolbarShowColorsItemIdentifier"),
                                         QStringLiteral("NSToolbarShowFontsItemIdentifier"),
                                         ToolbarStandardItem::kCustomize,
                                         QStringLiteral("NSToolbarPrintItemIdentifier")};
    for (const QString& s : standard)
        if (entry.compare(s, Qt::CaseInsensitive) == 0)
            return s;
    return entry;
}

// Big-endian reads over the old toolbar's bytes; a read past the end fails the whole conversion.
class Reader {
public:
    // The reader only views the bytes; the caller must keep them alive while reading.
    explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    // A failed skip leaves the position where it was.
    bool skip(size_t n) {
        if (at_ + n > bytes_.size())
            return false;
        at_ += n;
        return true;
    }
    std::optional<uint32_t> u32() {
        if (at_ + 4 > bytes_.size())
            return std::nullopt;
        // The first byte is the highest: 00 00 01 02 reads as 258.
        const uint32_t v = uint32_t(bytes_[at_]) << 24 | uint32_t(bytes_[at_ + 1]) << 16 |
                           uint32_t(bytes_[at_ + 2]) << 8 | bytes_[at_ + 3];
        at_ += 4;
        return v;
    }
    std::optional<int16_t> i16() {
        if (at_ + 2 > bytes_.size())
            return std::nullopt;
        // The two bytes are joined unsigned and then taken as signed, so FF FF reads as -1.
        const auto v = int16_t(uint16_t(bytes_[at_]) << 8 | bytes_[at_ + 1]);
        at_ += 2;
        return v;
    }
    std::optional<QString> pascal() {
        // The first test guards the read of the length byte, the second the text after it. A
        // length of 3 therefore needs four bytes in all, and a length of 0 gives an empty string,
        // not a failure.
        if (at_ >= bytes_.size() || at_ + 1 + bytes_[at_] > bytes_.size())
            return std::nullopt;
        const size_t n = bytes_[at_];
        QString s = QString::fromLatin1(reinterpret_cast<const char*>(bytes_.data() + at_ + 1), qsizetype(n));
        at_ += 1 + n;
        return s;
    }

private:
    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
};

// Does no range check: the caller must make sure that at + 1 lies inside the array.
uint16_t be16(const QByteArray& b, int at) {
    return uint16_t(uint8_t(b[at]) << 8 | uint8_t(b[at + 1]));
}

} // namespace

// ---- The definition

ToolbarDefinition ToolbarDefinition::fromPropertyList(const QVariant& plist) {
    ToolbarDefinition d;
    // A value that is not a dictionary turns into an empty map, which yields no items and only the
    // standard identifiers in the palette list.
    const QVariantMap root = plist.toMap();
    for (const QVariant& entry : root.value(QStringLiteral("DefaultToolbarItems")).toList())
        d.defaultIdentifiers << standardIdentifier(entry.toString());
    const QVariantMap all = root.value(QStringLiteral("AllToolbarItems")).toMap();
    for (auto it = all.begin(); it != all.end(); ++it) {
        if (it.value().typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap m = it.value().toMap();
        ToolbarItemDef item;
        item.identifier = it.key();
        item.label = m.value(QStringLiteral("label")).toString();
        item.paletteLabel = m.value(QStringLiteral("palettelabel")).toString();
        item.toolTip = m.value(QStringLiteral("tooltip")).toString();
        item.image = m.value(QStringLiteral("image")).toString();
        item.action = m.value(QStringLiteral("action")).toString();
        item.tag = m.value(QStringLiteral("tag")).toInt();
        // Set only when the key is present, so that a button without an old icon number differs
        // from one whose number is 0.
        if (m.contains(QStringLiteral("kviconid")))
            item.kvIconID = int16_t(m.value(QStringLiteral("kviconid")).toInt());
        d.items.push_back(item);
        d.allowedIdentifiers << item.identifier;
    }
    // Sorted by label without regard to case; equal labels keep the dictionary's key order. The
    // lookups cannot give null here, because each identifier in the list so far was added together
    // with its item.
    std::stable_sort(d.allowedIdentifiers.begin(), d.allowedIdentifiers.end(),
                     [&d](const QString& a, const QString& b) {
                         return d.item(a)->label.compare(d.item(b)->label, Qt::CaseInsensitive) < 0;
                     });
    // Added after the sort because these have no entry in items: the comparison would dereference
    // a null pointer for them.
    d.allowedIdentifiers << ToolbarStandardItem::kSeparator << ToolbarStandardItem::kSpace
                         << ToolbarStandardItem::kFlexibleSpace << ToolbarStandardItem::kCustomize;
    return d;
}

ToolbarDefinition ToolbarDefinition::bundled() {
    QFile f(QStringLiteral(":/bundle/Toolbar_pro.plist"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return fromPropertyList(ReadAnyPropertyList(f.readAll()));
}

// The pointer leads into items, so it holds only while that vector is unchanged and alive.
const ToolbarItemDef* ToolbarDefinition::item(const QString& identifier) const {
    for (const ToolbarItemDef& i : items)
        if (i.identifier == identifier)
            return &i;
    return nullptr;
}

// ---- Memorized buttons

int64_t TFMemTBButtonController::nextUniqueIdentifer() const {
    // One more than the largest number in use: an empty list gives 1, and numbers 1 and 4 give 5.
    // Gaps are not filled, but removing the button with the highest number frees that number for
    // the next one.
    int64_t largest = 0;
    for (const QVariant& b : buttons_)
        largest = std::max<int64_t>(largest, b.toMap().value(kButtonID).toLongLong());
    return largest + 1;
}

QString TFMemTBButtonController::addButtonWithName(const QString& name, const QString& description,
                                                   const QString& tiffName, const QString& selector,
                                                   const QVariant& data) {
    // The number must be taken before the append, as it is worked out from the buttons already in
    // the list.
    const int64_t id = nextUniqueIdentifer();
    buttons_ << QVariantMap{{kButtonName, name},     {kButtonDescription, description},
                            {kButtonTiff, tiffName}, {kButtonSelector, selector},
                            {kButtonData, data},     {kButtonID, qlonglong(id)}};
    return QString::number(id);
}

std::optional<QVariantMap>
TFMemTBButtonController::getDictionaryForUniqueID(const QString& identifier) const {
    bool ok = false;
    const qlonglong id = identifier.toLongLong(&ok);
    // Text that is not a whole number, such as a built-in button's name, matches no memorized
    // button.
    if (!ok)
        return std::nullopt;
    for (const QVariant& b : buttons_)
        if (b.toMap().value(kButtonID).toLongLong() == id)
            return b.toMap();
    return std::nullopt;
}

void TFMemTBButtonController::removeButtonWithUniqueIdentifier(const QString& identifier) {
    bool ok = false;
    const qlonglong id = identifier.toLongLong(&ok);
    if (!ok)
        return;
    for (qsizetype i = 0; i < buttons_.size(); ++i)
        if (buttons_[i].toMap().value(kButtonID).toLongLong() == id) {
            buttons_.removeAt(i);
            // Leaves at once, since the removal has shifted the later indexes.
            return;
        }
}

QString TFMemTBButtonController::selectorToCallForUniqueID(const QString& identifier) const {
    const auto b = getDictionaryForUniqueID(identifier);
    // An unknown identifier gives an empty string, the same as a button stored without a selector.
    return b ? b->value(kButtonSelector).toString() : QString();
}

QVariant TFMemTBButtonController::dataForUniqueID(const QString& identifier) const {
    const auto b = getDictionaryForUniqueID(identifier);
    return b ? b->value(kButtonData) : QVariant();
}

// ---- The user's configuration

void TFToolbarData::createNewToolbarSettings() {
    // Visibility goes to the user defaults, not into this object, so a new toolbar also overrides
    // a preference to hide it.
    setToolbarVisibility(true);
    toolbarDocked = true;
    isThisANewToolbar = true;
}

void TFToolbarData::loadToolbarConfiguration(store::TFCoreDataAccess& connection, const QString& userUUID) {
    const std::optional<BLOB> blob = ReadBLOB(connection, cToolbarSettingsTableID, userUUID,
                                              QStringLiteral("userName"), QStringLiteral("toolbarBlob"));
    if (!blob) {
        createNewToolbarSettings();
        return;
    }
    isThisANewToolbar = false;
    // Checked before unarchiving, so an oversized record is not decoded at all. Exactly 50000
    // bytes still pass.
    if (blob->length() > kMaxBlobBytes) {
        DebugPrint(
            QStringLiteral("loadToolbarConfiguration - Toolbar blob size is larger than our default of "
                           "50K, size is:%1")
                .arg(blob->length()));
        createNewToolbarSettings();
        return;
    }
    // Data that does not unarchive to a dictionary becomes an empty map; its version then reads as
    // 0 and the code ends at the new toolbar below.
    const QVariantMap stored = UnarchivedObject(blob->data()).toMap();
    openedInBrevan = stored.contains(kOpenedInBrevan);
    // Must come before the version test: a converted dictionary has no version and would otherwise
    // be replaced by a new toolbar. Its items go into kvConvertedToolbarUserItems, while
    // toolbarConfiguration stays untouched.
    if (stored.contains(kTempKey)) {
        isThisAConvertedKVToolbar = true;
        if (stored.contains(kConvertedButtons))
            memorizedButtons.changeMemorizedButtonData(stored.value(kConvertedButtons).toList());
        if (stored.contains(kUserItems))
            kvConvertedToolbarUserItems = stored.value(kUserItems).toStringList();
        setToolbarVisibility(true);
        return;
    }
    isThisAConvertedKVToolbar = false;
    // A missing version reads as 0 and so counts as a different one.
    if (stored.value(kVersion).toInt() == kSavedVersion) {
        toolbarConfiguration = stored.value(kConfig).toMap();
        toolbarDocked = stored.value(kDocked).toBool();
        memorizedButtons.changeMemorizedButtonData(stored.value(kMemorized).toList());
        return;
    }
    createNewToolbarSettings();
}

bool TFToolbarData::saveToolbarConfiguration(store::TFCoreDataAccess& connection,
                                             const QString& userUUID) const {
    // Loading tests only whether the openedInBrevan key is there, not its value, so a record saved
    // here sets that flag on the next load.
    QVariantMap saved{{kVersion, kSavedVersion},
                      {kOpenedInBrevan, true},
                      {kDocked, toolbarDocked},
                      {kMemorized, memorizedButtons.getMemorizedButtonData()}};
    // An empty configuration is left out; loading reads the absent key back as an empty map.
    if (!toolbarConfiguration.isEmpty())
        saved.insert(kConfig, toolbarConfiguration);
    QString error;
    const QByteArray bytes = ArchivedData(saved, &error);
    // An empty archive counts as failure and returns before anything is written, so the stored
    // record stays as it was.
    if (bytes.isEmpty())
        return false;
    return WriteBLOB(connection, cToolbarSettingsTableID, userUUID, bytes.constData(), bytes.size(), 0,
                     QStringLiteral("userName"), QStringLiteral("toolbarBlob"));
}

bool TFToolbarData::getToolbarVisibility() {
    const QVariant v = UserDefaults::standardUserDefaults().objectForKey(kVisibleKey);
    // An absent preference must be told apart from false, as an invalid QVariant would convert to
    // false and hide the toolbar.
    return !v.isValid() || v.toBool();
}

void TFToolbarData::setToolbarVisibility(bool visible) {
    UserDefaults::standardUserDefaults().setObject(kVisibleKey, visible);
}

// ---- The older format

std::optional<QString> TFKVToolbarConversion::findToolbarItemUniqueIdentifier(int16_t iconNumber) const {
    // The first item that fits wins. Icon 10026 is also matched by its action, so it is found even
    // when the definition gives that button no icon number.
    for (const ToolbarItemDef& item : definition_.items)
        if ((item.kvIconID && *item.kvIconID == iconNumber) ||
            (iconNumber == 10026 && item.action == QLatin1String("checkForUpdates:")))
            return item.identifier;
    return std::nullopt;
}

std::optional<QVariantMap>
TFKVToolbarConversion::convert(std::span<const uint8_t> kvTB,
                               const std::function<std::optional<KVCustomButton>(int16_t)>& customButton) {
    // Without items no old icon could be matched, so this reports failure instead of an empty
    // toolbar.
    if (definition_.items.empty())
        return std::nullopt;
    Reader in(kvTB);
    const auto version = in.u32();
    if (!version || !in.skip(8))
        return std::nullopt;
    // The header grows with the version. For version 6 the group count starts at byte 25: 4 for
    // the version, 8 skipped and 13 extra. Versions not listed skip nothing more.
    size_t extra = 0;
    switch (*version) {
    case 2:
        extra = 4;
        break;
    case 3:
        extra = 5;
        break;
    case 4:
        extra = 9;
        break;
    case 5:
    case 6:
    case 7:
        extra = 13;
        break;
    default:
        break;
    }
    const auto groups = in.skip(extra) ? in.u32() : std::nullopt;
    if (!groups)
        return std::nullopt;
    QStringList items;
    // Clears the buttons of an earlier conversion, so that numbering starts at 1 again and none of
    // them leak into this result.
    buttons_.reset();
    for (uint32_t g = 0; g < *groups; ++g) {
        // A group begins with a counted string and 18 bytes that are passed over; its item count
        // and 4 more skipped bytes follow. Groups are flattened into one list in reading order.
        if (!in.pascal() || !in.skip(4 + 2 + 4 + 4 + 4))
            return std::nullopt;
        const auto count = in.u32();
        if (!count || !in.skip(4))
            return std::nullopt;
        for (uint32_t i = 0; i < *count; ++i) {
            const auto name = in.pascal();
            // Each read happens only if the one before succeeded, so testing the icon alone covers
            // them all. The skips must add up exactly, or every later item would be read from the
            // wrong place.
            const bool skipped = name && in.skip(4);
            const auto custom = skipped ? in.u32() : std::nullopt;
            const auto icon = custom ? in.i16() : std::nullopt;
            if (!icon || !in.skip(1 + 4 + 2 + 1))
                return std::nullopt;
            std::optional<QString> identifier;
            // Icon numbers above 19999 mean custom buttons. The controller is created even if the
            // button is then not found, so the result may hold an empty button list.
            if (*icon > 19999) {
                if (!buttons_)
                    buttons_.emplace();
                // Only the low 16 bits count, taken as signed and made positive: 0xFFFFFF80 gives
                // -128 and so 128.
                const auto number = int16_t(std::abs(int16_t(uint16_t(*custom & 0xFFFF))));
                // The fixed part takes 260 bytes: a length byte with room for 255 characters, then
                // two 16-bit numbers at 256 and 258. The size test keeps the reads below in range;
                // a missing or shorter button is dropped without failing the conversion.
                if (const auto button = customButton ? customButton(number) : std::nullopt;
                    button && button->bytes.size() >= 260) {
                    const QByteArray& b = button->bytes;
                    const int descLength = std::min<int>(uint8_t(b[0]), 255);
                    const QVariantMap data{{QStringLiteral("firstDataPointer"), b.mid(260)},
                                           {QStringLiteral("dataByteOrder"), 1},
                                           {QStringLiteral("dataVersion"), int(be16(b, 256))},
                                           {QStringLiteral("commandId"), int(be16(b, 258))}};
                    identifier = buttons_->addButtonWithName(
                        button->name, QString::fromLatin1(b.constData() + 1, descLength),
                        QStringLiteral("custom_1"), QStringLiteral("runBatchCommand:"), data);
                }
            } else {
                identifier = findToolbarItemUniqueIdentifier(*icon);
            }
            // Items without a match are left out, and the rest keep their order.
            if (identifier)
                items << *identifier;
        }
    }
    // The temporary key's presence is what marks the dictionary as converted when it is loaded;
    // its text is not looked at.
    QVariantMap result{{kUserItems, items}, {kTempKey, kTempText}};
    if (buttons_)
        result.insert(kConvertedButtons, buttons_->getMemorizedButtonData());
    return result;
}

std::optional<QVariantMap> TFKVToolbarConversion::convertKVToolbarSettings(const QString& path) {
    using namespace CarbonResourceMgr;
    if (definition_.items.empty())
        return std::nullopt;
    // Remembered before the open so that the caller's current resource file can be put back
    // afterwards.
    const int16_t previous = CurResFile();
    const int16_t file = FSOpenResFile(path, 1);
    if (file == -1)
        return std::nullopt;
    // The legacy file is the current resource file only while it is read.
    struct Restore {
        // Set up only after the open succeeded, so its destructor runs on each later return and
        // has a real file to close.
        int16_t previous, file;
        ~Restore() {
            CloseResFile(file);
            UseResFile(previous);
        }
    } restore{previous, file};
    // Get1Resource searches the current resource file only, so this must come before the custom
    // buttons are read.
    UseResFile(file);
    const std::optional<std::vector<uint8_t>> toolbar = GetResourceCopy(fourCC("kvTB"), 128);
    if (!toolbar)
        return std::nullopt;
    // The callback runs inside convert, before the return destroys the restore object, so the
    // legacy file is still open and current for each lookup.
    return convert(*toolbar, [](int16_t number) -> std::optional<KVCustomButton> {
        Handle handle = Get1Resource(fourCC("kvCB"), number);
        if (!handle)
            return std::nullopt;
        int16_t id = 0;
        ResType type = 0;
        QString name;
        GetResInfo(handle, &id, &type, &name);
        Resource r(handle);
        // QByteArray copies the bytes here, so the button stays valid after the resource file is
        // closed.
        return KVCustomButton{name,
                              QByteArray(reinterpret_cast<const char*>(r.GetBase()), qsizetype(r.GetSize()))};
    });
}
