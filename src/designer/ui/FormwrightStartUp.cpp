/*
 * Sets up the program, its menus and its command table. start() connects the alert, sound and
 * dialog callbacks that the delegate works through, registers the command handlers and then lets
 * the delegate launch. Menus are built from tables of command names: opening a menu asks
 * validate() for the state of its commands, and choosing one calls perform(), which validates
 * again before running the handler. A command therefore needs the same name in the menu table and
 * in the handler table, or its item stays disabled. The destructor closes the windows and takes
 * the callbacks down again.
 */
#include "designer/ui/FormwrightStartUp.h"

#include "app/ui/QtAlertAudio.h"
#include "core/base/AlertSounds.h"
#include "core/base/CrashHandler.h"
#include "core/base/DebugLog.h"
#include "core/base/UserDefaults.h"
#include "designer/SKTDrawDocument.h"
#include "designer/ui/DebugMenu.h"
#include "designer/ui/DrawWindow.h"
#include "designer/ui/FormattingPalette.h"
#include "designer/ui/TemplateDialogs.h"
#include "designer/ui/TemplateWindows.h"
#include "palette/FormatterHost.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QToolTip>

#include <cstdio>
#include <unistd.h>

namespace designer {

namespace {

// Points to the running program: the constructor sets it and the destructor clears it.
// AttachFormwrightMenuBar() reaches the program this way, as its callers pass none.
FormwrightProgram*& Current() {
    static FormwrightProgram* program = nullptr;
    return program;
}

// The text formatters of the template fields beep with the designer's sound, read their messages from
// its strings and show them at the field.
void InstallFormatterHost() {
    palette::FormatterHost host;
    host.beep = [] { DesignerBeep(); };
    host.localize = [](const QString& english) { return DesignerString(english); };
    host.showMessage = [](QObject* field, const QString& message) {
        // A field that isn't a widget gets no message. The point (0, height) is the field's lower
        // left corner, so the tip for a field 20 high is placed 20 below its top.
        if (auto* widget = qobject_cast<QWidget*>(field))
            QToolTip::showText(widget->mapToGlobal(QPoint(0, widget->height())), message, widget);
    };
    palette::setFormatterHost(std::move(host));
}

// Read by both installHandlers() and menuTable(), so a row added here gets its handler and its
// File menu item together.
const struct {
    const char* action;
    int formType;
    const char* title;
} kNewTemplates[] = {
    {"newInvoice:", kInvoice, "New Invoice"},
    {"newEstimate:", kEstimate, "New Estimate"},
    {"newSalesReceipt:", kSalesReceipt, "New Sales Receipt"},
    {"newCreditMemo:", kCreditMemo, "New Credit Memo"},
    {"newPurchaseOrder:", kPurchaseOrder, "New Purchase Order"},
    {"newStatement:", kStatement, "New Statement"},
};

MenuEntry Item(const char* action, const char* title, const char* shortcut = nullptr, int tag = 0) {
    MenuEntry e = MenuEntry::named(QString::fromLatin1(action), QString::fromLatin1(title), tag);
    if (shortcut)
        e.shortcut = QString::fromLatin1(shortcut);
    return e;
}

// Turns a table into actions, calling itself for submenus, so each submenu validates its own items
// as it opens. The connections hold a reference to the program, which must outlive the menu.
void BuildMenu(QMenu* menu, const std::vector<MenuEntry>& items, FormwrightProgram& program) {
    for (const MenuEntry& e : items) {
        if (e.kind == MenuEntry::Kind::Separator) {
            menu->addSeparator();
            continue;
        }
        if (e.kind == MenuEntry::Kind::Submenu) {
            BuildMenu(menu->addMenu(e.title), e.items, program);
            continue;
        }
        QAction* action = menu->addAction(e.title);
        // Items that share an action name are told apart by their tag: "setFormType:" with tag 2
        // is named "setFormType:2", with tag 0 just "setFormType:".
        action->setObjectName(e.action + (e.tag ? QString::number(e.tag) : QString()));
        action->setData(e.tag);
        // The aboutToShow pass below finds its command by this property. Separators, submenu
        // entries and the window list's items lack it and are passed over.
        action->setProperty("tfAction", e.action);
        if (!e.shortcut.isEmpty())
            action->setShortcut(QKeySequence(e.shortcut));
        const QString name = e.action;
        QObject::connect(action, &QAction::triggered, menu, [&program, name] { program.perform(name); });
    }
    // Validated each time it opens, as the menu bar of the Mac does.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, &program] {
        for (QAction* a : menu->actions()) {
            const QString name = a->property("tfAction").toString();
            if (name.isEmpty())
                continue;
            const SKTDrawAppDelegate::MenuState s = program.validate(name, a->data().toInt());
            a->setEnabled(s.enabled);
            // An item becomes checkable the first time it is checked and stays so, and
            // setChecked(false) clears its mark later; an item never checked isn't made checkable
            // here.
            a->setCheckable(s.checked || a->isCheckable());
            a->setChecked(s.checked);
            if (!s.title.isEmpty())
                a->setText(s.title);
        }
    });
}

