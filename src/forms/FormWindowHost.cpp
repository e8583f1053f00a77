/*
 * Supplies do-nothing defaults for the form window host, the pointer to the registered host, and a
 * headless host driven by its public members. Callers go through TFFormWindowHost, which falls
 * back to the defaults while gHost is null. SetFormWindowHost swaps the pointer and hands back the
 * old one, so nested registrations can be undone in reverse order. In the scripted host some
 * recorded calls shape later answers: makeFirstResponder feeds responderChain, and growFrame feeds
 * baseViewSize.
 */
#include "forms/FormWindowHost.h"

// ---- The null host ---------------------------------------------------------------------------------------

QList<QObject*> FormWindowHost::responderChain(TFWindowRef) const {
    return {};
}
bool FormWindowHost::makeFirstResponder(TFWindowRef, QObject*) {
    return false;
}
QObject* FormWindowHost::nextValidKeyView(QObject*) const {
    return nullptr;
}
QObject* FormWindowHost::previousValidKeyView(QObject*) const {
    return nullptr;
}
QObject* FormWindowHost::initialFirstResponder(TFWindowRef) const {
    return nullptr;
}
void FormWindowHost::setInitialFirstResponder(TFWindowRef, QObject*) {}
QObject* FormWindowHost::contentView(TFWindowRef) const {
    return nullptr;
}
bool FormWindowHost::autorecalculatesKeyViewLoop(TFWindowRef) const {
    return false;
}
void FormWindowHost::recalculateKeyViewLoop(TFWindowRef) {}
bool FormWindowHost::isViewHidden(QObject*) const {
    return false;
}
bool FormWindowHost::controlTakesTabFocus(QObject*) const {
    return false;
}
bool FormWindowHost::isKeyWindow(TFWindowRef) const {
    return false;
}
bool FormWindowHost::isMainWindow(TFWindowRef) const {
    return false;
}
TFWindowRef FormWindowHost::keyWindow() const {
    return nullptr;
}
bool FormWindowHost::isVisible(TFWindowRef) const {
    return false;
}
void FormWindowHost::chooseWindow(TFWindowRef) {}
void FormWindowHost::showReferencedWindow(TFWindowRef) {}
void FormWindowHost::showWindow(TFWindowRef) {}
bool FormWindowHost::hasAttachedSheet(TFWindowRef) const {
    return false;
}
bool FormWindowHost::isSheet(TFWindowRef) const {
    return false;
}
bool FormWindowHost::controllerClaimsWindow(TFWindowRef) const {
    return false;
}
// Returns at once, so the caller carries on as if the modal run had already ended.
void FormWindowHost::runModal(TFWindowRef, TFWindowRef) {}
void FormWindowHost::endModal(TFWindowRef) {}
QSizeF FormWindowHost::baseViewSize(TFWindowRef) const {
    // A default QSizeF is invalid, -1 by -1, not 0 by 0.
    return {};
}
void FormWindowHost::growFrame(TFWindowRef, double, double) {}
FormWord FormWindowHost::sendWindowMessage(TFWindowRef, int16_t, FormWord, FormWord) {
    return 0;
}
void FormWindowHost::showHelp(TFWindowRef, int16_t) {}
void FormWindowHost::setFormNotices(FormMgr&, bool) {}
void FormWindowHost::closeRuncalcWindow() {}
void FormWindowHost::formSizeLimitsChanged(TFWindowRef) {}
QPointF FormWindowHost::mousePosition(TFWindowRef) const {
    return {};
}
QPointF FormWindowHost::formViewToGlobal(TFWindowRef, const QPointF& point) const {
    return point;
}
void FormWindowHost::setCursorShape(TFWindowRef, const QCursor&) {}

namespace {
FormWindowHost* gHost = nullptr;
} // namespace

// The reference is to the host of this moment; one kept across a SetFormWindowHost call does not
// follow the change.
FormWindowHost& TFFormWindowHost() {
    static FormWindowHost nullHost;
    return gHost ? *gHost : nullHost;
}

FormWindowHost* SetFormWindowHost(FormWindowHost* host) {
    FormWindowHost* previous = gHost;
    gHost = host;
    return previous;
}

// ---- The scripted host -----------------------------------------------------------------------------------

QList<QObject*> ScriptedFormWindowHost::responderChain(TFWindowRef window) const {
    QList<QObject*> chain;
    for (QObject* o = focus.value(window); o; o = o->parent()) {
        chain.append(o);
        if (o == window)
            break;
    }
    return chain;
}

bool ScriptedFormWindowHost::makeFirstResponder(TFWindowRef window, QObject* view) {
    // A refusal leaves the window's earlier focus entry in place.
    if (!view || refusesFocus.contains(view) || hiddenViews.contains(view))
        return false;
    focus.insert(window, view);
    return true;
}

void ScriptedFormWindowHost::showReferencedWindow(TFWindowRef window) {
    // Only a window that was not yet visible becomes key. A second call adds to shown again but
    // not to visible.
    if (!visible.contains(window)) {
        visible.append(window);
        key = window;
    }
    shown.append(window);
}

// Unlike showReferencedWindow, this leaves key unchanged.
void ScriptedFormWindowHost::showWindow(TFWindowRef window) {
    if (!visible.contains(window))
        visible.append(window);
    shown.append(window);
}

void ScriptedFormWindowHost::runModal(TFWindowRef window, TFWindowRef sheetParent) {
    // Recorded before the callback, so duringModal can already find its own run at the end of
    // modalRuns.
    modalRuns.append(ModalRun{window, sheetParent});
    if (duringModal)
        duringModal();
}

void ScriptedFormWindowHost::growFrame(TFWindowRef window, double dw, double dh) {
    frameGrowths.append(QSizeF(dw, dh));
    // Set baseSizes first: 300 by 200 grown by (0, 25) becomes 300 by 225, but a window without an
    // entry starts from -1 by -1.
    const QSizeF size = baseSizes.value(window);
    baseSizes.insert(window, QSizeF(size.width() + dw, size.height() + dh));
}

FormWord ScriptedFormWindowHost::sendWindowMessage(TFWindowRef window, int16_t message, FormWord word,
                                                   FormWord param) {
    // Recorded before windowProc runs, so messages it sends in turn are listed after this one.
    windowMessages.append(WindowMessage{window, message, word, param});
    return windowProc ? windowProc(window, message, word, param) : 0;
}

void ScriptedFormWindowHost::setCursorShape(TFWindowRef, const QCursor& cursor) {
    cursorShapes.append(cursor.shape());
}
