#pragma once

// The calculator tape's window: a frameless pop-up over the amount field that opened it, its lines drawn
// above an entry field that lies where the amount field is. The tape engine does the arithmetic; this
// window feeds it the entry field's keys, grows upward a row per line and gives the total back to the
// field. One tape at most is open in the program.

#include "controls/CalcTape.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class FOEdit;
class FormObj;
class QLineEdit;

class CalcTapeWindow : public QWidget {
    Q_OBJECT
public:
    // Opens a tape over the field for the key; nullptr when none opens (another is open, the field has no
    // window, its window runs modal, or its text does not read). The screen area is the field's screen
    // unless given.
    static CalcTapeWindow* open(FOEdit& field, uint16_t key, std::optional<QRect> screen = std::nullopt);
    static CalcTapeWindow* current();
    // Finishes the open tape as if the user had left it: the pending operation applied, the total written
    // back and the field selected. False when no tape is open, while it warns, or when the finish fails.
    static bool closeCurrent();

    ~CalcTapeWindow() override;

    const CalcTape& tape() const { return *tape_; }
    QLineEdit* entryField() const { return entry_; }
    const CalcTapeGeometry& geometryInfo() const { return *geometry_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    CalcTapeWindow(FOEdit& field, QWidget* fieldWidget, std::unique_ptr<CalcTape> tape, const QRect& screen);

    bool keyInEntry(uint16_t key);
    // Enters an operation with the entry field's text; false when the tape may not go on or finish.
    bool enter(uint16_t key);
    // Closes the tape; the total goes back to the field unless abandoned. Tab and Backtab then move the
    // form on, and any other key with writeBack selects the field.
    void finish(uint16_t key, bool writeBack);
    void resizeToLines(int added);
    void resetEntry();
    int rowHeight() const;

    // The amount field, gone when its form closes first.
    std::weak_ptr<FormObj> field_;
    QPointer<QWidget> fieldWidget_;
    std::unique_ptr<CalcTape> tape_;
    std::unique_ptr<CalcTapeGeometry> geometry_;
    QLineEdit* entry_ = nullptr;
    bool hasError_ = false;
    bool finishing_ = false;
};

// Opens tapes from amount fields and closes them when the form moves the focus.
void InstallCalcTapeWindow();