// The template window showing the document; nullptr when it has none (a hidden repair, or no text).
QWidget* DocumentWindow(const SKTDrawDocument* doc) {
    return SKTDrawWindowController::windowForDocument(doc);
}

// The Window menu lists the template windows after its own commands, the front one checked.
void FillWindowList(QMenu* menu) {
    // Removes what the last opening added, known by its property. actions() returns a copy of the
    // list, so deleting actions while walking it doesn't disturb the loop.
    for (QAction* a : menu->actions())
        if (a->property("tfWindowItem").toBool())
            delete a;
    const std::vector<SKTDrawWindowController*> windows = SKTDrawWindowController::windows();
    if (windows.empty())
        return;
    menu->addSeparator()->setProperty("tfWindowItem", true);
    const SKTDrawWindowController* front = SKTDrawWindowController::front();
    for (SKTDrawWindowController* w : windows) {
        QAction* a = menu->addAction(w->document()->windowTitle());
        a->setProperty("tfWindowItem", true);
        // Only the front one carries a mark, as a menu of windows does.
        a->setCheckable(w == front);
        a->setChecked(w == front);
        // The action can outlast the window it names, since the list is renewed only at the next
        // opening; the guarded pointer then reads as null and the click does nothing.
        QPointer<SKTDrawWindowController> window(w);
        QObject::connect(a, &QAction::triggered, menu, [window] {
            if (window && window->document())
                SKTDrawWindowController::showForDocument(*window->document());
        });
    }
}

} // namespace

FormwrightProgram::FormwrightProgram()
    : m_delegate(std::make_unique<SKTDrawAppDelegate>()),
      m_debugMenu(std::make_unique<DebugMenuController>(*m_delegate)) {
    Current() = this;
}

// The windows go first, while the delegate still exists, since members are destroyed after this
// body. The shared callbacks are emptied next, and current() answers until the end, so code run by
// the closing windows can still find the program.
FormwrightProgram::~FormwrightProgram() {
    SKTDrawWindowController::closeAll();
    FormattingPaletteWindowController::destroy();
    if (TFOpenTemplateWindowController* w = TFOpenTemplateWindowController::shared())
        delete w;
    if (TFDeleteTemplateWindowController* w = TFDeleteTemplateWindowController::shared())
        delete w;
    SetDesignerAlertHandler(nullptr);
    SetDesignerBeep(nullptr);
    palette::setFormatterHost({});
    if (Current() == this)
        Current() = nullptr;
}

FormwrightProgram* FormwrightProgram::current() {
    return Current();
}

// A reference, so the setting can be changed at run time. menuTable() reads it as a menu bar is
// built; bars already made keep what they have.
bool& FormwrightProgram::debugMenuShown() {
#ifdef TF_DESIGNER_DEBUG_MENU
    static bool shown = true;
#else
    static bool shown = false;
#endif
    return shown;
}

// _exit() runs no exit handlers or static destructors and need not flush open streams, so the C
// streams are flushed first. The returned reference lets the whole step be replaced.
std::function<void(int)>& FormwrightProgram::exitProcess() {
    static std::function<void(int)> exit = [](int status) {
        std::fflush(nullptr);
        ::_exit(status);
    };
    return exit;
}

