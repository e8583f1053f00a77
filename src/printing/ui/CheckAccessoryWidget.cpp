/*
 * Lets the user edit a CheckAccessoryModel in two tabs, one for the options and one for the
 * alignment. A click goes straight to a model setter, and refresh() copies values and enabled
 * states the other way. Radio groups report through idClicked, which only the user raises; the
 * boxes report through toggled, which setChecked() raises too, so their handlers do nothing while
 * refreshing_ is set. The logo has one way in, setLogo(), whether it is chosen, dropped or
 * removed.
 */
#include "printing/ui/CheckAccessoryWidget.h"

#include "printing/ui/AlignAccessoryWidget.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

QButtonGroup* radios(QWidget* owner, QBoxLayout* box, const QStringList& titles, const QString& name) {
    auto* group = new QButtonGroup(owner);
    group->setObjectName(name);
    for (int tag = 0; tag < titles.size(); ++tag) {
        auto* b = new QRadioButton(titles[tag], owner);
        b->setObjectName(name + QString::number(tag));
        group->addButton(b, tag);
        box->addWidget(b);
    }
    return group;
}

// Checks one button and enables or disables the whole group. A tag without a button leaves the
// present choice alone, and the enabling still applies.
void check(QButtonGroup* group, int tag, bool enabled) {
    const QSignalBlocker block(group);
    if (QAbstractButton* b = group->button(tag))
        b->setChecked(true);
    for (QAbstractButton* b : group->buttons())
        b->setEnabled(enabled);
}

} // namespace

// The model is kept by reference and must outlive the widget. Both tabs have to be built before
// the loops below, which use their groups and boxes.
CheckAccessoryWidget::CheckAccessoryWidget(CheckAccessoryModel& model, QWidget* parent)
    : QTabWidget(parent), model_(model) {
    setObjectName(QStringLiteral("checkAccessory"));
    setWindowTitle(QStringLiteral("Checks"));
    addTab(makeOptionsTab(), QStringLiteral("Options"));
    addTab(makeAlignmentTab(), QStringLiteral("Alignment"));
    setCurrentIndex(0);
    // The pointer over a style or a feed shows its sample picture; any click or another tab hides it.
    for (QButtonGroup* group : {style_, partial_})
        for (QAbstractButton* b : group->buttons())
            b->installEventFilter(this);
    for (QButtonGroup* group : {style_, partial_, firstPage_, layout_, font_})
        connect(group, &QButtonGroup::idClicked, this, [this] { help_.hide(); });
    // Uses clicked rather than toggled, so that a refresh() that changes a box does not hide the
    // picture.
    for (QCheckBox* box : {check21_, coName_, logoBox_})
        connect(box, &QCheckBox::clicked, this, [this] { help_.hide(); });
    // Connected after the tabs are added: adding the first one already raises currentChanged, at a
    // time when alignment_ has not been made.
    connect(this, &QTabWidget::currentChanged, this, [this] {
        help_.hide();
        alignment_->helpPopup().hide();
    });
    refresh();
}

// The font panel is a window of its own, so it is closed here, before the base class deletes it as
// a child.
CheckAccessoryWidget::~CheckAccessoryWidget() {
    if (fontPanel_)
        fontPanel_->close();
}

