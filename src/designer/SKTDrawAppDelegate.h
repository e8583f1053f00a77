#pragma once

// Formwright's application delegate: the launch, the 2-second watchdog on the main program, the commands
// that make, open, import and delete templates, menu validation and the quit. It owns the open documents;
// the windows it shows come through DesignerUI, which the program's start-up fills.

#include "designer/TFTallyfoldServer.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace designer {

class SKTDrawDocument;

// What the delegate needs of the windows.
struct DesignerUI {
    enum class SaveAnswer { Save, DontSave, Cancel };
    // "Do you want to save ..." in front of the document's window.
    std::function<SaveAnswer(SKTDrawDocument&)> querySave;
    // The modal save dialog, which names and saves the template: false when the user cancelled it.
    std::function<bool(SKTDrawDocument&)> saveUnderNewNameModally;
    // Makes the designer the active program, the document's window (if any) in front.
    std::function<void(SKTDrawDocument*)> bringToFront;
    std::function<void()> showOpenTemplateWindow;
    // 0: any deletable template.
    std::function<void(int32_t recNum)> showDeleteTemplateWindow;
    // The watchdog's modal alert.
    std::function<void(const DesignerAlert&)> quittingAlert;
    // An application-modal error alert.
    std::function<void(const QString&)> presentError;
    // The import's file dialog; empty when cancelled.
    std::function<QStringList()> chooseImportFiles;
    // Ends the event loop (the quit went ahead).
    std::function<void()> terminate;
    // Ends the process at once with this status, saving nothing.
    std::function<void(int status)> exitNow;
    // The document of the template window the user works in; nullptr for none.
    std::function<SKTDrawDocument*()> currentDocument;
};

// The menu commands the delegate validates.
enum class DelegateCommand { SetFormType, NewTemplate, RunPageLayout, DeleteTemplate, OpenTemplate, Other };

class SKTDrawAppDelegate : public QObject {
    Q_OBJECT
public:
    SKTDrawAppDelegate();
    ~SKTDrawAppDelegate() override;

    DesignerUI& ui() { return m_ui; }
    TFTallyfoldServer& localServer() { return *m_localServer; }

    // Registers the link (when a socket was given), starts the watchdog and tells the main program we
    // launched. No untitled document is made.
    void applicationDidFinishLaunching(const QString& linkPath, const QByteArray& token);
    // The process that started the designer still runs and is the main program.
    bool tallyfoldIsRunning() const;
    // Tests stand in for the process check.
    static std::function<bool()>& tallyfoldIsRunningCheck();
    static int& watchdogMs();
    void watchdog();
    bool areWeQuitting() const { return m_areWeQuitting; }

    // ---- Documents: front-most first
    std::vector<SKTDrawDocument*> allDocuments() const;
    // A formatting change by name ("lineColorChanged:" ...) on the current document's selection; false
    // without a document and for a name that is no change, which changes nothing.
    bool handleFormatChangeWithSelector(const QString& name, const QVariant& value);
    SKTDrawDocument* adopt(std::unique_ptr<SKTDrawDocument> document);
    void raise(SKTDrawDocument* document);
    // The user brought the document's window forward: it becomes the front-most, nothing is shown.
    void documentBecameFront(SKTDrawDocument* document);
    // The document shows in a template window; one made without template text has none.
    void makeWindowControllers(SKTDrawDocument* document);
    bool hasWindowControllers(const SKTDrawDocument* document) const;
    void closeDocument(SKTDrawDocument* document);
    // The open document of that record number and form type.
    SKTDrawDocument* documentWithRecNum(int32_t recNum, int formType) const;
    // Asks about unsaved changes and saves; false when the user cancelled or the save failed.
    bool saveDocumentModally(SKTDrawDocument& document);

    // ---- Commands
    SKTDrawDocument* newDocumentWithFormType(int formType);
    void openXMLFiles(const QStringList& paths);
    void importFWFile();
    void openTemplate();
    void deleteTemplate();
    void openFWHelp();
    bool templateNameIsUnique(const QString& name, const QString& formTypeDigits);
    struct MenuState {
        bool enabled = true;
        bool checked = false;
        // The item's title when it changes with the state; empty keeps the table's.
        QString title;
    };
    MenuState validateMenuItem(DelegateCommand command, int tag);

    // ---- Quit
    // False when an edited template was not saved; the designer then runs on.
    bool applicationShouldTerminate();
    void applicationWillTerminate();
    // The main program's doQuit: the link closes and the process ends, nothing saved.
    void quitAtOnce();

private:
    std::unique_ptr<TFTallyfoldServer> m_localServer;
    std::unique_ptr<QTimer> m_watchdog;
    std::vector<std::unique_ptr<SKTDrawDocument>> m_documents;
    // Front-most first.
    std::vector<SKTDrawDocument*> m_order;
    std::vector<const SKTDrawDocument*> m_windowed;
    DesignerUI m_ui;
    long m_parentPid = 0;
    bool m_areWeQuitting = false;
};

} // namespace designer
