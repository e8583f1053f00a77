#pragma once

// The tab bar of a tab set. A click asks the tab set first and the bar moves only when the switch took
// place, so a refused switch leaves the bar, the page and the current object as they were.

#include "controls/FOTabSet.h"
#include "forms/FormViewer.h"

#include <QPointer>
#include <QTabBar>

#include <functional>

class VetoingTabBar : public QTabBar {
public:
    // `ask` runs the switch to an offset and answers whether it took place.
    VetoingTabBar(QWidget* parent, std::function<bool(int offset)> ask);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::function<bool(int)> ask_;
};

class QtTabSetViewer : public FormViewer, public FOTabBarView {
public:
    QtTabSetViewer(QWidget* parent, FOTabSet* owner);
    ~QtTabSetViewer() override;

    QObject* object() const override { return bar(); }
    QRectF frame() const override;
    void setFrame(const QRectF& frame) override;
    bool isHidden() const override;
    void setHidden(bool hidden) override;
    void setEnabled(bool enabled) override;
    int intValue() const override;
    void setIntValue(int value) override { selectTab(value); }
    QString title() const override { return {}; }
    void setTitle(const QString&) override {}
    void setStringValue(const QString&) override {}
    void setKeyEquivalent(const QString&) override {}
    QString keyEquivalent() const override { return {}; }
    void setNeedsDisplay() override;

    void insertTab(int offset, const QString& label) override;
    void removeTab(int offset) override;
    void setTabLabel(int offset, const QString& label) override;
    void setTabEnabled(int offset, bool enabled) override;
    void selectTab(int offset) override;

    QTabBar* bar() const { return alive_ ? bar_ : nullptr; }

private:
    VetoingTabBar* bar_ = nullptr;
    QPointer<QWidget> alive_; // the widget may go first (with its parent view)
};

// Makes the tab bars of tab sets in form windows.
void InstallQtTabSetViewers();