// Builds the controls and their handlers but sets no values; those come from refresh() at the end
// of the constructor.
QWidget* CheckAccessoryWidget::makeOptionsTab() {
    auto* page = new QWidget;
    auto* columns = new QHBoxLayout(page);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);

    auto* numberRow = new QFormLayout;
    checkNumber_ = new QLineEdit(page);
    checkNumber_->setObjectName(QStringLiteral("checkNumber"));
    // The largest number accepted has nine digits and fits a 32-bit int.
    checkNumber_->setValidator(new QIntValidator(0, 999999999, checkNumber_));
    checkNumber_->setMaximumWidth(100);
    numberRow->addRow(QStringLiteral("First check number:"), checkNumber_);
    left->addLayout(numberRow);
    // When the model refuses the text, the field returns to the number the model still has.
    // setText() does not raise editingFinished, so this does not run again.
    connect(checkNumber_, &QLineEdit::editingFinished, this, [this] {
        if (!model_.setCheckNumberText(checkNumber_->text()))
            checkNumber_->setText(QString::number(model_.checkNumber()));
    });

    auto* styleBox = new QGroupBox(QStringLiteral("Check style"), page);
    auto* styleLayout = new QVBoxLayout(styleBox);
    // The order matters twice: the tag goes to setCheckStyle(), and eventFilter() adds it to
    // kPrintHelpStandard to find the sample picture.
    style_ = radios(styleBox, styleLayout,
                    {QStringLiteral("Standard"), QStringLiteral("Voucher"), QStringLiteral("Wallet")},
                    QStringLiteral("checkStyle"));
    check21_ = new QCheckBox(QStringLiteral("Check 21"), styleBox);
    check21_->setObjectName(QStringLiteral("check21"));
    styleLayout->addWidget(check21_);
    left->addWidget(styleBox);
    connect(style_, &QButtonGroup::idClicked, this, [this](int tag) { model_.setCheckStyle(tag); });
    // The guard stops refresh() from writing the value it has just read back into the model; the
    // company name and logo boxes have it for the same reason.
    connect(check21_, &QCheckBox::toggled, this, [this](bool on) {
        if (!refreshing_)
            model_.setCheck21(on);
    });

    auto* sheetBox = new QGroupBox(QStringLiteral("Checks on 1st page"), page);
    auto* sheetLayout = new QVBoxLayout(sheetBox);
    // The tags start at 0, so "One" sends 0 and "Three" sends 2.
    firstPage_ =
        radios(sheetBox, sheetLayout, {QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")},
               QStringLiteral("checksOnFirstPage"));
    left->addWidget(sheetBox);
    connect(firstPage_, &QButtonGroup::idClicked, this, [this](int tag) { model_.setChecksOn1stPage(tag); });

    auto* partialBox = new QGroupBox(QStringLiteral("Partial page"), page);
    auto* partialLayout = new QVBoxLayout(partialBox);
    // As with the styles, eventFilter() adds the tag to kPrintHelpEdge, so this order must match
    // the help IDs.
    partial_ = radios(partialBox, partialLayout,
                      {QStringLiteral("Edge"), QStringLiteral("Centered"), QStringLiteral("Portrait")},
                      QStringLiteral("partialPage"));
    left->addWidget(partialBox);
    connect(partial_, &QButtonGroup::idClicked, this, [this](int tag) { model_.setPartialPage(tag); });

    auto* fontBox = new QGroupBox(QStringLiteral("Fonts"), page);
    auto* fontLayout = new QVBoxLayout(fontBox);
    font_ = radios(fontBox, fontLayout, {QStringLiteral("Address"), QStringLiteral("Check data")},
                   QStringLiteral("fontSection"));
    auto* fontButton = new QPushButton(QStringLiteral("Font\u2026"), fontBox);
    fontButton->setObjectName(QStringLiteral("showFontButton"));
    fontLayout->addWidget(fontButton);
    right->addWidget(fontBox);
    // The model is told the section first, because currentFont() answers for the section chosen
    // last. A hidden panel needs no update here, since showFontPanel() sets its font when it
    // opens.
    connect(font_, &QButtonGroup::idClicked, this, [this](int tag) {
        model_.sectionFontClicked(tag);
        if (fontPanel_ && fontPanel_->isVisible()) {
            // Without the blocker, showing the section's font would raise currentFontChanged and
            // send it to the model as if the user had picked it.
            const QSignalBlocker block(fontPanel_);
            fontPanel_->setCurrentFont(model_.currentFont());
        }
    });
    connect(fontButton, &QPushButton::clicked, this, &CheckAccessoryWidget::showFontPanel);

    auto* companyBox = new QGroupBox(QStringLiteral("Company"), page);
    auto* companyLayout = new QVBoxLayout(companyBox);
    coName_ = new QCheckBox(QStringLiteral("Print company name and address"), companyBox);
    coName_->setObjectName(QStringLiteral("printCoNameAddr"));
    companyLayout->addWidget(coName_);
    logoWell_ = new QLabel(companyBox);
    logoWell_->setObjectName(QStringLiteral("companyLogoImage"));
    logoWell_->setFixedSize(96, 64);
    logoWell_->setAlignment(Qt::AlignCenter);
    logoWell_->setFrameShape(QFrame::StyledPanel);
    // A plain label does nothing with a drop. This call lets the drag events reach it, and the
    // event filter on the next line handles them.
    logoWell_->setAcceptDrops(true);
    logoWell_->installEventFilter(this);
    logoWell_->setToolTip(QStringLiteral("Drop a picture here, or choose one."));
    companyLayout->addWidget(logoWell_);
    auto* logoButtons = new QHBoxLayout;
    auto* choose = new QPushButton(QStringLiteral("Choose\u2026"), companyBox);
    choose->setObjectName(QStringLiteral("chooseLogo"));
    auto* remove = new QPushButton(QStringLiteral("Remove"), companyBox);
    remove->setObjectName(QStringLiteral("removeLogo"));
    logoButtons->addWidget(choose);
    logoButtons->addWidget(remove);
    companyLayout->addLayout(logoButtons);
    logoBox_ = new QCheckBox(QStringLiteral("Print company logo"), companyBox);
    logoBox_->setObjectName(QStringLiteral("printCoLogo"));
    companyLayout->addWidget(logoBox_);
    right->addWidget(companyBox);
    right->addStretch(1);
    connect(coName_, &QCheckBox::toggled, this, [this](bool on) {
        if (!refreshing_)
            model_.setPrintCompanyName(on);
    });
    connect(logoBox_, &QCheckBox::toggled, this, [this](bool on) {
        if (!refreshing_)
            model_.setPrintCompanyLogo(on);
    });
    // A cancelled dialog returns an empty path, and the logo stays as it is.
    connect(choose, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(
            this, QStringLiteral("Choose a Logo"), QString(),
            QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.gif *.tif *.tiff)"));
        if (!path.isEmpty())
            setLogo(QImageReader(path).read());
    });
    // A null image stands for no logo; refresh() then empties the well.
    connect(remove, &QPushButton::clicked, this, [this] { setLogo({}); });
    return page;
}

