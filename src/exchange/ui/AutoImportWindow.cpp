#include "exchange/ui/AutoImportWindow.h"

#include "app/document/CompanyFiles.h"
#include "core/base/AppServices.h"
#include "core/base/Messages.h"
#include "exchange/AutoImport.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace exchange {

namespace {

QString loc(const char* key) {
    return AppServices::localizedString(QString::fromLatin1(key));
}

QPointer<ImportListWindow>& window() {
    static QPointer<ImportListWindow> w;
    return w;
}

} // namespace

ImportListWindow::ImportListWindow(AutoImportController& controller, QWidget* parent)
    : QWidget(parent, Qt::Window), controller_(controller), list_(new QTreeWidget(this)),
      import_(new QPushButton(loc("AutoImportImport"), this)) {
    setObjectName(QStringLiteral("ImportListWindow"));
    setWindowTitle(loc("AutoImportWindowTitle"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    list_->setObjectName(QStringLiteral("manifests"));
    list_->setHeaderLabels({QStringLiteral("Title"), QStringLiteral("Created"), QStringLiteral("Files"),
                            QStringLiteral("State")});
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setRootIsDecorated(false);
    list_->header()->setStretchLastSection(true);
    import_->setObjectName(QStringLiteral("import"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(import_);
    layout->addLayout(buttons);
    connect(import_, &QPushButton::clicked, this, &ImportListWindow::importChosen);
    connect(&controller_.model(), &ImportList::changed, this, &ImportListWindow::refresh);
    resize(640, 320);
    refresh();
}

void ImportListWindow::refresh() {
    list_->clear();
    const QString root = controller_.model().watchedFolders().value(0);
    for (const auto& m : controller_.model().manifests()) {
        QStringList files;
        for (const QString& f : m->files())
            files << QDir(root).relativeFilePath(f);
        const QString state =
            !m->error().isEmpty() ? m->error()
            : m->isProcessed()    ? QStringLiteral("\u2713 ") + m->info()
                                                                 .value(QStringLiteral("processedDateUTC"))
                                                                 .toDateTime()
                                                                 .toLocalTime()
                                                                 .toString(QStringLiteral("yyyy-MM-dd hh:mm"))
                               : QString();
        const QString title = m->title().isEmpty() ? QFileInfo(m->url()).fileName() : m->title();
        auto* item = new QTreeWidgetItem(
            list_, {title, m->creationDateUTC().toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm")),
                    files.join(QStringLiteral(", ")), state});
        item->setData(0, Qt::UserRole, m->url());
    }
    for (int c = 0; c < 3; ++c)
        list_->resizeColumnToContents(c);
}

void ImportListWindow::importChosen() {
    QStringList chosenUrls;
    for (QTreeWidgetItem* item : list_->selectedItems())
        chosenUrls << item->data(0, Qt::UserRole).toString();
    std::vector<std::shared_ptr<ImportManifest>> chosen;
    for (const auto& m : controller_.model().manifests())
        if (chosenUrls.isEmpty() ? !m->isProcessed() : chosenUrls.contains(m->url()))
            chosen.push_back(m);
    const auto importFile = [](const QString& file) {
        const auto import = documentKindHooks().importLXF;
        return import && import(file, true, false);
    };
    const std::vector<ImportManifest::Outcome> outcomes =
        controller_.model().processManifests(chosen, importFile);
    for (size_t i = 0; i < outcomes.size(); ++i)
        if (outcomes[i] == ImportManifest::Outcome::MarkFailed)
            WarnMsg(loc("AutoImportMarkFailed").arg(QFileInfo(chosen[i]->url()).fileName()));
}

ImportListWindow* CurrentImportListWindow() {
    return window().data();
}

void InstallAutoImportWindow() {
    AutoImportHooks& hooks = autoImportHooks();
    hooks.showWindow = [](AutoImportController& controller) {
        if (!window())
            window() = new ImportListWindow(controller);
        window()->refresh();
        window()->show();
        window()->raise();
    };
    hooks.closeWindow = [](AutoImportController&) {
        if (window())
            delete window().data();
    };
}

} // namespace exchange
