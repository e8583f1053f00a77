/*
 * Paints the shared gradients and adjusts what two text widgets do on focus. The notes field has a
 * small cycle: gaining focus marks the whole text and turns on checking, each text change then
 * marks again, and losing focus for good removes the marks and announces the end of editing.
 */
#include "kit/SharedViews.h"

#include <QFocusEvent>
#include <QPainter>
#include <QTextCursor>

#include "platform/SpellChecker.h"

TFCSGradientView::TFCSGradientView(QWidget* parent)
    : QWidget(parent), m_start(QColor::fromRgbF(1, 1, 1, 1)),
      m_stop(QColor::fromRgbF(0.9f, 0.9f, 0.9f, 0.9f)) {}

void TFCSGradientView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height() - 1);
    gradient.setColorAt(0, m_start);
    gradient.setColorAt(1, m_stop);
    painter.fillRect(rect(), gradient);
}

namespace {

class GradientHandle : public QSplitterHandle {
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        const bool across = orientation() == Qt::Horizontal;
        // A horizontal splitter sets its panes side by side, so its handle is an upright bar and
        // the colours run across its width; otherwise they run down its height.
        QLinearGradient gradient(0, 0, across ? width() : 0, across ? 0 : height());
        gradient.setColorAt(0, palette().color(QPalette::Button));
        gradient.setColorAt(1, palette().color(QPalette::Mid));
        painter.fillRect(rect(), gradient);
        // The base class opens its own painter on this widget, and two painters may not be active
        // on it at once.
        painter.end();
        QSplitterHandle::paintEvent(event);
    }
};

} // namespace

GradientDividerSplitView::GradientDividerSplitView(Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent) {}

QSplitterHandle* GradientDividerSplitView::createHandle() {
    return new GradientHandle(orientation(), this);
}

void NoInitialSelectionTextField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // The base class may select the whole text on focus, so this has to come after it; end(false)
    // moves the caret without selecting.
    deselect();
    end(false);
}

SpellCheckedNotesTextField::SpellCheckedNotesTextField(QWidget* parent) : QTextEdit(parent) {
    setAcceptRichText(false);
    connect(this, &QTextEdit::textChanged, this, [this] {
        if (m_continuous)
            markMisspelt();
    });
}

// Rebuilds all marks from the start of the text. After a word found at 4 with length 3, the mark
// (4, 3) is stored and the search goes on from 7; a length of 0 ends it. Extra selections are
// drawn over the document without changing it, so this does not set off textChanged again.
void SpellCheckedNotesTextField::markMisspelt() {
    const QString text = toPlainText();
    const SpellChecker& checker = SharedSpellChecker();
    QList<ExtraSelection> selections;
    m_marks.clear();
    for (qsizetype from = 0;;) {
        const auto found = checker.nextMisspeltWord(text, from);
        if (found.length == 0)
            break;
        ExtraSelection mark;
        mark.cursor = QTextCursor(document());
        mark.cursor.setPosition(int(found.start));
        mark.cursor.setPosition(int(found.start + found.length), QTextCursor::KeepAnchor);
        mark.format.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
        mark.format.setUnderlineColor(Qt::red);
        selections << mark;
        m_marks << qMakePair(int(found.start), int(found.length));
        from = found.start + found.length;
    }
    setExtraSelections(selections);
}

void SpellCheckedNotesTextField::focusInEvent(QFocusEvent* event) {
    QTextEdit::focusInEvent(event);
    markMisspelt();
    moveCursor(QTextCursor::End);
    m_continuous = true;
}

void SpellCheckedNotesTextField::focusOutEvent(QFocusEvent* event) {
    QTextEdit::focusOutEvent(event);
    // A menu or a switch to another window leaves the editing open, with its marks in place.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    // Checking is off and the marks are gone before the signal, so a receiver that changes the
    // text does not bring them back.
    m_continuous = false;
    setExtraSelections({});
    m_marks.clear();
    Q_EMIT editingFinished();
}