// Crash handling starts early so that it covers the steps after it. The callbacks and handlers
// have to be in place before the last line, because the delegate works through them once it
// launches with linkPath and token.
void FormwrightProgram::start(const QString& linkPath, const QByteArray& token) {
    const UserDefaults& defaults = UserDefaults::standardUserDefaults();
    CrashHandler::startCrashHandingForApplicationNamed(
        QStringLiteral("Formwright"), QStringLiteral("com.norvane.Formwright"), QString(),
        defaults.stringForKey(QStringLiteral("TFCrashReporterPath")), QStringLiteral("Formwright"),
        defaults.stringForKey(QStringLiteral("TFErrorReportEmail")), QFileInfo(DebugLogPath()).path());
    SKTGraphicView::RegisterDefaults();
    UserDefaults::standardUserDefaults().installAsAppDefaults();
    InstallAlertSounds();
    SetDesignerBeep([] { TFAlerts::TFBeep(); });
    InstallFormatterHost();
    SetDesignerAlertHandler([](const DesignerAlert& alert) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Formwright"), alert.message);
        box.setInformativeText(alert.informative);
        box.setObjectName(QStringLiteral("designerAlert"));
        box.exec();
    });
    installUI();
    installHandlers();
    m_delegate->applicationDidFinishLaunching(linkPath, token);
}

// Gives the delegate its user interface as callbacks. Several capture this, which holds because
// the program owns the delegate and the delegate hands out the ui object they are stored in.
void FormwrightProgram::installUI() {
    DesignerUI& ui = m_delegate->ui();
    ui.querySave = [](SKTDrawDocument& doc) {
        QWidget* window = DocumentWindow(&doc);
        TFQuerySaveDialogController dialog(
            DesignerString(QStringLiteral("Do you want to save")).arg(doc.windowTitle()), window);
        // The dialog goes in front of the document's window, or of the active window when the
        // document has none. 1 means save and -1 discard; every other result counts as Cancel, so
        // an unexpected one isn't taken as leave to discard.
        switch (dialog.doSaveModalDialogInFrontOf(window ? window : QApplication::activeWindow())) {
        case 1:
            return DesignerUI::SaveAnswer::Save;
        case -1:
            return DesignerUI::SaveAnswer::DontSave;
        default:
            return DesignerUI::SaveAnswer::Cancel;
        }
    };
    ui.saveUnderNewNameModally = [this](SKTDrawDocument& doc) {
        QWidget* window = DocumentWindow(&doc);
        TFSaveSheetController sheet(*m_delegate, doc, window);
        return sheet.doSaveModalDialogInFrontOf(window ? window : QApplication::activeWindow());
    };
    // A document shows in its template window; without one the Open Template window comes forward, so that
    // the menus can be reached.
    ui.bringToFront = [this](SKTDrawDocument* doc) {
        if (m_delegate->localServer().dontShowWindows())
            return;
        if (m_delegate->hasWindowControllers(doc))
            SKTDrawWindowController::showForDocument(*doc);
        else
            TFOpenTemplateWindowController::displayOpenTemplateWindow(*m_delegate);
    };
    // Gives null without a front template window, where frontDocument() would fall back on a
    // document that has no window.
    ui.currentDocument = [] {
        SKTDrawWindowController* w = SKTDrawWindowController::front();
        return w ? w->document() : nullptr;
    };
    ui.showOpenTemplateWindow = [this] {
        TFOpenTemplateWindowController::displayOpenTemplateWindow(*m_delegate);
    };
    ui.showDeleteTemplateWindow = [this](int32_t recNum) {
        TFDeleteTemplateWindowController::displayDeleteTemplateWindow(*m_delegate, recNum);
    };
    ui.quittingAlert = [](const DesignerAlert& alert) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Formwright"), alert.message, QMessageBox::Ok);
        box.setInformativeText(alert.informative);
        box.setObjectName(QStringLiteral("quittingAlert"));
        box.exec();
    };
    ui.presentError = [](const QString& text) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Formwright"), text, QMessageBox::Ok);
        box.setObjectName(QStringLiteral("importError"));
        box.setWindowModality(Qt::ApplicationModal);
        box.exec();
    };
    ui.chooseImportFiles = [] {
        return QFileDialog::getOpenFileNames(nullptr, QStringLiteral("Import"), QString(),
                                             QStringLiteral("Formwright templates (*.xml *.formwright)"));
    };
    // terminate ends the event loop and lets the code that started it go on and clean up; exitNow
    // goes through exitProcess(), which by default leaves without any of that.
    ui.terminate = [] { QCoreApplication::exit(0); };
    ui.exitNow = [](int status) { exitProcess()(status); };
}

