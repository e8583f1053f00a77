#pragma once

// The downloaded-transactions window's toolbar: the accounts menu, Download All, Download, Import File,
// Change Password, Renaming Rules, the two arrangements with the account's register and the bank's logo.
// The user arranges its items with the kit's customisation palette; the arrangement is kept in the user
// defaults. Also the arrangements themselves: one above the other or side by side in the company window
// area, and the return to the frames the windows had before. Main thread only.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class QAction;
class QToolBar;
class QToolButton;
class QWidget;

namespace banking {

class DLTWindowController;

class DLTToolbar : public QObject {
public:
    static const QString kAccountMenuItem, kDownloadAllItem, kDownloadItem, kImportFileItem,
        kChangePasswordItem, kRenamingRulesItem, kAlignItem, kAlignSideToSideItem, kBankLogoItem,
        kCustomizeItem, kFlexibleSpaceItem, kSeparatorItem;
    // Where the arrangement is kept.
    static constexpr char kConfigurationKey[] = "DLTToolbar";

    // The window's toolbar, made with the stored arrangement (or the default one) on first use.
    static DLTToolbar& of(DLTWindowController& window);

    QToolBar* toolbar() const { return m_toolbar; }
    static QStringList allowedItemIdentifiers();
    static QStringList defaultItemIdentifiers();
    // The item of an identifier on the toolbar (the last one); nullptr for none.
    QAction* getToolbarItem(const QString& identifier) const;
    bool validateToolbarItem(const QString& identifier) const;
    // The items again in this order (the palette's result, or a stored arrangement).
    void setItems(const QStringList& identifiers);
    QStringList currentIdentifiers() const;
    // Every item's state and the bank logo, for the account now shown.
    void refresh();
    void runCustomizationPalette();

    // ---- The arrangements
    void doAlign(bool sideBySide);
    bool screenCanFitSideBySide() const;
    // The active arrangement again, for the register of the account now shown.
    void reapplyArrangement();
    // The window was shown: it starts unaligned.
    void forgetArrangement();

private:
    explicit DLTToolbar(DLTWindowController& window);
    QAction* makeItem(const QString& identifier);
    QAction* makeAccountMenuItem();
    QAction* makeBankLogoItem();
    void returnAccountMenu();
    void refreshBankLogo();
    void bankLogoClicked();
    void saveConfiguration() const;
    QWidget* registerWindow(bool create) const;
    void alignWindows(bool sideBySide, bool again);
    void undoAlignWindows();

    DLTWindowController& m_window;
    QToolBar* m_toolbar = nullptr;
    QPointer<QToolButton> m_bankLogo;
    bool m_bankLogoShown = false;
    std::vector<std::pair<QString, QAction*>> m_items;
    bool m_aligned = false;
    bool m_sideBySide = false;
    QRect m_savedRegFrame, m_savedDLTFrame;
};

// Puts the toolbar on the window, brings it up to date at each refresh, re-applies the arrangement when
// the account changes and shows a logo as soon as it has been kept.
void InstallDLTToolbar();

} // namespace banking