// The layout choice is handed to AlignmentControls as its extra widget, which takes over as its
// parent and shows it only in alignment mode. That is why it is created without a parent and not
// added to this tab's layout.
QWidget* CheckAccessoryWidget::makeAlignmentTab() {
    auto* page = new QWidget;
    auto* box = new QVBoxLayout(page);
    auto* layoutBox = new QGroupBox(QStringLiteral("Alignment for"));
    auto* layoutLayout = new QHBoxLayout(layoutBox);
    layout_ = radios(layoutBox, layoutLayout,
                     {QStringLiteral("Full Page"), QStringLiteral("Two Checks"), QStringLiteral("One Check")},
                     QStringLiteral("alignChecksOnPage"));
    // Another layout can bring another pair of nudge values, so the controls read the model again
    // and the marker of the old starting position is emptied.
    connect(layout_, &QButtonGroup::idClicked, this, [this](int tag) {
        model_.alignNumChecksClicked(tag);
        alignment_->refresh(true);
    });
    AlignmentBinding binding;
    binding.alignMode = [this] { return model_.alignMode(); };
    binding.setAlignMode = [this](bool on) { model_.setAlignMode(on); };
    binding.x = [this] { return model_.sliderX(); };
    binding.y = [this] { return model_.sliderY(); };
    binding.moved = [this](double x, double y) { model_.sliderChanged(x, y); };
    alignment_ = new AlignmentControls(std::move(binding), page, layoutBox);
    box->addWidget(alignment_);
    return page;
}

// The refresh is needed because a new logo changes more than the picture: the state of the logo
// box is read from the model again as well.
void CheckAccessoryWidget::setLogo(const QImage& image) {
    model_.newLogoImage(image);
    refresh();
}