void FormwrightProgram::installHandlers() {
    SKTDrawAppDelegate& d = *m_delegate;
    for (const auto& n : kNewTemplates) {
        const int type = n.formType;
        registerHandler(QString::fromLatin1(n.action), [&d, type] {
            SKTDrawDocument* doc = d.newDocumentWithFormType(type);
            if (d.ui().bringToFront)
                d.ui().bringToFront(doc);
        });
    }
    registerHandler(QStringLiteral("openTemplate:"), [&d] { d.openTemplate(); });
    registerHandler(QStringLiteral("deleteTemplate:"), [&d] { d.deleteTemplate(); });
    registerHandler(QStringLiteral("importFWFile:"), [&d] { d.importFWFile(); });
    registerHandler(QStringLiteral("openFWHelp:"), [&d] { d.openFWHelp(); });
    registerHandler(QStringLiteral("setFormType:"), [] {});
    registerHandler(QStringLiteral("saveDocument:"), [this] { saveFront(false); });
    registerHandler(QStringLiteral("saveDocumentAs:"), [this] { saveFront(true); });
    registerHandler(QStringLiteral("renameDocument:"), [this] {
        if (SKTDrawDocument* doc = frontDocument()) {
            // The sheet may stay open after the handler returns, so it is made on the heap and
            // deletes itself when closed; saveFront() does the same.
            auto* sheet = new TFRenameSheetController(*m_delegate, *doc, DocumentWindow(doc));
            sheet->setAttribute(Qt::WA_DeleteOnClose);
            sheet->showRenameSheet();
        }
    });
    // Close acts on the window worked in; a palette passes it on to the front template window.
    registerHandler(QStringLiteral("performClose:"), [this] {
        // An active tool window, such as the formatting palette, is not closed itself; the front
        // document's window is taken instead. If there is no window either, the document is closed
        // directly, but only after saveDocumentModally() returns true; a false answer keeps it
        // open.
        QWidget* w = QApplication::activeWindow();
        if (!w || w->windowType() == Qt::Tool)
            w = DocumentWindow(frontDocument());
        if (w)
            w->close();
        else if (SKTDrawDocument* doc = frontDocument(); doc && m_delegate->saveDocumentModally(*doc))
            m_delegate->closeDocument(doc);
    });
    registerHandler(QStringLiteral("runPageLayout:"), [this] {
        if (SKTDrawDocument* doc = frontDocument()) {
            TFPageLayoutDialog dialog(*doc, DocumentWindow(doc));
            dialog.runPageLayout();
        }
    });
    registerHandler(QStringLiteral("printDocument:"), [this] {
        if (SKTDrawDocument* doc = frontDocument())
            doc->printDocument();
    });
    registerHandler(QStringLiteral("terminate:"), [&d] {
        // applicationShouldTerminate() can refuse, and then nothing more happens.
        // applicationWillTerminate() runs only once quitting is settled, before the event loop is
        // told to end.
        if (d.applicationShouldTerminate()) {
            d.applicationWillTerminate();
            QCoreApplication::exit(0);
        }
    });
    registerHandler(QStringLiteral("minimize:"), [] {
        if (QWidget* w = QApplication::activeWindow())
            w->showMinimized();
    });
    // Hands over the program so that canvas commands can join the same tables. Menu items such as
    // "undo:" and "zoomIn:" get no handler in this method itself and stay disabled unless one is
    // registered.
    InstallCanvasCommands(*this);
    registerHandler(QStringLiteral("createTestDocument:"), [this] { m_debugMenu->createTestDocument(); });
    registerHandler(QStringLiteral("saveNSImageToPDF:"), [this] { m_debugMenu->saveNSImageToPDF(); });
    registerHandler(QStringLiteral("reExportAllPredefinedForms:"), [this] { exportBuiltIns(); });
}

// Needs the connection to the local server and beeps without it, before any dialog appears.
// Cancelling the folder choice ends it without an export.
void FormwrightProgram::exportBuiltIns() {
    if (!m_delegate->localServer().connectionIsValid()) {
        DesignerBeep();
        return;
    }
    QFileDialog panel(nullptr, QStringLiteral("Export All Bundled Templates"));
    panel.setFileMode(QFileDialog::Directory);
    panel.setOption(QFileDialog::ShowDirsOnly);
    panel.setLabelText(QFileDialog::Accept, QStringLiteral("Export"));
    panel.setToolTip(
        QStringLiteral("This will export all templates as xml files in folders for each of the form "
                       "types. This takes a couple of minutes and cannot be canceled. Navigate to "
                       "desired parent folder:"));
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return;
    m_debugMenu->reExportAllPredefinedForms(panel.selectedFiles().front());
}

