#pragma once

// The developer's menu of Formwright (builds with TF_DESIGNER_DEBUG_MENU only): a test page, the pictures
// of the first template as PDF files, and the export of every built-in template as a template file.

#include <QString>

namespace designer {

class SKTDrawAppDelegate;
class SKTDrawDocument;

class DebugMenuController {
public:
    explicit DebugMenuController(SKTDrawAppDelegate& delegate) : m_delegate(delegate) {}

    // A new invoice with three sample text areas, shown in its window.
    SKTDrawDocument* createTestDocument();
    // The folder written, empty when there was nothing to write.
    QString saveNSImageToPDF();
    // Writes "<type>/<name>.xml" under the parent folder; the number of files written, -1 without a link.
    int reExportAllPredefinedForms(const QString& parentFolder);

private:
    SKTDrawAppDelegate& m_delegate;
};

} // namespace designer
