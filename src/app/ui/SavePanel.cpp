#include "app/ui/SavePanel.h"

#include "app/document/TFCompanyFileDoc.h"
#include "core/base/Messages.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>

namespace {

constexpr char kSaveNameLabel[] = "Save As:";

std::function<void(QFileDialog&)>& runObserver() {
    static std::function<void(QFileDialog&)> observer;
    return observer;
}

} // namespace

// The panel vets the name when the user confirms it: the required extension is appended, then the
// caller's check and the open-company check may refuse it, which keeps the panel open.
class TFSavePanel : public QFileDialog {
public:
    TFSavePanel(TFSavePanelHelper* helper, const QString& title)
        : QFileDialog(nullptr, title), m_helper(helper) {}

    void accept() override {
        QLineEdit* field = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (field && !field->text().trimmed().isEmpty()) {
            const QString name = m_helper->nameWithRequiredExtension(field->text().trimmed());
            field->setText(name);
            const QString path = QFileInfo(name).isAbsolute() ? name : directory().filePath(name);
            if (!m_helper->acceptsFile(path))
                return;
        }
        QFileDialog::accept();
    }

private:
    TFSavePanelHelper* m_helper;
};

std::unique_ptr<TFSavePanelHelper>
TFSavePanelHelper::savePanel(const QString& dialogTitle, const QString& message, const QString& saveFileName,
                             int32_t currentDataFileError, const QString& requiredExtension,
                             bool allowOtherExtensions) {
    std::unique_ptr<TFSavePanelHelper> helper(new TFSavePanelHelper);
    helper->m_saveFileName = saveFileName;
    helper->m_currentDataFileError = currentDataFileError;
    helper->m_requiredExtension =
        requiredExtension.startsWith(QLatin1Char('.')) ? requiredExtension.mid(1) : requiredExtension;
    auto* panel = new TFSavePanel(helper.get(), dialogTitle);
    panel->setObjectName(QStringLiteral("TFSavePanel"));
    panel->setOption(QFileDialog::DontUseNativeDialog, true);
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setFileMode(QFileDialog::AnyFile);
    QStringList filters;
    if (!helper->m_requiredExtension.isEmpty())
        filters << QStringLiteral("*.") + helper->m_requiredExtension;
    if (allowOtherExtensions || filters.isEmpty())
        filters << QStringLiteral("*");
    panel->setNameFilters(filters);
    if (!message.isEmpty())
        panel->setLabelText(QFileDialog::LookIn, message);
    panel->setLabelText(QFileDialog::FileName, QString::fromLatin1(kSaveNameLabel));
    helper->m_panel = panel;
    return helper;
}

TFSavePanelHelper::~TFSavePanelHelper() {
    delete m_panel.data();
}

QFileDialog* TFSavePanelHelper::panel() const {
    return m_panel.data();
}

void TFSavePanelHelper::setRunObserver(std::function<void(QFileDialog&)> observer) {
    runObserver() = std::move(observer);
}

QString TFSavePanelHelper::nameWithRequiredExtension(const QString& name) const {
    if (m_requiredExtension.isEmpty() ||
        QFileInfo(name).suffix().compare(m_requiredExtension, Qt::CaseInsensitive) == 0)
        return name;
    return name + QLatin1Char('.') + m_requiredExtension;
}

bool TFSavePanelHelper::acceptsFile(const QString& path) const {
    if (m_check && !m_check(path))
        return false;
    if (m_currentDataFileError != 0) {
        TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
        const QString open = doc ? doc->fileURL() : QString();
        if (!open.isEmpty() && QFileInfo::exists(open) &&
            QFileInfo(open).absoluteFilePath() == QFileInfo(path).absoluteFilePath()) {
            TFWarnMsg(m_currentDataFileError);
            return false;
        }
    }
    return true;
}

QString TFSavePanelHelper::doOnceAndReturnURL() {
    if (!m_panel)
        return QString();
    m_panel->selectFile(m_saveFileName);
    // A caller that made the panel an open panel and chose no label of its own names a file to open.
    if (m_panel->acceptMode() == QFileDialog::AcceptOpen &&
        m_panel->labelText(QFileDialog::FileName) == QLatin1String(kSaveNameLabel))
        m_panel->setLabelText(QFileDialog::FileName, QStringLiteral("File:"));
    if (runObserver()) {
        QPointer<TFSavePanel> panel = m_panel;
        QMetaObject::invokeMethod(
            panel,
            [panel] {
                if (panel && runObserver())
                    runObserver()(*panel);
            },
            Qt::QueuedConnection);
    }
    QString chosen;
    if (m_panel->exec() == QDialog::Accepted && !m_panel->selectedFiles().isEmpty())
        chosen = m_panel->selectedFiles().front();
    m_panel->hide();
    delete m_panel.data();
    return chosen;
}
