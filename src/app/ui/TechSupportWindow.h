#pragma once

// The technical-support window: a small panel a support person can ask the user to open. It only shows
// the values of its model; opened with Alt held it also offers the reset of the contacts
// synchronisation. One window at a time; it follows the opening and closing of companies, 235 points
// shorter (top edge kept) while no company is open.

#include "app/document/TechSupportModel.h"
#include "core/base/NotificationBus.h"

#include <QSize>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QListWidget;
class QPropertyAnimation;
class QPushButton;

class TFTechSupportWindowController : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCompanyAreaHeight = 235;

    // The one window, made on first use; closing it drops it, so the next showing starts afresh.
    static TFTechSupportWindowController& sharedInstance();
    // Whether the shared window exists now.
    static bool hasSharedInstance();
    // Shows the shared window in front.
    static void showTechSupport();
    // Whether Alt is held now; tests answer for the keyboard. An empty function restores the keyboard's.
    static void setOptionKeyQuery(std::function<bool()> query);
    // How long the window takes to grow or shrink; 0 resizes at once.
    static void setAnimationDuration(int ms);

    ~TFTechSupportWindowController() override;

    TechSupportModel& model() const { return *m_model; }
    QSize companyOpenSize() const { return m_companyOpenSize; }
    void setCompanyOpenSize(QSize size) { m_companyOpenSize = size; }
    QSize noCompanyOpenSize() const { return m_noCompanyOpenSize; }
    void setNoCompanyOpenSize(QSize size) { m_noCompanyOpenSize = size; }
    bool hideResetSyncButton() const { return m_hideResetSyncButton; }
    void setHideResetSyncButton(bool hide) { m_hideResetSyncButton = hide; }
    // The geometry the window is growing or shrinking to (its geometry when it is not moving).
    QRect targetGeometry() const;

    QPushButton* resetSyncButton() const { return m_resetSyncButton; }
    // The file location, one link per component of the path.
    QLabel* pathControl() const { return m_pathControl; }
    QListWidget* versionsList() const { return m_versions; }
    // The value label of a model value by its name ("companyName", "totalLinks", ...).
    QLabel* valueLabel(const QString& name) const;

    // Opens the folder that holds the path's component (0 the first below the root).
    void pathControlHit(int component);
    // The folder pathControlHit opens for a component of a path.
    static QString folderOfComponent(const QString& path, int component);
    void resetSyncData();
    void companyFileOpened();
    void companyFileClosed();

private:
    TFTechSupportWindowController();
    QLabel* addRow(class QGridLayout* grid, const QString& title, const QString& name);
    void refresh();
    void resizeKeepingTop(QSize size);

    std::unique_ptr<TechSupportModel> m_model;
    QWidget* m_companyArea;
    QPushButton* m_resetSyncButton;
    QLabel* m_pathControl;
    QListWidget* m_versions;
    std::vector<std::pair<QString, QLabel*>> m_values;
    QPropertyAnimation* m_animation;
    QSize m_companyOpenSize;
    QSize m_noCompanyOpenSize;
    bool m_hideResetSyncButton = true;
    std::vector<NotificationCenter::Token> m_tokens;
};

// Makes the Help menu's "showTechSupport:" command open the window.
void InstallTechSupportUI();
