#pragma once

// Plug-in bundles: shared libraries in the bundle folders that add an item to the "Bundles" menu. Code is
// loaded only from the user's own bundle folder and the local machine's, and only from a file that, with
// every folder above it up to the bundle folder, belongs to the user or to root and that nobody else may
// write; anything else is skipped with one log line naming it.

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtPlugin>

#include <memory>
#include <vector>

class QAction;
class QPluginLoader;

// What a bundle's principal class offers. The program itself calls only initWithObject and menuItem.
class TFBundleProtocol {
public:
    virtual ~TFBundleProtocol() = default;
    virtual QString UUID() const = 0;
    virtual bool canBeDeactivated() const = 0;
    // The bundle's settings view (a widget), or nullptr.
    virtual QObject* configView() = 0;
    virtual QString description() const = 0;
    virtual QString dev() const = 0;
    virtual QString devURL() const = 0;
    virtual QImage icon() const = 0;
    // Called once with the application delegate; false: the bundle is not used.
    virtual bool initWithObject(QObject* delegate) = 0;
    // The item for the "Bundles" menu; the bundle keeps it.
    virtual QAction* menuItem() = 0;
    virtual QString name() const = 0;
    virtual bool turnOff() = 0;
    virtual bool turnOn() = 0;
    virtual quint32 version() const = 0;
};

#define TFBundleProtocol_iid "com.norvane.Tallyfold.TFBundleProtocol/1"
Q_DECLARE_INTERFACE(TFBundleProtocol, TFBundleProtocol_iid)

class TFBundles {
public:
    TFBundles();
    ~TFBundles();
    TFBundles(const TFBundles&) = delete;
    TFBundles& operator=(const TFBundles&) = delete;

    // The folders searched, in order: the user's, then the local machine's.
    static QStringList searchFolders();
    // Tests search other folders (empty: the standard ones).
    static void setSearchFolders(const QStringList& folders);
    // Makes sure the user's bundle folder exists (private to the user); its path, or empty.
    static QString setUpBundlesDir();
    // Whether the file may be loaded: it and every folder above it up to the root folder belong to this
    // user or to root, are no links, and nobody else may write them.
    static bool isTrustedLocation(const QString& file, const QString& root);

    // Loads the bundles once (later calls answer the same) with the delegate given to each.
    const std::vector<TFBundleProtocol*>& loadTFBundles(QObject* delegate);
    const std::vector<TFBundleProtocol*>& tfBundles() const { return bundles_; }

private:
    bool loaded_ = false;
    std::vector<std::unique_ptr<QPluginLoader>> loaders_;
    std::vector<TFBundleProtocol*> bundles_;
};