// Prefers the front window's document, then the first one the delegate lists even if it has no
// window, so commands still reach a document that isn't shown. The result is null when there is
// neither, and callers have to test for it.
SKTDrawDocument* FormwrightProgram::frontDocument() const {
    if (SKTDrawWindowController* w = SKTDrawWindowController::front())
        return w->document();
    const std::vector<SKTDrawDocument*> docs = m_delegate->allDocuments();
    return docs.empty() ? nullptr : docs.front();
}

// Saves in place only a document that was saved before and isn't a read-only template. A new
// document, a read-only template or Save As gets the sheet: Ctrl+S on a never saved invoice opens
// it.
void FormwrightProgram::saveFront(bool saveAs) {
    SKTDrawDocument* doc = frontDocument();
    if (!doc)
        return;
    if (!saveAs && doc->hasBeenSavedBeforeNow() && !doc->isReadOnlyTemplate()) {
        doc->saveDocumentData();
        return;
    }
    auto* sheet = new TFSaveSheetController(*m_delegate, *doc, DocumentWindow(doc));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->showSaveSheet();
}

// The last registration for a name wins, as insert() replaces the earlier one.
void FormwrightProgram::registerHandler(const QString& action, std::function<void()> handler) {
    m_handlers.insert(action, std::move(handler));
}

// A validator takes the place of validate()'s built-in rules for its name, but is asked only when
// a handler for that name exists too.
void FormwrightProgram::registerValidator(const QString& action,
                                          std::function<SKTDrawAppDelegate::MenuState(int)> validator) {
    m_validators.insert(action, std::move(validator));
}

