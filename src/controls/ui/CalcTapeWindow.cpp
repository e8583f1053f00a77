#include "controls/ui/CalcTapeWindow.h"
#include "core/ui/ViewExtensions.h"

#include "controls/FOEdit.h"
#include "controls/FieldText.h"
#include "core/values/AmountText.h"
#include "forms/ui/FormsBase.h"
#include "forms/ui/QtFormWindowHost.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace {

constexpr int kMaxEntryChars = 23;
constexpr int kSideMargin = 5;
constexpr uint32_t kReadAsQuantity = 0x80800;
constexpr uint32_t kQuantityFormats = 0x10 | 0x20 | 0x100 | 0x800;

QPointer<CalcTapeWindow>& openTape() {
    static QPointer<CalcTapeWindow> tape;
    return tape;
}

bool isAmountField(int16_t kind) {
    switch (kind) {
    case 11:
    case 18:
    case 65:
    case 66:
    case 67:
    case 68:
    case 82:
    case 84:
        return true;
    default:
        return false;
    }
}

// The field's window, or the nearest widget that is one.
QWidget* windowOf(QWidget* widget) {
    return widget ? OwnWindowOf(widget) : nullptr;
}

} // namespace

CalcTapeWindow* CalcTapeWindow::open(FOEdit& field, uint16_t key, std::optional<QRect> screen) {
    if (openTape() || !isAmountField(field.fieldType()))
        return nullptr;
    auto* fieldWidget = qobject_cast<QWidget*>(field.viewer());
    QWidget* window = windowOf(fieldWidget);
    if (!window || !fieldWidget->isVisible())
        return nullptr;
    // Over a modal window the key is only consumed.
    if (QApplication::activeModalWidget() == window)
        return nullptr;
    QString text = field.readText();
    if (text.isEmpty())
        text = QStringLiteral("0");
    const uint32_t flags = field.formattingInfo();
    BalType start{};
    bool ok = false;
    ConvertFieldBalString(text, field.fieldType(), flags | kReadAsQuantity, false, &ok, start);
    if (!ok)
        return nullptr;
    const int32_t balKind = (flags & kQuantityFormats) ? 1 : 0;
    auto tape = std::make_unique<CalcTape>(key, start, balKind, field.fieldType(), flags);
    const QRect area =
        screen ? *screen : (fieldWidget->screen() ? fieldWidget->screen()->availableGeometry() : QRect());
    if (area.isEmpty())
        return nullptr;
    auto* opened = new CalcTapeWindow(field, fieldWidget, std::move(tape), area);
    openTape() = opened;
    opened->show();
    opened->activateWindow();
    opened->entry_->setFocus(Qt::PopupFocusReason);
    opened->resetEntry();
    return opened;
}

CalcTapeWindow* CalcTapeWindow::current() {
    return openTape().data();
}

bool CalcTapeWindow::closeCurrent() {
    CalcTapeWindow* tape = current();
    if (!tape || tape->hasError_ || tape->finishing_)
        return false;
    if (!tape->enter(0))
        return false;
    tape->finish(1, true);
    return true;
}

CalcTapeWindow::CalcTapeWindow(FOEdit& field, QWidget* fieldWidget, std::unique_ptr<CalcTape> tape,
                               const QRect& screen)
    : QWidget(windowOf(fieldWidget), Qt::Popup | Qt::FramelessWindowHint), field_(field.weak_from_this()),
      fieldWidget_(fieldWidget), tape_(std::move(tape)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("CalcTape"));
    setFont(fieldWidget->font());
    setAutoFillBackground(true);
    const QFontMetrics metrics(font());
    const QRect fieldRect(fieldWidget->mapToGlobal(QPoint(0, 0)), fieldWidget->size());
    geometry_ =
        std::make_unique<CalcTapeGeometry>(screen, fieldRect, metrics.averageCharWidth(), rowHeight());
    entry_ = new QLineEdit(this);
    entry_->setObjectName(QStringLiteral("CalcTapeEntry"));
    entry_->setMaxLength(kMaxEntryChars);
    entry_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    entry_->installEventFilter(this);
    setGeometry(geometry_->size(int(tape_->entries().size()), 0));
    entry_->setGeometry(geometry_->entryFieldRect());
}

CalcTapeWindow::~CalcTapeWindow() {
    if (openTape() == this)
        openTape() = nullptr;
}

int CalcTapeWindow::rowHeight() const {
    return QFontMetrics(font()).height() + 2;
}

void CalcTapeWindow::resetEntry() {
    entry_->setText(tape_->entryText());
    entry_->selectAll();
}

bool CalcTapeWindow::enter(uint16_t key) {
    const size_t before = tape_->entries().size();
    hasError_ = true;
    const bool ok = tape_->enterOperation(key, entry_->text());
    hasError_ = false;
    if (CalcTape::isFinishingKey(key))
        return ok;
    if (tape_->entries().size() < before) { // the tape restarted
        geometry_->restart();
        resizeToLines(0);
    } else if (tape_->numAddedEntries() > 0) {
        resizeToLines(tape_->numAddedEntries());
    }
    resetEntry();
    update();
    return ok;
}

