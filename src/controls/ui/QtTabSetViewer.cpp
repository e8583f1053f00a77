/*
 * Shows a tab set as a tab bar whose switches are decided by the owning object. A click is only
 * passed to the owner's clickTab; the bar moves when selectTab is called. The viewer checks bar()
 * before it touches the widget, and adding or selecting a tab blocks the bar's signals.
 */
#include "controls/ui/QtTabSetViewer.h"

#include "core/ui/ViewExtensions.h"

#include <QMouseEvent>
#include <QSignalBlocker>

VetoingTabBar::VetoingTabBar(QWidget* parent, std::function<bool(int)> ask)
    : QTabBar(parent), ask_(std::move(ask)) {
    setDrawBase(true);
    setExpanding(false);
}

// The base class is not called, since it would switch tabs by itself. Clicking tab 2 while tab 0
// is current calls ask_(2) and leaves 0 current until the owner switches. Clicks beside the tabs,
// on the current tab or on a disabled one are swallowed.
void VetoingTabBar::mousePressEvent(QMouseEvent* event) {
    const int offset = tabAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || offset < 0 || offset == currentIndex() ||
        !isTabEnabled(offset)) {
        event->accept();
        return;
    }
    // The switch moves the bar itself when it takes place.
    if (ask_)
        ask_(offset);
    event->accept();
}

QtTabSetViewer::QtTabSetViewer(QWidget* parent, FOTabSet* owner) {
    // The owner must already be held by a shared pointer, or this weak pointer is empty and clicks
    // do nothing. The bar does not keep the owner alive; the lambda locks it for the length of one
    // click.
    std::weak_ptr<FormObj> weak = owner->weak_from_this();
    bar_ = new VetoingTabBar(parent, [weak](int offset) {
        const std::shared_ptr<FormObj> keep = weak.lock();
        auto* tabs = dynamic_cast<FOTabSet*>(keep.get());
        return tabs && tabs->clickTab(int16_t(offset));
    });
    alive_ = bar_;
}

QtTabSetViewer::~QtTabSetViewer() {
    delete bar();
}

QRectF QtTabSetViewer::frame() const {
    return bar() ? QRectF(bar_->geometry()) : QRectF();
}

// The frame's height is not used: 300 by 200 with a size hint 28 high gives a bar of 300 by 28.
void QtTabSetViewer::setFrame(const QRectF& frame) {
    if (bar())
        bar_->setGeometry(frame.x(), frame.y(), int(frame.width()), bar_->sizeHint().height());
}

bool QtTabSetViewer::isHidden() const {
    return !bar() || bar_->isHidden();
}

void QtTabSetViewer::setHidden(bool hidden) {
    if (bar())
        bar_->setHidden(hidden);
}

void QtTabSetViewer::setEnabled(bool enabled) {
    if (bar())
        bar_->setEnabled(enabled);
}

int QtTabSetViewer::intValue() const {
    return bar() ? bar_->currentIndex() : -1;
}

void QtTabSetViewer::setNeedsDisplay() {
    if (bar())
        bar_->update();
}

void QtTabSetViewer::insertTab(int offset, const QString& label) {
    if (!bar())
        return;
    // Qt makes the first tab current and would announce it with currentChanged; filling the bar
    // must not look like a switch.
    const QSignalBlocker quiet(bar_);
    bar_->insertTab(offset, label);
    // A bar made before its first tab has no height yet.
    if (bar_->height() < bar_->sizeHint().height())
        bar_->resize(bar_->width(), bar_->sizeHint().height());
}

void QtTabSetViewer::removeTab(int offset) {
    if (bar())
        bar_->removeTab(offset);
}

void QtTabSetViewer::setTabLabel(int offset, const QString& label) {
    if (bar())
        bar_->setTabText(offset, label);
}

void QtTabSetViewer::setTabEnabled(int offset, bool enabled) {
    if (bar())
        bar_->setTabEnabled(offset, enabled);
}

void QtTabSetViewer::selectTab(int offset) {
    if (!bar())
        return;
    // The selection comes from the program here, so the bar's listeners are not told of it.
    const QSignalBlocker quiet(bar_);
    bar_->setCurrentIndex(offset);
}

void InstallQtTabSetViewers() {
    // The earlier factory is kept for everything else, including a tab view control whose object
    // is not an FOTabSet.
    FormViewerFactory others = GetFormViewerFactory();
    SetFormViewerFactory([others](FormObj& object, const FormViewerRequest& request,
                                  bool* adopted) -> std::unique_ptr<FormViewer> {
        auto* tabs = dynamic_cast<FOTabSet*>(&object);
        if (request.controlType != kControlTabView || !tabs)
            return others ? others(object, request, adopted) : nullptr;
        if (adopted)
            *adopted = false;
        QWidget* view = formViewOf(object.window());
        if (!view)
            return nullptr;
        auto viewer = std::make_unique<QtTabSetViewer>(view, tabs);
        // The bar has no tabs yet, so this settles its place and width; insertTab sees to the
        // height.
        viewer->setFrame(request.rect);
        return viewer;
    });
}