// Does two jobs: sample pictures for the style and partial-page buttons, and drops on the logo
// well. What it does not handle goes on to the tab widget.
bool CheckAccessoryWidget::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        auto* button = qobject_cast<QAbstractButton*>(watched);
        // id() gives -1 for a button that is not in the group, so at most one of the two tags is 0
        // or more.
        const int styleTag = button ? style_->id(button) : -1;
        const int partialTag = button ? partial_->id(button) : -1;
        if (styleTag >= 0 || partialTag >= 0) {
            // The help IDs must follow each other in the order of the buttons: over Wallet the tag
            // 2 gives kPrintHelpStandard + 2, over Portrait kPrintHelpEdge + 2.
            if (event->type() == QEvent::Leave)
                help_.hide();
            else
                help_.show(styleTag >= 0 ? PrintHelpID(kPrintHelpStandard + styleTag)
                                         : PrintHelpID(kPrintHelpEdge + partialTag),
                           button);
            // The event still reaches the button, which needs it for its own hover look.
            return false;
        }
    }
    if (watched == logoWell_) {
        // Without an accepted DragEnter, Qt sends no Drop. Any URL is enough here; whether it
        // yields a picture is decided at the drop.
        if (event->type() == QEvent::DragEnter) {
            auto* e = static_cast<QDragEnterEvent*>(event);
            if (e->mimeData()->hasImage() || e->mimeData()->hasUrls())
                e->acceptProposedAction();
            return true;
        }
        if (event->type() == QEvent::Drop) {
            auto* e = static_cast<QDropEvent*>(event);
            QImage image;
            // Picture data wins over a file. Of several files only the first counts, and only when
            // it is local. If nothing readable comes out, the image stays null and the present
            // logo is kept.
            if (e->mimeData()->hasImage())
                image = qvariant_cast<QImage>(e->mimeData()->imageData());
            else if (!e->mimeData()->urls().isEmpty() && e->mimeData()->urls().front().isLocalFile())
                image = QImageReader(e->mimeData()->urls().front().toLocalFile()).read();
            if (!image.isNull())
                setLogo(image);
            e->acceptProposedAction();
            return true;
        }
    }
    return QTabWidget::eventFilter(watched, event);
}

// The panel is made at the first use and then kept, so later calls only set its section and font
// and bring it to the front.
void CheckAccessoryWidget::showFontPanel() {
    if (!fontPanel_) {
        fontPanel_ = new QFontDialog(this);
        fontPanel_->setObjectName(QStringLiteral("checkFontPanel"));
        // Without buttons there is nothing to confirm: each font the user picks goes to the model
        // at once, while the rest of the pane stays usable.
        fontPanel_->setOption(QFontDialog::NoButtons, true);
        fontPanel_->setModal(false);
        fontPanel_->setWindowTitle(QStringLiteral("Fonts"));
        connect(fontPanel_, &QFontDialog::currentFontChanged, this,
                [this](const QFont& f) { model_.changeFont(f); });
    }
    // Has to come before currentFont(), so that the panel opens with the font of the checked
    // section and later changes go to that section.
    model_.sectionFontClicked(font_->checkedId());
    {
        const QSignalBlocker block(fontPanel_);
        fontPanel_->setCurrentFont(model_.currentFont());
    }
    fontPanel_->show();
    fontPanel_->raise();
}

// Copies the model into the controls and writes nothing back through the boxes. It can be called
// whenever the model has changed.
void CheckAccessoryWidget::refresh() {
    refreshing_ = true;
    const CheckAccessoryControls& c = model_.controls();
    checkNumber_->setText(QString::number(model_.checkNumber()));
    check(style_, c.style, true);
    check21_->setChecked(c.check21);
    check21_->setEnabled(c.check21Enabled);
    check(firstPage_, c.checksOnFirst, c.checksOnFirstEnabled);
    check(partial_, c.partialPage, c.partialPageEnabled);
    check(layout_, c.alignLayout, c.alignLayoutEnabled);
    check(font_, c.fontTag, true);
    coName_->setVisible(c.companyNameShown);
    coName_->setChecked(model_.printCompanyName());
    const QImage& logo = model_.logo();
    // The picture keeps its proportions inside the well less 6 points each way, 90 x 58: a logo of
    // 300 x 100 becomes 90 x 30. A null logo is not scaled but clears the well.
    logoWell_->setPixmap(
        logo.isNull() ? QPixmap()
                      : QPixmap::fromImage(logo.scaled(logoWell_->size() - QSize(6, 6), Qt::KeepAspectRatio,
                                                       Qt::SmoothTransformation)));
    logoBox_->setEnabled(c.logoEnabled);
    logoBox_->setChecked(model_.printCompanyLogo());
    // Called without the reset, so an ordinary refresh keeps the marker of the starting position.
    if (alignment_)
        alignment_->refresh();
    // Must be reached on every path: if the flag stayed set, the Check 21, company name and logo
    // boxes would no longer change the model.
    refreshing_ = false;
}
