#include "core/ui/QtAlertPresenter.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace {
QWidget* widgetOf(TFWindowRef window) {
    QWidget* w = qobject_cast<QWidget*>(window);
    return w ? w->window() : nullptr;
}

bool isSheet(const QWidget* w) {
    return w->isWindow() && w->parentWidget() && w->windowModality() == Qt::WindowModal;
}

bool hasSheet(const QWidget* w) {
    for (const QObject* child : w->children()) {
        const QWidget* c = qobject_cast<const QWidget*>(child);
        if (c && c->isVisible() && isSheet(c))
            return true;
    }
    return false;
}

// The log line of an internal error keeps the carriage returns of its format; show them as line breaks.
QString displayText(const QString& s) {
    QString t = s;
    return t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

// About twenty lines of the box's text: a longer one would make a box taller than a small screen.
constexpr qsizetype kLongestShownText = 1200;

// A text too long for the box is shown to the end of its last sentence that fits, and given whole in the
// details, so that the box fits the screen whatever its caller wrote.
std::pair<QString, QString> shownAndDetails(const AlertRequest& request) {
    const QString text = displayText(request.informativeText);
    QString details = displayText(request.detailedText);
    if (text.size() <= kLongestShownText)
        return {text, details};
    qsizetype end = text.lastIndexOf(QLatin1String(". "), kLongestShownText);
    end = end > 0 ? end + 1 : kLongestShownText;
    details = text + (details.isEmpty() ? QString() : QStringLiteral("\n\n") + details);
    return {text.left(end) + QStringLiteral(" \u2026"), details};
}
} // namespace

QString QtAlertPresenter::suppressionText() {
    return QApplication::translate("Alert", "Do not show this message again");
}

AlertResponse QtAlertPresenter::present(const AlertRequest& request) {
    // The window the alert is over: without a sheet parent, the one the user is in. It owns the box, so
    // that the window manager keeps the box above it and gives it back the keyboard, and no other
    // window (the main window) comes forward when the box goes.
    const QPointer<QWidget> before =
        QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
    QWidget* parent = request.sheetParent ? widgetOf(request.sheetParent) : before.data();
    QMessageBox box(parent);
    box.setWindowModality(request.sheetParent ? Qt::WindowModal : Qt::ApplicationModal);
    box.setIcon(request.kind == 0   ? QMessageBox::Critical
                : request.kind == 2 ? QMessageBox::Warning
                                    : QMessageBox::Information);
    if (!request.windowTitle.isEmpty())
        box.setWindowTitle(request.windowTitle);
    if (!request.message.isEmpty())
        box.setText(displayText(request.message));
    const auto [shown, details] = shownAndDetails(request);
    if (request.hasInformativeText)
        box.setInformativeText(shown);
    // The box's own details area: hidden behind its Show Details button, scrolled once shown.
    if (!details.isEmpty())
        box.setDetailedText(details);

    QList<QPushButton*> buttons;
    for (qsizetype i = 0; i < request.buttons.size(); ++i) {
        // One role for all keeps the buttons in the order asked for.
        QPushButton* b = box.addButton(request.buttons[i], QMessageBox::ActionRole);
        if (int(i + 1) == request.otherButtonPosition && !request.otherKeyEquivalent.isNull())
            b->setShortcut(QKeySequence(QString(request.otherKeyEquivalent)));
        buttons << b;
    }
    if (request.defaultButton >= 1 && request.defaultButton <= buttons.size())
        box.setDefaultButton(buttons[request.defaultButton - 1]);
    if (request.escapeButton >= 1 && request.escapeButton <= buttons.size())
        box.setEscapeButton(buttons[request.escapeButton - 1]);
    if (request.showsSuppressionCheckBox)
        box.setCheckBox(new QCheckBox(suppressionText(), &box)); // owned by the box

    box.exec();
    // On a display without a window manager nobody hands the keyboard on: the window the user was in
    // takes it again.
    if (before && before->isVisible() && QApplication::activeWindow() != before->window())
        before->window()->activateWindow();

    AlertResponse response;
    response.button = int(buttons.indexOf(qobject_cast<QPushButton*>(box.clickedButton()))) + 1;
    response.checkBoxOn = box.checkBox() && box.checkBox()->isChecked();
    return response;
}

bool QtAlertPresenter::canBeSheeted(TFWindowRef window) const {
    QWidget* w = qobject_cast<QWidget*>(window);
    return w && w->isVisible() && !isSheet(w) && !hasSheet(w);
}

TFWindowRef QtAlertPresenter::mainWindow() const {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w) && w->isVisible())
            return w;
    return QApplication::activeWindow();
}

int QtAlertPresenter::runModal(TFWindowRef window, TFWindowRef sheetParent, int defaultResult) {
    QDialog* dialog = qobject_cast<QDialog*>(window);
    if (!dialog)
        return defaultResult;
    const bool sheet = sheetParent && canBeSheeted(sheetParent);
    if (sheet && dialog->parentWidget() != widgetOf(sheetParent))
        dialog->setParent(widgetOf(sheetParent), dialog->windowFlags());
    dialog->setWindowModality(sheet ? Qt::WindowModal : Qt::ApplicationModal);
    const int result = dialog->exec();
    dialog->hide();
    return result;
}

void QtAlertPresenter::stopModal(int response) {
    // A modal run here is a dialog's exec: ending the dialog ends the run with its result.
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
        dialog->done(response);
}

void InstallQtAlertPresenter() {
    static QtAlertPresenter presenter;
    SetAlertPresenter(&presenter);
}
