#pragma once

// A small window of the company document: it is in the document's list of windows while it is open, so it
// closes with the company, and leaves the list when it closes. Released when closed, it goes itself on a
// later turn.

#include "app/document/WinGlue.h"

#include <QObject>
#include <QWidget>

#include <memory>

class TFCompanyFileDoc;

class DocumentWindowController : public QObject, public WindowControllerInfo {
    Q_OBJECT
public:
    DocumentWindowController(TFCompanyFileDoc& document, const QString& name);
    ~DocumentWindowController() override;

    QWidget* widget() const { return m_window.get(); }
    // Shows the window in front.
    void showWindow();
    bool isClosed() const { return m_closed; }

    TFWindowRef window() const override { return m_window.get(); }
    void close() override;
    bool performClose() override;
    void setReleasedWhenClosed(bool on) override { m_released = on; }

Q_SIGNALS:
    void windowWillClose();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void finishClose();

    std::unique_ptr<QWidget> m_window;
    bool m_closed = false;
    bool m_released = false;
};
