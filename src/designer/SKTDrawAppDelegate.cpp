/*
 * Runs the designer as a helper of the program that started it: a timer checks that this parent
 * still runs, and the quit begins when it does not. Documents are owned in one list, while a
 * second list of plain pointers keeps them in front-to-back order and a third records which have a
 * window. New and imported templates take the same path, being built, read, adopted and then given
 * a free title. Quitting goes through applicationShouldTerminate, which can refuse, and then
 * applicationWillTerminate. Window callbacks are optional, so each is tested before it is called.
 */
#include "designer/SKTDrawAppDelegate.h"

#include "core/base/DebugLog.h"
#include "designer/DocumentCommands.h"
#include "designer/SKTDrawDocument.h"
#include "platform/PropertyList.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>

#include <unistd.h>

namespace designer {

namespace {

// 33,554,432 bytes; openXMLFiles checks a file's size against this before reading it into memory.
constexpr qint64 kMaxImportBytes = 32LL * 1024 * 1024;

// The program name of a running process, from /proc; empty when it is gone.
QString ProcessName(long pid) {
    // The kernel cuts this name to 15 characters and ends it with a newline, hence the trim.
    // "Tallyfold" has 9 characters, so it survives the cut.
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    // Process 1 or below means the real parent was already gone when the number was taken, so no
    // name is looked up.
    if (pid <= 1 || !comm.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(comm.read(64)).trimmed();
}

} // namespace

// The parent's number is taken once, here. Asking again later would give the process that adopted
// us after the parent died, and the watchdog would test the wrong one.
SKTDrawAppDelegate::SKTDrawAppDelegate()
    : m_localServer(std::make_unique<TFTallyfoldServer>(*this)), m_watchdog(std::make_unique<QTimer>()),
      m_parentPid(long(::getppid())) {
    connect(m_watchdog.get(), &QTimer::timeout, this, &SKTDrawAppDelegate::watchdog);
}

// The global program pointer refers to m_localServer, so it is withdrawn before that member goes.
// The order list holds plain pointers into m_documents and is emptied ahead of the owners.
SKTDrawAppDelegate::~SKTDrawAppDelegate() {
    SetMainProgram(nullptr);
    m_order.clear();
    m_documents.clear();
}

// Returned by reference so that a caller can assign a replacement; an empty function means the
// real process check is used.
std::function<bool()>& SKTDrawAppDelegate::tallyfoldIsRunningCheck() {
    static std::function<bool()> check;
    return check;
}

// Read each time the timer starts, so a new value takes effect at the next start and not on a
// timer already running.
int& SKTDrawAppDelegate::watchdogMs() {
    static int ms = 2000;
    return ms;
}

void SKTDrawAppDelegate::applicationDidFinishLaunching(const QString& linkPath, const QByteArray& token) {
    // The server becomes the main program for documents only after the link is registered; without
    // it they see no program from here.
    if (!linkPath.isEmpty() && m_localServer->registerConnection(linkPath, token))
        SetMainProgram(m_localServer.get());
    m_areWeQuitting = false;
    m_watchdog->start(watchdogMs());
    // Queued with a zero delay, so the message leaves after this method has returned and the event
    // loop runs. Passing this as context drops the call if the delegate is destroyed first.
    if (m_localServer->connectionIsValid())
        QTimer::singleShot(0, this, [this] { m_localServer->sendOneWay("childAppDidLaunch"); });
}

bool SKTDrawAppDelegate::tallyfoldIsRunning() const {
    if (tallyfoldIsRunningCheck())
        return tallyfoldIsRunningCheck()();
    // The program that started us: Tallyfold, or a later edition of it.
    return ProcessName(m_parentPid).startsWith(QLatin1String("Tallyfold"));
}

// The timer stops before the alert, because a modal alert runs its own event loop and a further
// tick would open a second one. If the user cancels the quit the timer starts again, and the
// question returns after another interval.
void SKTDrawAppDelegate::watchdog() {
    if (tallyfoldIsRunning() || m_areWeQuitting)
        return;
    m_watchdog->stop();
    ConsoleLog(QStringLiteral("Formwright is quitting because Tallyfold is not running."));
    if (m_ui.quittingAlert)
        m_ui.quittingAlert(DesignerAlert{
            QStringLiteral("Formwright is quitting because Tallyfold is not running."),
            QStringLiteral("To edit Form templates, run Tallyfold, display a form, and click the 'Customize' "
                           "button.")});
    if (applicationShouldTerminate()) {
        applicationWillTerminate();
        if (m_ui.terminate)
            m_ui.terminate();
    } else {
        m_watchdog->start(watchdogMs());
    }
}

// ---- Documents

std::vector<SKTDrawDocument*> SKTDrawAppDelegate::allDocuments() const {
    // A copy, so a caller may close or raise documents while walking the result.
    return m_order;
}

// Ownership passes to the delegate and the document becomes the front-most. The returned pointer
// stays good until closeDocument.
SKTDrawDocument* SKTDrawAppDelegate::adopt(std::unique_ptr<SKTDrawDocument> document) {
    SKTDrawDocument* doc = document.get();
    m_documents.push_back(std::move(document));
    m_order.insert(m_order.begin(), doc);
    return doc;
}

void SKTDrawAppDelegate::documentBecameFront(SKTDrawDocument* document) {
    const auto it = std::find(m_order.begin(), m_order.end(), document);
    if (it == m_order.end())
        return;
    // Moves one entry to the front and keeps the order of the rest: with A, B, C and C brought
    // forward, the list becomes C, A, B.
    std::rotate(m_order.begin(), it, it + 1);
}

void SKTDrawAppDelegate::makeWindowControllers(SKTDrawDocument* document) {
    if (!hasWindowControllers(document))
        m_windowed.push_back(document);
}

bool SKTDrawAppDelegate::hasWindowControllers(const SKTDrawDocument* document) const {
    return document && std::find(m_windowed.begin(), m_windowed.end(), document) != m_windowed.end();
}

// The order changes even when the server asks for no windows; just the showing is skipped. A
// document that is not open is ignored.
void SKTDrawAppDelegate::raise(SKTDrawDocument* document) {
    if (std::find(m_order.begin(), m_order.end(), document) == m_order.end())
        return;
    documentBecameFront(document);
    if (m_ui.bringToFront && !m_localServer->dontShowWindows())
        m_ui.bringToFront(document);
}

// Both plain-pointer lists drop the document before its owner destroys it. The caller's pointer is
// dead after this.
void SKTDrawAppDelegate::closeDocument(SKTDrawDocument* document) {
    std::erase(m_order, document);
    std::erase(m_windowed, document);
    std::erase_if(m_documents,
                  [document](const std::unique_ptr<SKTDrawDocument>& d) { return d.get() == document; });
}

SKTDrawDocument* SKTDrawAppDelegate::documentWithRecNum(int32_t recNum, int formType) const {
    for (SKTDrawDocument* doc : m_order)
        if (doc->formRecNum() == recNum && doc->formType() == formType)
            return doc;
    return nullptr;
}

// True means the caller may go on, not that something was written: an unedited document and a
// "don't save" answer give true as well. Without a querySave callback the answer counts as Cancel,
// so edits are not lost silently.
bool SKTDrawAppDelegate::saveDocumentModally(SKTDrawDocument& document) {
    if (!document.isDocumentEdited())
        return true;
    raise(&document);
    const DesignerUI::SaveAnswer answer =
        m_ui.querySave ? m_ui.querySave(document) : DesignerUI::SaveAnswer::Cancel;
    if (answer == DesignerUI::SaveAnswer::DontSave)
        return true;
    if (answer == DesignerUI::SaveAnswer::Cancel)
        return false;
    // A template that already has its own writable record is saved in place; a new one or a
    // read-only one has to go through the naming dialog.
    if (document.hasBeenSavedBeforeNow() && !document.isReadOnlyTemplate())
        return document.saveDocumentData();
    if (!m_ui.saveUnderNewNameModally || !m_ui.saveUnderNewNameModally(document)) {
        ConsoleLog(QStringLiteral("User canceled quit."));
        return false;
    }
    return true;
}

// ---- Commands

SKTDrawDocument* SKTDrawAppDelegate::newDocumentWithFormType(int formType) {
    // Starts from the built-in template of this form type when the server has one with a positive
    // record number, and from an empty document otherwise.
    auto doc = std::make_unique<SKTDrawDocument>(formType);
    const std::optional<int32_t> builtIn = m_localServer->recNumForReadOnlyTemplate(formType);
    const std::optional<QByteArray> text =
        builtIn && *builtIn > 0 ? m_localServer->retrieveFormObjects(*builtIn) : std::nullopt;
    if (text && !text->isEmpty()) {
        doc->setReadAsNewDocument(true);
        const bool read = doc->readFromData(*text);
        doc->setReadAsNewDocument(false);
        // A failed read may have left the document half filled, so a fresh one replaces it.
        if (!read)
            doc = std::make_unique<SKTDrawDocument>(formType);
        // Cuts the tie to the built-in record, so documentWithRecNum does not take this copy for
        // the template it came from.
        doc->setFormRecNum(0);
    }
    SKTDrawDocument* result = adopt(std::move(doc));
    result->setFormName(result->nextAvailableTitle());
    if (text && !text->isEmpty())
        makeWindowControllers(result);
    return result;
}

// Each file stands alone: one that fails is skipped and the rest still open. Read and parse errors
// go to the log, while form type and layout errors are also kept in lastError, of which the latest
// is shown once after the loop.
void SKTDrawAppDelegate::openXMLFiles(const QStringList& paths) {
    QString lastError;
    for (const QString& path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxImportBytes) {
            ConsoleLog(QStringLiteral("Unable to read file %1: %2")
                           .arg(QFileInfo(path).fileName(), file.size() > kMaxImportBytes
                                                                ? QStringLiteral("the file is too large")
                                                                : file.errorString()));
            continue;
        }
        const QByteArray data = file.readAll();
        QString parseError;
        const QVariant plist = ReadAnyPropertyList(data, &parseError);
        if (plist.typeId() != QMetaType::QVariantMap) {
            ConsoleLog(QStringLiteral("Error parsing XML document file: %1")
                           .arg(parseError.isEmpty() ? QStringLiteral("not a property list") : parseError));
            continue;
        }
        // Going through a string accepts the type stored either as a number or as text. A missing
        // or non-numeric value gives 0, which has its own message below.
        const int formType = plist.toMap().value(QStringLiteral("FormType")).toString().toInt();
        if (formType < kInvoice || formType > kStatement) {
            lastError =
                formType == 0
                    ? QStringLiteral("Unable to open XML file--not a Formwright file.")
                    : QStringLiteral("Unable to open XML file with unknown form type %1.").arg(formType);
            ConsoleLog(lastError);
            continue;
        }
        auto doc = std::make_unique<SKTDrawDocument>(formType);
        if (!doc->readFromData(data)) {
            lastError = QStringLiteral("Unable to read layout document.");
            continue;
        }
        doc->setFormRecNum(0);
        // Just the last suffix is removed, so "Letter.v2.xml" is named "Letter.v2". If another
        // open document has that name, nextAvailableTitle replaces it with an "Untitled" one.
        doc->setFormName(QFileInfo(path).completeBaseName());
        SKTDrawDocument* opened = adopt(std::move(doc));
        opened->setFormName(opened->nextAvailableTitle());
        makeWindowControllers(opened);
        if (m_ui.bringToFront)
            m_ui.bringToFront(opened);
    }
    if (!lastError.isEmpty() && m_ui.presentError)
        m_ui.presentError(lastError);
}

void SKTDrawAppDelegate::importFWFile() {
    if (!m_ui.chooseImportFiles)
        return;
    const QStringList files = m_ui.chooseImportFiles();
    if (!files.isEmpty())
        openXMLFiles(files);
}

void SKTDrawAppDelegate::openTemplate() {
    if (m_ui.showOpenTemplateWindow)
        m_ui.showOpenTemplateWindow();
}

void SKTDrawAppDelegate::deleteTemplate() {
    if (m_ui.showDeleteTemplateWindow)
        m_ui.showDeleteTemplateWindow(0);
}

void SKTDrawAppDelegate::openFWHelp() {
    m_localServer->showFWHelp();
}

bool SKTDrawAppDelegate::templateNameIsUnique(const QString& name, const QString& formTypeDigits) {
    return !m_localServer->formExistsWithName(name, formTypeDigits.toInt());
}

SKTDrawAppDelegate::MenuState SKTDrawAppDelegate::validateMenuItem(DelegateCommand command, int tag) {
    MenuState s;
    // Both must hold, since the parent may be running without a valid link. The delete command
    // tests this first and so does not ask for templates over a dead link.
    const bool linked = tallyfoldIsRunning() && m_localServer->connectionIsValid();
    switch (command) {
    case DelegateCommand::SetFormType:
        s.checked = !m_order.empty() && m_order.front()->formType() == tag;
        break;
    case DelegateCommand::DeleteTemplate:
        s.enabled = linked && !m_localServer->deletableTemplates().isEmpty();
        break;
    case DelegateCommand::OpenTemplate:
        s.enabled = linked;
        break;
    case DelegateCommand::NewTemplate:
    case DelegateCommand::RunPageLayout:
    case DelegateCommand::Other:
        break;
    }
    return s;
}

// ---- Quit

bool SKTDrawAppDelegate::applicationShouldTerminate() {
    // Set before doSave, which may show dialogs, so that a watchdog tick during them does nothing.
    // A refused quit clears it again, or the watchdog would stay silent for good.
    m_areWeQuitting = true;
    if (m_localServer->templatesOpenForEditing().isEmpty() || m_localServer->doSave())
        return true;
    m_areWeQuitting = false;
    return false;
}

void SKTDrawAppDelegate::applicationWillTerminate() {
    m_watchdog->stop();
    m_localServer->sendOneWay("childAppDidQuit");
}

// Closes the link first, since exitNow ends the process; applicationShouldTerminate is bypassed
// and no save question appears.
void SKTDrawAppDelegate::quitAtOnce() {
    m_localServer->unregisterConnection();
    if (m_ui.exitNow)
        m_ui.exitNow(0);
}

bool SKTDrawAppDelegate::handleFormatChangeWithSelector(const QString& name, const QVariant& value) {
    SKTDrawDocument* document = m_ui.currentDocument ? m_ui.currentDocument() : nullptr;
    // The null test guards the selection call, so no current document gives false without trying
    // the change.
    return document && PerformFormatChange(document->getSelectedObjects(), name, value);
}

} // namespace designer
