/*
 * Builds a small help view for an id and floats it beside a control in a TFAttachedWindow, at most
 * one at a time. show() keeps a panel that already shows the same id; otherwise it takes the old
 * one down through hide() before making the next. hide() also serves a missing id, a missing
 * control and destruction.
 */
#include "printing/ui/PrintHelpPopup.h"

#include "kit/TFAttachedWindow.h"

#include <QFont>
#include <QLabel>
#include <QPixmap>

namespace {

const char* const kAlignmentHelp =
    "Move the black box to change the alignment of the text. Check the preview to see the text\u2019s new "
    "location. You can also nudge the text by entering values for X or Y (or use the Up and Down arrow keys "
    "to change the numbers).";

// Indexed directly by PrintHelpID, so the order must follow the enum from 0 to 5. kPrintHelpNone
// (-1) and kPrintHelpAlignment (6) have no entry here.
const char* const kPictures[] = {"SampleCheck_Standard", "SampleCheck_Voucher", "SampleCheck_Wallet",
                                 "SampleCheck_Edge",     "SampleCheck_Center",  "SampleCheck_Portrait"};

QLabel* text(QWidget* view, const char* words, const QRect& frame) {
    auto* label = new QLabel(QString::fromUtf8(words), view);
    label->setObjectName(QStringLiteral("helpText"));
    QFont small = label->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    label->setFont(small);
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setGeometry(frame);
    return label;
}

void picture(QWidget* view, PrintHelpID id, const QRect& frame) {
    auto* label = new QLabel(view);
    label->setObjectName(QStringLiteral("helpPicture"));
    const QPixmap sample(QStringLiteral(":/bundle/%1.png").arg(QString::fromLatin1(kPictures[id])));
    label->setPixmap(sample.scaled(frame.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    label->setGeometry(frame);
}

// The popup's view: a style's picture under its caption, a sheet's picture beside its caption, or the
// alignment text alone.
QWidget* makeView(PrintHelpID id) {
    auto* view = new QWidget;
    view->setAttribute(Qt::WA_TranslucentBackground);
    // The branches rely on the enum's order: ids 0 to 2 get the tall view, 3 to 5 the wide one,
    // the rest text. An id of -1 would pass this first test and index before the table; show()
    // turns it away earlier.
    if (id <= kPrintHelpWallet) {
        view->setFixedSize(150, 200);
        text(view, "This style looks like this:", QRect(10, 170, 140, 20));
        picture(view, id, QRect(14, 10, 120, 160));
    } else if (id <= kPrintHelpPortrait) {
        view->setFixedSize(130, 72);
        text(view, "Insert the check like this:", QRect(10, 0, 60, 60));
        picture(view, id, QRect(64, 0, 70, 74));
    } else {
        view->setFixedSize(200, 130);
        text(view, kAlignmentHelp, QRect(10, 10, 180, 110));
    }
    return view;
}

} // namespace

PrintHelpPopup::~PrintHelpPopup() {
    hide();
}

PrintHelpID PrintHelpPopup::current() const {
    // The QPointer turns null if the panel is destroyed elsewhere, while current_ would still name
    // the old help.
    return window_ ? current_ : kPrintHelpNone;
}

QWidget* PrintHelpPopup::window() const {
    return window_.data();
}

void PrintHelpPopup::show(PrintHelpID id, QWidget* control) {
    if (id == kPrintHelpNone || !control) {
        hide();
        return;
    }
    if (window_ && current_ == id)
        return;
    hide();
    QWidget* window = control->window();
    // Beside the control: 6 points in from its left edge, 4 above its middle.
    const QRect r = control->rect();
    // For a control 21 high, the centre is y = 10, so the point is (6, 6) in the control before
    // mapping to its window.
    const QPointF at = control->mapTo(window, QPoint(r.left() + 6, r.center().y() - 4));
    window_ = new TFAttachedWindow(makeView(id), window);
    window_->setObjectName(QStringLiteral("printHelpPopup"));
    window_->setAttachedToPoint(at, window, kSideLeft, 0, false);
    window_->show();
    current_ = id;
}

void PrintHelpPopup::hide() {
    if (window_) {
        window_->hide();
        // Deleting at once clears the QPointer, so window() is null as soon as this returns.
        delete window_.data();
    }
    current_ = kPrintHelpNone;
}
