#pragma once

// Small views the windows share: a gradient background, a split view with gradient dividers, a line edit
// that puts the caret at the end instead of selecting on focus, and a notes field that marks misspelt words.

#include <QColor>
#include <QLineEdit>
#include <QLinearGradient>
#include <QSplitter>
#include <QTextEdit>
#include <QWidget>

// White at the top to 90 % grey at the bottom.
class TFCSGradientView : public QWidget {
    Q_OBJECT
public:
    explicit TFCSGradientView(QWidget* parent = nullptr);
    QColor startColor() const { return m_start; }
    QColor stopColor() const { return m_stop; }
    void setStartColor(const QColor& c) { m_start = c; }
    void setStopColor(const QColor& c) { m_stop = c; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_start;
    QColor m_stop;
};

// Dividers filled from the control background to the control shadow colour.
class GradientDividerSplitView : public QSplitter {
    Q_OBJECT
public:
    explicit GradientDividerSplitView(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    QSplitterHandle* createHandle() override;
};

class NoInitialSelectionTextField : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent* event) override;
};

// A notes field: on focus every misspelt word is marked with a wavy underline; typing marks as it goes
// until editing ends.
class SpellCheckedNotesTextField : public QTextEdit {
    Q_OBJECT
public:
    explicit SpellCheckedNotesTextField(QWidget* parent = nullptr);
    // The marked words, as start and length.
    QList<QPair<int, int>> marks() const { return m_marks; }
    bool checksContinuously() const { return m_continuous; }

Q_SIGNALS:
    // The ordinary end of editing, after the marks are switched off.
    void editingFinished();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void markMisspelt();
    QList<QPair<int, int>> m_marks;
    bool m_continuous = false;
};
