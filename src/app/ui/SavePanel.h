#pragma once

// One modal save panel set up in one call: it enforces a required extension, runs the caller's check on
// the chosen file and can refuse the company file that is open. The panel is Qt's own (not the desktop's)
// dialog, so tests can fill in its name field and press its buttons.

#include <QFileDialog>
#include <QPointer>

#include <functional>
#include <memory>

class TFSavePanel;

class TFSavePanelHelper {
public:
    using FileCheck = std::function<bool(const QString& path)>;

    // currentDataFileError: the message shown when the user picks the open company file (0: allowed).
    static std::unique_ptr<TFSavePanelHelper>
    savePanel(const QString& dialogTitle, const QString& message, const QString& saveFileName,
              int32_t currentDataFileError, const QString& requiredExtension, bool allowOtherExtensions);
    ~TFSavePanelHelper();

    void setCheckFileCallBack(FileCheck check) { m_check = std::move(check); }
    // Runs the panel once: the chosen file, or empty when cancelled. The panel is gone afterwards.
    QString doOnceAndReturnURL();
    // The panel, for further set-up by the caller; nullptr once it has run.
    QFileDialog* panel() const;
    // Called with the panel while it runs (tests fill it in from here).
    static void setRunObserver(std::function<void(QFileDialog&)> observer);

    // What the panel does with a name the user confirms: the name with the required extension, and
    // whether it may be used (a refusal may show a message).
    QString nameWithRequiredExtension(const QString& name) const;
    bool acceptsFile(const QString& path) const;

private:
    TFSavePanelHelper() = default;
    friend class TFSavePanel;

    QPointer<TFSavePanel> m_panel;
    QString m_saveFileName;
    int32_t m_currentDataFileError = 0;
    QString m_requiredExtension;
    FileCheck m_check;
};
