#pragma once

#include "core/base/CrashHandler.h"

#include <QApplication>

// The program's application object: an exception that escapes an event handler is shown to the user and
// the program goes on, instead of ending it.
class TFApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        return DeliverCatchingExceptions([&] { return QApplication::notify(receiver, event); });
    }
};
