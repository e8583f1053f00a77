#pragma once

// The customisation palette of a customisable toolbar: the items the toolbar may hold, the items it holds
// in their order, and how it shows them. The user adds, removes and reorders items, or takes the default
// set; the caller applies the result when the palette is accepted.

#include <QDialog>
#include <QIcon>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <vector>

class QCheckBox;
class QComboBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// The picture of a toolbar item, from the bundle's pictures.
QIcon ToolbarBundleIcon(const char* name);

// A toolbar's stored item identifiers ("identifiers" of its stored configuration) that it still allows;
// the defaults when none is left.
QStringList ToolbarStoredIdentifiers(const QVariantMap& stored, const QStringList& allowed,
                                     const QStringList& defaults);

// The entry of a toolbar's item table with the identifier (each entry points to its identifier); nullptr
// when none has it.
template <class Info>
const Info* ToolbarItemInfo(const std::vector<Info>& items, const QString& identifier) {
    for (const Info& i : items)
        if (*i.identifier == identifier)
            return &i;
    return nullptr;
}

struct ToolbarPaletteItem {
    QString identifier;
    QString label;
    QIcon icon;
    // Separators and spaces may stand in the toolbar more than once; other items once.
    bool repeatable = false;
};

class TFToolbarPalette : public QDialog {
    Q_OBJECT
public:
    // The order of the display choices: picture and label, picture only, label only.
    enum DisplayMode { IconAndLabel = 0, IconOnly = 1, LabelOnly = 2 };

    TFToolbarPalette(std::vector<ToolbarPaletteItem> allowed, const QStringList& current,
                     QStringList defaults, QWidget* parent = nullptr);

    // The toolbar's items as the palette now holds them.
    QStringList currentIdentifiers() const;
    int displayMode() const;
    void setDisplayMode(int mode);
    bool smallSize() const;
    void setSmallSize(bool small);

    // The selected allowed item goes after the selected current item (at the end without one).
    void addSelected();
    void removeSelected();
    // Moves the selected current item up (-1) or down (+1).
    void moveSelected(int by);
    void useDefaultSet();

private:
    const ToolbarPaletteItem* allowedItem(const QString& identifier) const;
    QListWidgetItem* makeRow(const QString& identifier) const;
    void setCurrent(const QStringList& identifiers);
    void updateButtons();

    std::vector<ToolbarPaletteItem> allowed_;
    QStringList defaults_;
    QListWidget* allowedList_ = nullptr;
    QListWidget* currentList_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* up_ = nullptr;
    QPushButton* down_ = nullptr;
    QComboBox* display_ = nullptr;
    QCheckBox* small_ = nullptr;
};
