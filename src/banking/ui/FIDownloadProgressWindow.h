#pragma once

// The directory refresh's progress window: a progress bar and a Cancel button that stops the updater.

#include "banking/FIDownloadController.h"

#include <QPointer>
#include <QWidget>

class QProgressBar;

namespace banking {

class FIDownloadProgressWindow : public QWidget {
    Q_OBJECT
public:
    FIDownloadProgressWindow();
    QProgressBar* progressBar() const { return m_bar; }

private:
    QProgressBar* m_bar = nullptr;
};

// The controller's view over one window made when first shown.
class FIDownloadProgressPresenter : public FIDownloadProgressView {
public:
    ~FIDownloadProgressPresenter() override;
    void setMaximum(unsigned maximum) override;
    void setValue(unsigned value) override;
    FIDownloadProgressWindow* window() const { return m_window; }

private:
    FIDownloadProgressWindow& shown();
    QPointer<FIDownloadProgressWindow> m_window;
};

} // namespace banking
