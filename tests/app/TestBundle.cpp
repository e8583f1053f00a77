// A plug-in bundle for the loader's tests: one item in the "Bundles" menu.

#include "app/base/Bundles.h"

#include <QAction>
#include <QObject>

// Answers the plug-in interface with fixed values, and its one action is the visible sign that it
// was loaded. Switching it on or off succeeds without changing anything.
class TestBundle : public QObject, public TFBundleProtocol {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TFBundleProtocol_iid)
    Q_INTERFACES(TFBundleProtocol)
public:
    QString UUID() const override { return QStringLiteral("6b1f4f0e-test-bundle"); }
    bool canBeDeactivated() const override { return true; }
    QObject* configView() override { return nullptr; }
    QString description() const override { return QStringLiteral("A bundle for the tests"); }
    QString dev() const override { return QStringLiteral("Tallyfold tests"); }
    QString devURL() const override { return QString(); }
    QImage icon() const override { return QImage(); }
    bool initWithObject(QObject* delegate) override {
        // Kept as a plain pointer, not owned and not used further here.
        delegate_ = delegate;
        // Until this call the menu item has no text and no object name.
        item_.setText(QStringLiteral("Test Bundle Item"));
        item_.setObjectName(QStringLiteral("testBundleItem"));
        return true;
    }
    // The action is a member of the bundle. Callers must not delete it, and the pointer ends with
    // the bundle.
    QAction* menuItem() override { return &item_; }
    QString name() const override { return QStringLiteral("Test Bundle"); }
    bool turnOff() override { return true; }
    bool turnOn() override { return true; }
    quint32 version() const override { return 1; }

private:
    QObject* delegate_ = nullptr;
    QAction item_;
};

#include "TestBundle.moc"
