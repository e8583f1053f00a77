/*
 * Each text change queues forceAutosize, which sets the field's height and then keeps the cursor
 * in view if the field has focus. The height is a whole multiple of the collapsed height, and the
 * difference from the old height travels up the parents, moving siblings and resizing containers.
 * The notice goes out after that and the signal last, so listeners see the finished layout. The
 * field starts collapsed, so it does not grow with its text until setCollapsed(false).
 */
#include "kit/VerticallyExpandingTextField.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <cmath>

#include "core/base/NotificationBus.h"

VerticallyExpandingTextField::VerticallyExpandingTextField(QWidget* parent) : QPlainTextEdit(parent) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The layout is finished when the change has been processed: size on the next turn.
    connect(document(), &QTextDocument::contentsChanged, this,
            [this] { QTimer::singleShot(0, this, [this] { forceAutosize(); }); });
}

void VerticallyExpandingTextField::setCollapsed(bool on) {
    if (on == m_collapsed)
        return;
    m_collapsed = on;
    forceAutosize();
}

void VerticallyExpandingTextField::setStringValue(const QString& text) {
    setPlainText(text.isNull() ? QString() : text);
}

void VerticallyExpandingTextField::forceAutosize() {
    autosizeHeight();
    if (hasFocus())
        ensureCursorVisible();
}

int VerticallyExpandingTextField::usedTextHeight() const {
    const QMargins m = contentsMargins();
    // A plain text edit's layout reports its height in lines, not pixels, hence the multiplication
    // by the line spacing.
    const double lines = document()->documentLayout()->documentSize().height();
    return int(std::ceil(lines * fontMetrics().lineSpacing() + document()->documentMargin() * 2)) + m.top() +
           m.bottom();
}

void VerticallyExpandingTextField::autosizeHeight() {
    // Stays set until the signal has been handled, so a listener that asks for another sizing
    // cannot start a nested one.
    if (m_sizing)
        return;
    m_sizing = true;
    // Zero means no unit yet: the height at the first sizing becomes the unit.
    if (m_collapsedHeight == 0)
        m_collapsedHeight = height();
    int target = m_collapsedHeight;
    if (!m_collapsed && m_collapsedHeight > 0) {
        const int used = usedTextHeight();
        // Rounds up to whole units: with a unit of 22 and 50 used, 71 / 22 gives 3, so the target
        // is 66.
        target = std::max(m_collapsedHeight,
                          (used + m_collapsedHeight - 1) / m_collapsedHeight * m_collapsedHeight);
    }
    // Negative when the field shrinks; siblings then move up and parents get smaller.
    const int growth = target - height();
    if (growth != 0) {
        // Top-left coordinates: the top stays and the field grows downward.
        setFixedHeight(target);
        if (m_superviewsExpand)
            autosizeSuperviewOfView(this, growth);
        NotificationCenter::defaultCenter().post(
            TFNotice{QString::fromLatin1(kTextFieldDidExpandNotice),
                     NoticeValue::pointer(this),
                     {{QString::fromLatin1(kTextFieldGrowthKey), growth}}});
        Q_EMIT didExpand(growth);
    }
    m_sizing = false;
}

void VerticallyExpandingTextField::autosizeSuperviewOfView(QWidget* view, int growth) {
    QWidget* super = view->parentWidget();
    if (!super)
        return;
    // Siblings whose top is not above the view's move with the bottom; the others stay.
    for (QObject* child : super->children()) {
        auto* sibling = qobject_cast<QWidget*>(child);
        if (!sibling || sibling == view || sibling->isWindow())
            continue;
        if (sibling->y() >= view->y())
            sibling->move(sibling->x(), sibling->y() + growth);
    }
    if (super->isWindow()) {
        super->resize(super->width(), super->height() + growth);
        return;
    }
    // A scroll area's content grows and the area keeps its own size.
    if (super->parentWidget() && qobject_cast<QAbstractScrollArea*>(super->parentWidget()->parentWidget())) {
        // The content's parent is the viewport and its grandparent the area, hence two steps up;
        // the walk ends here.
        super->resize(super->width(), super->height() + growth);
        return;
    }
    super->resize(super->width(), super->height() + growth);
    autosizeSuperviewOfView(super, growth);
}