// Makes the table afresh at each call. Its action names must match the registered ones to the
// letter, colon included, since the lookup is by string: "zoomIn" would not find the handler of
// "zoomIn:".
MenuModel FormwrightProgram::menuTable() const {
    std::vector<MenuEntry> file;
    for (const auto& n : kNewTemplates)
        file.push_back(Item(n.action, n.title, n.formType == kInvoice ? "Ctrl+N" : nullptr));
    file.push_back(MenuEntry::separator());
    file.push_back(Item("openTemplate:", "Open Template...", "Ctrl+O"));
    file.push_back(Item("importFWFile:", "Import..."));
    file.push_back(MenuEntry::separator());
    file.push_back(Item("performClose:", "Close", "Ctrl+W"));
    file.push_back(Item("saveDocument:", "Save", "Ctrl+S"));
    file.push_back(Item("saveDocumentAs:", "Save As...", "Ctrl+Shift+S"));
    file.push_back(Item("renameDocument:", "Rename..."));
    file.push_back(Item("deleteTemplate:", "Delete Template..."));
    file.push_back(MenuEntry::separator());
    file.push_back(Item("runPageLayout:", "Page Setup...", "Ctrl+Shift+P"));
    file.push_back(Item("printDocument:", "Print...", "Ctrl+P"));
    file.push_back(MenuEntry::separator());
    file.push_back(Item("terminate:", "Quit Formwright", "Ctrl+Q"));

    std::vector<MenuEntry> formTypes;
    // Counts on the form types being consecutive numbers from kInvoice to kStatement. The items
    // share one action name and differ by the type in their tag.
    for (int type = kInvoice; type <= kStatement; ++type)
        formTypes.push_back(MenuEntry::named(QStringLiteral("setFormType:"), StringWithFormType(type), type));

    MenuModel bar{
        MenuEntry::submenu(QStringLiteral("File"), file),
        MenuEntry::submenu(QStringLiteral("Edit"),
                           {Item("undo:", "Undo", "Ctrl+Z"), Item("redo:", "Redo", "Ctrl+Shift+Z"),
                            MenuEntry::separator(), Item("cut:", "Cut", "Ctrl+X"),
                            Item("copy:", "Copy", "Ctrl+C"), Item("paste:", "Paste", "Ctrl+V"),
                            Item("duplicate:", "Duplicate", "Ctrl+D"), Item("delete:", "Delete"),
                            Item("selectAll:", "Select All", "Ctrl+A")}),
        MenuEntry::submenu(
            QStringLiteral("View"),
            {Item("zoomIn:", "Zoom In", "Ctrl++"), Item("zoomOut:", "Zoom Out", "Ctrl+-"),
             Item("zoomActualSize:", "Actual Size", "Ctrl+0"), MenuEntry::separator(),
             Item("addGuideHorizontal:", "Add Horizontal Guide"),
             Item("addGuideVertical:", "Add Vertical Guide"),
             Item("toggleStatusStampPreview:", "Toggle Status Stamp Preview"), MenuEntry::separator(),
             Item("toggleRuler:", "Show Rulers"), Item("showsGridMenuAction:", "Show Grid"),
             Item("snapsToGridMenuAction:", "Snap to Grid"), Item("toggleSmartGuides:", "Smart Guides"),
             Item("showHideMarginsAction:", "Show Printable Area"),
             Item("toggleEnvelopeWindow:", "Envelope Window"), MenuEntry::separator(),
             Item("runToolbarCustomizationPalette:", "Customize Toolbar..."), MenuEntry::separator(),
             MenuEntry::submenu(QStringLiteral("Form Type"), formTypes)}),
        MenuEntry::submenu(QStringLiteral("Arrange"),
                           {Item("bringToFront:", "Bring to Front"),
                            Item("bringForward:", "Bring Forward"),
                            Item("sendBackward:", "Send Backward"),
                            Item("sendToBack:", "Send to Back"),
                            MenuEntry::separator(),
                            Item("alignLeftEdges:", "Align Left Edges"),
                            Item("alignRightEdges:", "Align Right Edges"),
                            Item("alignTopEdges:", "Align Top Edges"),
                            Item("alignBottomEdges:", "Align Bottom Edges"),
                            Item("alignHorizontalCenters:", "Align Horizontal Centers"),
                            Item("alignVerticalCenters:", "Align Vertical Centers"),
                            MenuEntry::separator(),
                            Item("makeSameWidth:", "Make Same Width"),
                            Item("makeSameHeight:", "Make Same Height"),
                            Item("makeNaturalSize:", "Make Natural Size"),
                            MenuEntry::separator(),
                            Item("distributeHorizontal:", "Distribute Horizontally"),
                            Item("distributeVertical:", "Distribute Vertically"),
                            Item("gridSelectedGraphicsAction:", "Snap Selection to Grid"),
                            MenuEntry::separator(),
                            Item("group:", "Group"),
                            Item("unGroup:", "Ungroup")}),
        MenuEntry::submenu(
            QStringLiteral("Format"),
            {Item("orderFrontFontPanel:", "Font..."), Item("alignLeft:", "Align Left"),
             Item("alignCenter:", "Align Center"), Item("alignRight:", "Align Right"), MenuEntry::separator(),
             MenuEntry::submenu(QStringLiteral("Status Stamp"),
                                {Item("statusStampNone:", "None"), Item("statusStampSmall:", "Small"),
                                 Item("statusStampLarge:", "Large")}),
             Item("togglePrintLabelState:", "Print Without Labels")}),
        MenuEntry::submenu(QStringLiteral("Window"), {Item("minimize:", "Minimize", "Ctrl+M")}),
        MenuEntry::submenu(QStringLiteral("Help"), {Item("openFWHelp:", "Formwright Help")}),
    };
    // Only the menu depends on this setting; the debug commands are registered in any case, and
    // perform() still takes them by name.
    if (debugMenuShown())
        bar.push_back(
            MenuEntry::submenu(QStringLiteral("Debug"),
                               {Item("createTestDocument:", "Create Test Document"),
                                Item("saveNSImageToPDF:", "Save Images to PDF"),
                                Item("reExportAllPredefinedForms:", "Export All Bundled Templates...")}));
    return bar;
}

// Asks in a fixed order: a name without a handler is disabled, a registered validator decides
// alone, and only then do the rules below apply. Names that no rule covers keep the state
// MenuState starts with.
SKTDrawAppDelegate::MenuState FormwrightProgram::validate(const QString& action, int tag) {
    SKTDrawAppDelegate::MenuState s;
    if (!m_handlers.contains(action)) {
        s.enabled = false;
        return s;
    }
    if (const auto v = m_validators.constFind(action); v != m_validators.constEnd())
        return v.value()(tag);
    SKTDrawDocument* doc = frontDocument();
    // Needs both a valid connection and Tallyfold running; the document's own validation receives
    // the result for Print and Rename.
    const bool linked = m_delegate->localServer().connectionIsValid() && m_delegate->tallyfoldIsRunning();
    if (action == QLatin1String("setFormType:"))
        return m_delegate->validateMenuItem(DelegateCommand::SetFormType, tag);
    if (action == QLatin1String("openTemplate:"))
        return m_delegate->validateMenuItem(DelegateCommand::OpenTemplate, tag);
    if (action == QLatin1String("deleteTemplate:"))
        return m_delegate->validateMenuItem(DelegateCommand::DeleteTemplate, tag);
    if (action == QLatin1String("printDocument:")) {
        s.enabled = doc && doc->validateMenuItem(SKTDrawDocument::Command::Print, tag, linked).enabled;
        return s;
    }
    if (action == QLatin1String("renameDocument:")) {
        s.enabled = doc && doc->validateMenuItem(SKTDrawDocument::Command::Rename, tag, linked).enabled;
        return s;
    }
    if (action == QLatin1String("saveDocument:") || action == QLatin1String("saveDocumentAs:"))
        s.enabled = doc != nullptr;
    return s;
}

