/*
 * Builds the widgets the batch windows have in common and remembers a dialog's frame under a name.
 * The builders parent what they make to the owner and connect no signals, so the calling window
 * supplies the behaviour. KeepFrame() first restores a stored frame and then leaves a FrameKeeper
 * on the dialog, which stores later moves and replaces maximizing with a zoom of its own.
 */
#include "printing/ui/BatchWindowParts.h"

#include "app/document/WinGlue.h"
#include "core/base/DateType.h"
#include "core/base/UserDefaults.h"
#include "core/values/DateText.h"
#include "kit/ToolbarWindow.h"
#include "records/SettingsRecords.h"
#include "users/UsersMgr.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace batchwindow {

// The flags leave out editing. The item has no owner until the caller puts it into a table.
QTableWidgetItem* cell(const QString& text, bool right) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (right)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// The check state has to be set even when off: an item without one draws no box at all.
QTableWidgetItem* markCell(bool on) {
    auto* item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    return item;
}

QLabel* addFormsText(QWidget* owner, QVBoxLayout* layout) {
    auto* text = new QLabel(owner);
    text->setObjectName(QStringLiteral("formsText"));
    layout->addWidget(text);
    return text;
}

SelectionButtons addSelectionButtons(QWidget* owner, QVBoxLayout* layout) {
    auto* buttons = new QHBoxLayout;
    SelectionButtons b{new QPushButton(QStringLiteral("Select All"), owner),
                       new QPushButton(QStringLiteral("Select None"), owner),
                       new QPushButton(QStringLiteral("Cancel"), owner),
                       new QPushButton(QStringLiteral("OK"), owner)};
    b.ok->setObjectName(QStringLiteral("okButton"));
    b.ok->setDefault(true);
    buttons->addWidget(b.all);
    buttons->addWidget(b.none);
    buttons->addStretch();
    buttons->addWidget(b.cancel);
    buttons->addWidget(b.ok);
    layout->addLayout(buttons);
    return b;
}

OkCancelButtons addOkCancelButtons(QWidget* owner, QVBoxLayout* layout) {
    auto* buttons = new QHBoxLayout;
    OkCancelButtons b{new QPushButton(QStringLiteral("Cancel"), owner),
                      new QPushButton(QStringLiteral("OK"), owner)};
    b.ok->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(b.cancel);
    buttons->addWidget(b.ok);
    layout->addLayout(buttons);
    return b;
}

// Each field is limited to the dates from LowDate() to HighDate(), but not by the other field, so
// the order of the two is left to the caller.
DateRangeEdits makeDateRangeEdits(QWidget* owner) {
    DateRangeEdits d{new QDateEdit(owner), new QDateEdit(owner)};
    d.from->setObjectName(QStringLiteral("fromDate"));
    d.to->setObjectName(QStringLiteral("toDate"));
    for (QDateEdit* e : {d.from, d.to}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(DateEditDisplayFormat());
        e->setDateRange(DateToQDate(LowDate()), DateToQDate(HighDate()));
    }
    return d;
}

// The columns must number at least three, since the third is addressed by its index below. The
// table starts without rows.
QTableWidget* makeTable(QWidget* owner, const QStringList& columns) {
    auto* table = new QTableWidget(0, int(columns.size()), owner);
    table->setHorizontalHeaderLabels(columns);
    table->verticalHeader()->hide();
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QHeaderView* header = table->horizontalHeader();
    // This call sets the mode of the whole header, so it has to come before the one for the single
    // column, which it would otherwise overwrite.
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(2, QHeaderView::Stretch);
    return table;
}

// Meant for an event filter: passing the true result on swallows the key, so the table does not
// apply its own Space handling and turn a tick twice. toggle gets -1 when the table has no current
// row.
bool handleTableKey(QTableWidget* table, QEvent* event, const std::function<void(int row)>& toggle,
                    const std::function<void()>& remove) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Space) {
        toggle(table->currentRow());
        return true;
    }
    if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
        remove();
        return true;
    }
    return false;
}

// A user with an empty identifier is treated like no user, so both share the "local" frame.
QString FrameAutosaveName(const QString& nib) {
    const std::shared_ptr<TFUserMO> user = UsersMgr::sharedInstance().currentUser();
    const QString id = user && !user->userUUID.isEmpty() ? user->userUUID : QStringLiteral("local");
    return nib + QStringLiteral(":WindowFrame:") + id;
}

namespace {

// Being a child of the dialog, the keeper lives exactly as long as it needs to. It holds the name
// it was given, so a change of user while the dialog is open does not move its frame to another
// name.
class FrameKeeper : public QObject {
public:
    FrameKeeper(QWidget* dialog, QString name) : QObject(dialog), dialog_(dialog), name_(std::move(name)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != dialog_)
            return false;
        // Only the frame of a visible window in its normal state is stored, so positions set
        // before showing and the minimized or maximized sizes do not replace it. The zoom waits
        // for the event loop because it changes the window state again, which should not happen
        // inside the event that reports the change.
        if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && dialog_->isVisible() &&
            !dialog_->isMinimized() && !dialog_->isMaximized())
            StoreWindowFrameUsingName(name_, dialog_->geometry());
        else if (event->type() == QEvent::WindowStateChange && dialog_->isMaximized())
            QTimer::singleShot(0, this, [this] { zoom(); });
        return false;
    }

private:
    // Zooming fills the screen's room that the docked company toolbar leaves; zooming again puts the
    // earlier frame back.
    void zoom() {
        // A valid unzoomed_ means the dialog is zoomed now, and it holds the frame to return to.
        const QRect before = unzoomed_;
        // Leaving the maximized state first makes geometry() below give the normal frame. The
        // state change this raises does not start another zoom, because the dialog is no longer
        // maximized by then.
        dialog_->setWindowState(dialog_->windowState() & ~Qt::WindowMaximized);
        const QScreen* screen = dialog_->screen();
        if (before.isValid()) {
            // Emptied so that the next maximizing zooms again.
            unzoomed_ = QRect();
            dialog_->setGeometry(before);
        } else if (screen) {
            unzoomed_ = dialog_->geometry();
            const QRect clear =
                NorvaneToolbarController::handleToolbarForWindow(dialog_, screen->availableGeometry());
            const QRect outer = dialog_->frameGeometry(), inner = dialog_->geometry();
            // setGeometry() counts without the title bar and borders, so the free area is shrunk
            // by them. With a title bar of 30 and a right border of 1, the top moves down by 30
            // and the right edge moves in by 1.
            dialog_->setGeometry(clear.adjusted(inner.left() - outer.left(), inner.top() - outer.top(),
                                                inner.right() - outer.right(),
                                                inner.bottom() - outer.bottom()));
        }
    }

    QWidget* dialog_;
    QString name_;
    QRect unzoomed_;
};

} // namespace

void KeepFrame(QWidget* dialog, const QString& autosaveName) {
    // The key must be the one StoreWindowFrameUsingName() writes for this name, or the stored
    // frame is not found.
    const QString stored = UserDefaults::standardUserDefaults()
                               .objectForKey(QStringLiteral("NSWindow Frame %1").arg(autosaveName))
                               .toString();
    const QRect frame = WinInfoSave::RectFromString(stored).toRect();
    // A rectangle without a positive width and height is ignored and the dialog keeps the size it
    // has.
    if (frame.width() > 0 && frame.height() > 0)
        dialog->setGeometry(frame);
    // Installed after the frame is restored, so that restoring does not store it again.
    dialog->installEventFilter(new FrameKeeper(dialog, autosaveName));
}

} // namespace batchwindow
