#pragma once

// The company toolbar's settings: the built-in buttons' definition, the user's memorized buttons, the
// per-user configuration stored in the company file (entity "toolbarSettings", a keyed archive keyed by
// the user's UUID), the visibility preference, and the conversion of the older toolbar format ("kvTB"
// with its custom buttons "kvCB") found in legacy company files.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace store {
class TFCoreDataAccess;
}

// One built-in button of the definition.
struct ToolbarItemDef {
    QString identifier;
    QString label, paletteLabel, toolTip, image, action;
    int32_t tag = 0;
    std::optional<int16_t> kvIconID; // the icon number of the same button in the older format
};

// The built-in buttons (the bundle's "Toolbar_pro" property list): every item, in the dictionary's order,
// the default toolbar, and the identifiers the customisation palette offers.
struct ToolbarDefinition {
    std::vector<ToolbarItemDef> items;
    QStringList defaultIdentifiers;
    QStringList allowedIdentifiers;

    static ToolbarDefinition fromPropertyList(const QVariant& plist);
    // The bundle's definition; empty when it is missing.
    static ToolbarDefinition bundled();
    const ToolbarItemDef* item(const QString& identifier) const;
};

// The toolkit's standard item identifiers a definition may name.
namespace ToolbarStandardItem {
inline const QString kSeparator = QStringLiteral("NSToolbarSeparatorItemIdentifier");
inline const QString kSpace = QStringLiteral("NSToolbarSpaceItemIdentifier");
inline const QString kFlexibleSpace = QStringLiteral("NSToolbarFlexibleSpaceItemIdentifier");
inline const QString kCustomize = QStringLiteral("NSToolbarCustomizeToolbarItemIdentifier");
} // namespace ToolbarStandardItem

// The user's memorized buttons, in the order they were added; each is identified by its unique number.
class TFMemTBButtonController {
public:
    int64_t nextUniqueIdentifer() const;
    // Appends a button; answers its identifier (the number as text).
    QString addButtonWithName(const QString& name, const QString& description, const QString& tiffName,
                              const QString& selector, const QVariant& data);
    std::optional<QVariantMap> getDictionaryForUniqueID(const QString& identifier) const;
    void removeButtonWithUniqueIdentifier(const QString& identifier);
    QString selectorToCallForUniqueID(const QString& identifier) const;
    QVariant dataForUniqueID(const QString& identifier) const;
    void changeMemorizedButtonData(const QVariantList& buttons) { buttons_ = buttons; }
    const QVariantList& getMemorizedButtonData() const { return buttons_; }

private:
    QVariantList buttons_;
};

// One user's toolbar configuration.
class TFToolbarData {
public:
    static constexpr qsizetype kMaxBlobBytes = 50000;

    // Reads the user's record; a missing, oversized, unreadable or foreign-version record gives a new
    // toolbar (docked and visible).
    void loadToolbarConfiguration(store::TFCoreDataAccess& connection, const QString& userUUID);
    // Writes the record (version 5) in one commit; false when the write failed.
    bool saveToolbarConfiguration(store::TFCoreDataAccess& connection, const QString& userUUID) const;
    void createNewToolbarSettings();

    // The user's preference (absent: shown).
    static bool getToolbarVisibility();
    static void setToolbarVisibility(bool visible);

    QVariantMap toolbarConfiguration;
    bool toolbarDocked = false;
    TFMemTBButtonController memorizedButtons;
    bool isThisANewToolbar = false;
    bool isThisAConvertedKVToolbar = false;
    bool openedInBrevan = false;
    QStringList kvConvertedToolbarUserItems;
};

// An old custom button: its name, its description and its stored command.
struct KVCustomButton {
    QString name;
    QByteArray bytes; // the whole resource
};

class TFKVToolbarConversion {
public:
    explicit TFKVToolbarConversion(ToolbarDefinition definition) : definition_(std::move(definition)) {}

    // The converted dictionary of the legacy company file's old toolbar; none without one (or without a
    // definition).
    std::optional<QVariantMap> convertKVToolbarSettings(const QString& path);
    // The same from the bytes of "kvTB" 128, custom buttons read through `customButton` (by number).
    std::optional<QVariantMap>
    convert(std::span<const uint8_t> kvTB,
            const std::function<std::optional<KVCustomButton>(int16_t)>& customButton);
    std::optional<QString> findToolbarItemUniqueIdentifier(int16_t iconNumber) const;

private:
    ToolbarDefinition definition_;
    std::optional<TFMemTBButtonController> buttons_;
};