// Returns whether the handler ran, not whether it succeeded. Validation is repeated because a
// shortcut or a direct call can arrive without the menu having been opened, and the state found at
// the last opening may be out of date.
bool FormwrightProgram::perform(const QString& action) {
    const auto it = m_handlers.constFind(action);
    if (it == m_handlers.constEnd() || !validate(action, 0).enabled)
        return false;
    // Run from a copy: a handler that registers a command can change the hash and would otherwise
    // pull the running function from under itself.
    const std::function<void()> handler = it.value();
    handler();
    return true;
}

QMenuBar* FormwrightProgram::makeMenuBar(QWidget* window) {
    auto* bar = new QMenuBar(window);
    bar->setObjectName(QStringLiteral("formwrightMenuBar"));
    // Keeps the bar inside its window on platforms that would move it to a shared system menu bar.
    bar->setNativeMenuBar(false);
    for (const MenuEntry& top : menuTable()) {
        QMenu* menu = bar->addMenu(top.title);
        menu->setObjectName(top.title);
        BuildMenu(menu, top.items, *this);
        // Connected after BuildMenu()'s own aboutToShow handler, so the commands are validated
        // first and the window items are added next. The test goes by title, so renaming the
        // Window menu in the table alone would lose its list.
        if (top.title == QLatin1String("Window"))
            QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] { FillWindowList(menu); });
    }
    return bar;
}

// The parent owns the menu; with a null parent the caller has to delete it.
QMenu* FormwrightProgram::makeMenu(const MenuModel& items, QWidget* parent) {
    auto* menu = new QMenu(parent);
    BuildMenu(menu, items, *this);
    return menu;
}

// Uses the same action names as the menu bar, so handlers and validation are shared. The entries
// carry no shortcuts, as the same key on two active actions would be ambiguous to Qt.
MenuModel FormwrightProgram::contextualMenuTable(bool forGraphic) {
    if (!forGraphic)
        return {Item("paste:", "Paste"),
                Item("selectAll:", "Select All"),
                MenuEntry::separator(),
                Item("addGuideHorizontal:", "Add Horizontal Guide"),
                Item("addGuideVertical:", "Add Vertical Guide"),
                MenuEntry::separator(),
                Item("showsGridMenuAction:", "Show Grid"),
                Item("snapsToGridMenuAction:", "Snap to Grid"),
                MenuEntry::separator(),
                Item("zoomIn:", "Zoom In"),
                Item("zoomOut:", "Zoom Out")};
    return {Item("cut:", "Cut"),
            Item("copy:", "Copy"),
            Item("paste:", "Paste"),
            Item("duplicate:", "Duplicate"),
            Item("delete:", "Delete"),
            MenuEntry::separator(),
            Item("bringToFront:", "Bring to Front"),
            Item("sendToBack:", "Send to Back"),
            MenuEntry::separator(),
            Item("alignLeftEdges:", "Align Left Edges"),
            Item("alignTopEdges:", "Align Top Edges"),
            Item("makeNaturalSize:", "Make Natural Size"),
            MenuEntry::separator(),
            Item("group:", "Group"),
            Item("unGroup:", "Ungroup"),
            MenuEntry::separator(),
            Item("orderFrontFontPanel:", "Font...")};
}

// Without a program, as before its construction or after its destruction, the layout gets no menu
// bar.
void AttachFormwrightMenuBar(QWidget* window, QLayout* layout) {
    if (FormwrightProgram* program = FormwrightProgram::current())
        layout->setMenuBar(program->makeMenuBar(window));
}

} // namespace designer
