#pragma once

// A placard: a small borderless panel that opens over a home page icon when the pointer rests on it. The
// icon zooms up, the placard fades in over it (0.2 s) with a large copy of the icon as a button, the
// count and total of the icon's badge set and a link to the report behind them (the check-register
// placard: the bank accounts and a chart-of-accounts button), and fades out (0.5 s) when the pointer
// leaves it or the home page loses the keyboard. Its button runs the icon's command once the fade-out is
// over. It is a child widget of the navigator view and never takes the keyboard.

#include "home/NavigatorScene.h"
#include "home/SuperNavDescription.h"
#include "home/ui/LayerHostView.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QGraphicsOpacityEffect;
class QLabel;
class QListView;
class QPropertyAnimation;
class QPushButton;
class QStringListModel;
class QToolButton;

namespace home {
class ImageLayer;
}

namespace home::ui {

class SuperNavView;

class PlacardView : public QWidget {
public:
    explicit PlacardView(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void leaveEvent(QEvent* event) override;

public:
    std::function<void()> pointerLeft;

private:
    QImage m_stripes;
};

// The placard's picture beside its report link: the "Dictionary" book, drawn by a picture layer over the
// view's bounds. Clicks go through it.
class PlacardImage : public LayerHostView {
public:
    explicit PlacardImage(QWidget* parent);
    void awakeFromNib();
    ImageLayer* theImageLayer() const { return m_image; }

private:
    ImageLayer* m_image = nullptr;
};

class PlacardWindowController : public QObject, public NavigatorPlacard {
public:
    PlacardWindowController(const SuperNavPlacardDesc& description, SuperNavView& view);
    ~PlacardWindowController() override;

    const QString& name() const { return m_description.name; }
    const QString& badgeSet() const { return m_description.badgeSet; }
    PlacardView* window() const { return m_window; }
    QToolButton* iconImageButton() const { return m_button; }
    QLabel* countLabel() const { return m_count; }
    QLabel* reportLink() const { return m_link; }
    PlacardImage* reportImage() const { return m_image; }
    // A placard without a report behind its total shows neither the link nor its picture.
    void hideReport();
    QListView* accountList() const { return m_accounts; }
    QPushButton* chartButton() const { return m_chart; }
    bool didShow() const { return m_didShow; }
    AssetLayer* linkedAsset() const { return static_cast<AssetLayer*>(m_linked.get()); }
    QPointF originPoint() const { return m_origin; }

    // ---- NavigatorPlacard
    void initAnimations() override;
    void doShowPlacardWithAsset(AssetLayer& icon) override;
    void doShowAnimation() override;
    QString iconImageName() const override;

    void doHidePlacard();
    // The home page lost the keyboard: the placard goes at once.
    void hideNow();
    void handleButton();
    void openChartOfAccounts();

    // The badge set's figures (placards of a badge set).
    void setFigures(int count, double total);
    // The bank accounts offered (the check-register placard) and the selected row.
    void setAccounts(const QStringList& names, int selected);
    int selectedAccount() const;
    // What the window does for the report link and for an account's double click.
    std::function<void()> showReport;
    std::function<void(int row)> openAccount;
    // Asked before the placard shows, so that its figures and accounts are current.
    std::function<void()> aboutToShow;

private:
    void build();
    void buildFigures();
    void buildAccounts();
    void fadeInEnded();
    void fadeOutEnded();
    // Runs the command of the tag after the fade-out (at once when the placard is not shown).
    void runAfterHiding(int32_t tag);

    SuperNavPlacardDesc m_description;
    QPointer<SuperNavView> m_view;
    PlacardView* m_window = nullptr;
    QGraphicsOpacityEffect* m_opacity = nullptr;
    QPropertyAnimation* m_fadeIn = nullptr;
    QPropertyAnimation* m_fadeOut = nullptr;
    QToolButton* m_button = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_link = nullptr;
    PlacardImage* m_image = nullptr;
    QListView* m_accounts = nullptr;
    QStringListModel* m_accountNames = nullptr;
    QPushButton* m_chart = nullptr;
    QPointF m_origin;
    LayerRef m_linked;
    bool m_didShow = false;
    std::optional<int32_t> m_afterHiding;
};

} // namespace home::ui