void CalcTapeWindow::resizeToLines(int added) {
    const QRect before = geometry();
    const QRect frame = geometry_->size(int(tape_->entries().size()), added);
    if (frame != before)
        setGeometry(frame);
    entry_->setGeometry(geometry_->entryFieldRect());
}

void CalcTapeWindow::finish(uint16_t key, bool writeBack) {
    if (finishing_)
        return;
    finishing_ = true;
    QPointer<QWidget> fieldWidget = fieldWidget_;
    const std::shared_ptr<FOEdit> field = std::dynamic_pointer_cast<FOEdit>(field_.lock());
    if (writeBack && field)
        field->setFieldText(tape_->resultText(), true);
    openTape() = nullptr;
    hide();
    deleteLater();
    if (!field || !fieldWidget)
        return;
    fieldWidget->window()->activateWindow();
    if (key == FormKey::kTab || key == FormKey::kBackTab) {
        uint16_t moved = key;
        field->fieldKey(moved, 1);
    } else if (writeBack || key != 0) {
        field->fieldSetFocus(kFocusTypeMove);
    }
}

bool CalcTapeWindow::keyInEntry(uint16_t key) {
    const int selStart = entry_->hasSelectedText() ? entry_->selectionStart() : entry_->cursorPosition();
    const int selEnd = entry_->hasSelectedText() ? selStart + int(entry_->selectedText().size()) : selStart;
    if (CalcTape::isTapeKey(key, entry_->text(), selStart, selEnd)) {
        enter(key);
        return true;
    }
    tape_->otherKey();
    switch (key) {
    case FormKey::kReturn:
    case FormKey::kEnter:
    case FormKey::kTab:
    case FormKey::kBackTab:
    case FormKey::kBackReturn:
        // The tape closes once the key is done with.
        if (enter(key))
            QTimer::singleShot(0, this, [this, key] { finish(key, true); });
        return true;
    case FormKey::kEscape:
    case FormKey::kEscapeLike:
        QTimer::singleShot(0, this, [this] { finish(0, false); });
        return true;
    case FormKey::kUpArrow:
    case FormKey::kDownArrow:
    case 0xF72C: // page up
    case 0xF72D: // page down
    case FormKey::kHome:
    case FormKey::kEnd:
        return true;
    default:
        return false;
    }
}

bool CalcTapeWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == entry_ && event->type() == QEvent::KeyPress) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        uint16_t key =
            keyEvent->key() == Qt::Key_Clear ? CalcTape::kClearKey : FormsBase::remapKey(*keyEvent);
        if (keyEvent->key() == Qt::Key_Home && keyEvent->modifiers() & Qt::ControlModifier)
            key = FormKey::kHome;
        return key != 0 && keyInEntry(key);
    }
    return QWidget::eventFilter(watched, event);
}

void CalcTapeWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    painter.setPen(palette().text().color());
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const auto& lines = tape_->entries();
    const int top = geometry_->topElement();
    const int shown = int(lines.size()) - top;
    const int h = rowHeight();
    const QRect entryRect = entry_->geometry();
    // The current line lies under the entry field; the ones before it stack upward.
    for (int row = 0; row < shown; ++row) {
        const RuncalcEntry& line = lines[size_t(row + top)];
        const int y = entryRect.top() + (entryRect.height() - h) / 2 - (shown - 1 - row) * h;
        if (y + h < 0)
            continue;
        const QRect lineRect(kSideMargin, y, width() - 2 * kSideMargin, h);
        const QRect opBox(lineRect.left(), y, geometry_->opWidth(), h);
        if (line.runcalcOp > ' ' && line.runcalcOp < 0x7F)
            painter.drawText(opBox, Qt::AlignLeft | Qt::AlignVCenter, QString(QChar(line.runcalcOp)));
        if (row == shown - 1)
            continue;
        const QRect amountBox(opBox.right() + 1, y, lineRect.right() - opBox.right() - 4, h);
        painter.drawText(amountBox, Qt::AlignRight | Qt::AlignVCenter, tape_->format(line.runcalcBal));
    }
}

void CalcTapeWindow::mousePressEvent(QMouseEvent* event) {
    if (rect().contains(event->position().toPoint())) {
        entry_->setFocus(Qt::MouseFocusReason);
        return;
    }
    // A click outside the tape finishes it.
    if (enter(0))
        finish(1, true);
}

void CalcTapeWindow::closeEvent(QCloseEvent* event) {
    // Closed from outside (the pop-up lost the application): the total still goes back.
    if (!finishing_) {
        if (hasError_ || !enter(0)) {
            event->ignore();
            return;
        }
        finish(1, true);
    }
    QWidget::closeEvent(event);
}

void InstallCalcTapeWindow() {
    SetRuncalcOpener([](FOEdit& field, uint16_t key) { CalcTapeWindow::open(field, key); });
    SharedQtFormWindowHost().glue.closeRuncalcWindow = [] { CalcTapeWindow::closeCurrent(); };
}
