#pragma once

// The Qt control of pop-up objects: a non-editable combo box whose rows are the pick list's items ("(-"
// rows are separators that keep the numbering). A press first tells the form about the mouse-down, so
// that the object being left is validated before the menu opens; the wheel never changes the choice.
// Also the scroll bar of the drawn lists that form objects own.

#include "controls/FOPick.h"
#include "forms/FormViewer.h"

#include <QComboBox>
#include <QPointer>

class FormsPopupButton : public QComboBox {
    Q_OBJECT
public:
    explicit FormsPopupButton(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};

class QtPickViewer : public FormViewer, public PickViewer {
public:
    explicit QtPickViewer(FormsPopupButton* button);
    ~QtPickViewer() override;

    QObject* object() const override { return button_; }
    QRectF frame() const override;
    void setFrame(const QRectF& frame) override;
    bool isHidden() const override;
    void setHidden(bool hidden) override;
    void setEnabled(bool enabled) override;
    int intValue() const override { return selectedRow(); }
    void setIntValue(int value) override { selectRow(value); }
    QString title() const override;
    void setTitle(const QString&) override {}
    void setStringValue(const QString&) override {}
    void setKeyEquivalent(const QString&) override {}
    QString keyEquivalent() const override { return {}; }
    void setNeedsDisplay() override;
    void setAccessibilityDescription(const QString& description) override;

    void removeAllRows() override;
    void appendRow(const QString& title, bool separator) override;
    int rowCount() const override;
    void selectRow(int row) override;
    int selectedRow() const override;
    void setRowEnabled(int row, bool enabled) override;
    void useSmallSystemFont() override;

private:
    QPointer<FormsPopupButton> button_;
};

// Registers the pop-up control and the drawn lists' scroll bar over the factory installed before (call it
// after InstallQtFormViewers); other controls still come from that factory.
void InstallQtPickViewers();
