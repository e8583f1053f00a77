#pragma once

// How the core puts an alert before the user without knowing the window toolkit. The application registers
// the Qt Widgets presenter at start-up; tests register a ScriptedAlertPresenter. Without one, alerts are
// written to the console and answer 0 (nothing pressed), so a headless run never blocks or confirms.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <memory>

// A window as the core passes it around: a QWidget in the Qt interface, or any object that stands for one.
using TFWindowRef = QObject*;

// One alert, ready to show: texts and buttons already resolved.
struct AlertRequest {
    enum class Style { Critical, Warning, Informational };

    int16_t kind = 1; // 0 stop, 1 note, 2 caution
    Style style = Style::Warning;
    QString windowTitle;     // empty: none
    QString message;         // the bold text; empty: none
    QString informativeText; // the smaller text
    bool hasInformativeText = false;
    // The long part (every row of a list) under the summary, in a scrolled area of its own; empty: none.
    QString detailedText;
    QStringList buttons;         // titles in the order shown (1 to 3)
    QChar otherKeyEquivalent;    // key that presses the third kind of button ("No", "Cancel" ...); null: none
    int otherButtonPosition = 0; // 1-based place of that button, 0 when it is not shown
    int defaultButton = 1;       // 1-based place of the button that Return presses
    int escapeButton = 0;        // 1-based place of the button that Escape presses, 0: none
    bool showsSuppressionCheckBox = false;
    TFWindowRef sheetParent =
        nullptr; // show as a window-modal sheet on this window; nullptr: application-modal
};

// What the user did: the 1-based place of the button pressed (0 for anything else) and the check box.
struct AlertResponse {
    int button = 0;
    bool checkBoxOn = false;
};

class AlertPresenter {
public:
    virtual ~AlertPresenter() = default;
    // Shows the alert and waits for the answer (a nested modal loop in the real interface).
    virtual AlertResponse present(const AlertRequest& request) = 0;
    // True when the window is given, visible, has no sheet attached and is not itself a sheet.
    virtual bool canBeSheeted(TFWindowRef window) const = 0;
    // The application's main window, nullptr when there is none.
    virtual TFWindowRef mainWindow() const { return nullptr; }
    // Runs a window modally (as a sheet on the parent when one is given) and answers its response.
    virtual int runModal(TFWindowRef window, TFWindowRef sheetParent, int defaultResult) {
        return defaultResult;
    }
    // Ends the application's current modal run with this response (the run then answers it); nothing
    // when no modal run is up.
    virtual void stopModal(int response) {}
};

// The registered presenter (the headless default when none is registered).
AlertPresenter& TFAlertPresenter();
// Registers a presenter (not owned) and answers the previous one; nullptr restores the headless default.
AlertPresenter* SetAlertPresenter(AlertPresenter* presenter);

// A presenter for tests: records every request and answers from a queue of responses (button 1 when the
// queue is empty). Windows listed in `sheetableWindows` can take a sheet.
class ScriptedAlertPresenter : public AlertPresenter {
public:
    AlertResponse present(const AlertRequest& request) override;
    bool canBeSheeted(TFWindowRef window) const override;
    TFWindowRef mainWindow() const override { return mainWindowRef; }
    int runModal(TFWindowRef window, TFWindowRef sheetParent, int defaultResult) override;
    void stopModal(int response) override { stoppedModal.push_back(response); }

    void answer(int button, bool checkBoxOn = false) { responses.push_back({button, checkBoxOn}); }

    std::deque<AlertResponse> responses;
    QList<AlertRequest> shown;
    QList<TFWindowRef> sheetableWindows;
    TFWindowRef mainWindowRef = nullptr;
    int modalRuns = 0;
    QList<int> stoppedModal; // the responses given to stopModal
};

// Registers a presenter for the lifetime of the object.
class ScopedAlertPresenter {
public:
    explicit ScopedAlertPresenter(AlertPresenter* presenter) : previous_(SetAlertPresenter(presenter)) {}
    ~ScopedAlertPresenter() { SetAlertPresenter(previous_); }
    ScopedAlertPresenter(const ScopedAlertPresenter&) = delete;
    ScopedAlertPresenter& operator=(const ScopedAlertPresenter&) = delete;

private:
    AlertPresenter* previous_;
};
