/*
 * Asks where to save a report and, when wanted, how to write it and which pages to include. The
 * installed function builds the program's save panel, adds the accessory to its layout and runs
 * it, then returns the path with the chosen settings, or nothing on cancel. The accessory starts
 * from the caller's settings and keeps its state in its controls, from which settings() reads it
 * back. Its two page fields hold each other in order as the user edits them.
 */
#include "printing/ui/SaveReportPanel.h"

#include "app/ui/SavePanel.h"
#include "printing/engine/Printer.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>

namespace {

constexpr int32_t kOpenCompanyFileMessage = 687;

QSpinBox* spin(const char* name, int low, int high, int value) {
    auto* box = new QSpinBox;
    box->setObjectName(QLatin1String(name));
    // The range comes before the value: a new spin box allows only 0 to 99, and a larger starting
    // value would be cut to 99. Values outside the given range are brought to its nearest end.
    box->setRange(low, high);
    box->setValue(value);
    return box;
}

std::optional<SaveReportAnswer> runPanel(const SaveReportSettings& start, bool withAccessory,
                                         const std::function<bool(const QString&)>& fileOk) {
    std::unique_ptr<TFSavePanelHelper> helper = TFSavePanelHelper::savePanel(
        QString(), QString(), QString(), kOpenCompanyFileMessage, QString(), true);
    helper->setCheckFileCallBack(fileOk);
    SaveReportAccessory* accessory = nullptr;
    if (withAccessory) {
        QFileDialog* panel = helper->panel();
        // The panel is the accessory's parent and deletes it along with itself.
        accessory = new SaveReportAccessory(start, panel);
        if (auto* grid = qobject_cast<QGridLayout*>(panel->layout()))
            grid->addWidget(accessory, grid->rowCount(), 0, 1, grid->columnCount());
        else if (panel->layout())
            panel->layout()->addWidget(accessory);
    }
    // The accessory's values are read before the panel (and the accessory with it) goes.
    SaveReportSettings chosen = start;
    if (accessory)
        QObject::connect(helper->panel(), &QDialog::accepted, accessory,
                         [&chosen, accessory] { chosen = accessory->settings(); });
    const QString path = helper->doOnceAndReturnURL();
    // An empty path means no file was chosen, and the settings are dropped with it.
    if (path.isEmpty())
        return std::nullopt;
    return SaveReportAnswer{path, chosen};
}

} // namespace

SaveReportAccessory::SaveReportAccessory(const SaveReportSettings& start, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SaveReport"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 6, 0, 0);
    auto* kindRow = new QHBoxLayout;
    kindRow->addWidget(new QLabel(QStringLiteral("Output:")));
    kind_ = new QComboBox;
    kind_->setObjectName(QStringLiteral("textDelimitersChoice"));
    kind_->addItems({QStringLiteral("Tab-delimited text"), QStringLiteral("Comma-separated values"),
                     QStringLiteral("Text with spaces")});
    // The order of the entries is the stored choice: 0 for tabs, 1 for commas, 2 for spaces.
    // kindChanged() tests for 2, so a new entry must not shift these. A stored value outside the
    // range is brought to the nearest one.
    kind_->setCurrentIndex(std::clamp(start.textDelimitersChoice, 0, 2));
    kindRow->addWidget(kind_);
    kindRow->addStretch();
    box->addLayout(kindRow);

    spacesDetail_ = new QWidget;
    spacesDetail_->setObjectName(QStringLiteral("spacesDetail"));
    auto* size = new QHBoxLayout(spacesDetail_);
    size->setContentsMargins(0, 0, 0, 0);
    lines_ = spin("linesPerPage", 1, 5000, start.linesPerPage);
    columns_ = spin("columnsPerLine", 1, 2000, start.columnsPerLine);
    size->addWidget(new QLabel(QStringLiteral("Lines per page:")));
    size->addWidget(lines_);
    size->addWidget(new QLabel(QStringLiteral("Columns per line:")));
    size->addWidget(columns_);
    size->addStretch();
    box->addWidget(spacesDetail_);

    auto* pages = new QHBoxLayout;
    all_ = new QRadioButton(QStringLiteral("All pages"));
    all_->setObjectName(QStringLiteral("allPages"));
    range_ = new QRadioButton(QStringLiteral("Pages from"));
    range_->setObjectName(QStringLiteral("pageRange"));
    from_ = spin("fromPage", 1, 9999, start.fromPage);
    to_ = spin("toPage", 1, 9999, start.toPage);
    (start.pagesChoice == 1 ? range_ : all_)->setChecked(true);
    pages->addWidget(all_);
    pages->addWidget(range_);
    pages->addWidget(from_);
    pages->addWidget(new QLabel(QStringLiteral("to")));
    pages->addWidget(to_);
    pages->addStretch();
    box->addLayout(pages);

    connect(kind_, &QComboBox::currentIndexChanged, this, [this] { kindChanged(); });
    connect(from_, &QSpinBox::valueChanged, this, [this](int v) { fromChanged(v); });
    connect(to_, &QSpinBox::valueChanged, this, [this](int v) { toChanged(v); });
    // Called once by hand, since the kind was set before the signal was connected; the page size
    // fields would otherwise show for every kind at first.
    kindChanged();
}

void SaveReportAccessory::kindChanged() {
    spacesDetail_->setVisible(kind_->currentIndex() == 2);
}

// Raising the start past the end takes the end along: with 2 to 5, a start of 8 gives 8 to 8.
// Touching the field also switches the choice from all pages to the range.
void SaveReportAccessory::fromChanged(int value) {
    if (value > to_->value()) {
        // Keeps the correction from calling toChanged(), so one edit is handled by one handler.
        const QSignalBlocker block(to_);
        to_->setValue(value);
    }
    range_->setChecked(true);
}

// The mirror of fromChanged(): with 5 to 9, an end of 3 pulls the start down and gives 3 to 3.
void SaveReportAccessory::toChanged(int value) {
    if (value < from_->value()) {
        const QSignalBlocker block(from_);
        from_->setValue(value);
    }
    range_->setChecked(true);
}

// The page numbers and the text page size are filled in whether or not they apply. A reader has to
// look at the pages choice and the output kind before using them.
SaveReportSettings SaveReportAccessory::settings() const {
    SaveReportSettings s;
    s.textDelimitersChoice = kind_->currentIndex();
    s.linesPerPage = lines_->value();
    s.columnsPerLine = columns_->value();
    s.fromPage = from_->value();
    s.toPage = to_->value();
    s.pagesChoice = range_->isChecked() ? 1 : 0;
    return s;
}

// Registers two hooks: the panel that asks for the file, and the function that opens a report
// file. Neither runs here.
void InstallSaveReportPanel() {
    SetSaveReportPanel(runPanel);
    SetReportFileOpener(OpenReportFile);
}
