#pragma once

#include "core/base/Progress.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// The progress window of a run: a line of text, the bar, a second line at the bar and, for a run that can
// be cancelled, a Cancel button. Application-modal while it is up; it only sets a flag when the user cancels.
class WorkingMsgWindow : public QDialog, public WorkingView {
    Q_OBJECT
public:
    explicit WorkingMsgWindow(QWidget* parent = nullptr);
    ~WorkingMsgWindow() override;

    void setShowCancelButton(bool show) override;
    void setIndeterminate() override;
    void restoreFrame(const QString& autosaveName) override;
    void centre() override;
    void setTitle(const QString& title) override;
    void setProgressText(const QString& text) override;
    void setBarText(const QString& text) override;
    void setBarPercent(int percent) override;
    void showWindow() override;
    bool runModalSessionOnce() override;
    void closeWindow() override;

    QLabel* progressText() const { return progressText_; }
    QProgressBar* progressIndicator() const { return progressIndicator_; }
    QLabel* progressBarText() const { return progressBarText_; }
    QPushButton* cancelButton() const { return cancelButton_; }

    // Registers this window as the progress window of every run.
    static void install();

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void cancelPressed();

    QLabel* progressText_;
    QProgressBar* progressIndicator_;
    QLabel* progressBarText_;
    QPushButton* cancelButton_;
    QString autosaveName_;
    bool showCancel_ = true;
};
