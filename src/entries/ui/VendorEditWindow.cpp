// The vendor's own part of the name window: the opening balance of a new vendor, the account number,
// type, terms, credit limit, taxpayer ID and 1099 eligibility, and the name printed on checks.

#include "core/base/AlertService.h"
#include "core/base/CarbonResourceMgr.h"
#include "entries/NameKinds.h"
#include "entries/TFEdListComboBoxDataSource.h"
#include "entries/ui/NameEditWindow.h"
#include "entries/ui/NameKindPages.h"
#include "entries/ui/TFComboBox.h"
#include "kit/TFAttachedWindow.h"
#include "kit/TFDateField.h"
#include "lists/engine/EdListTypes.h"
#include "records/AccountRecords.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QLineEdit>
#include <QTabWidget>

namespace entries {

namespace {

// The context string is part of the lookup key along with the label, so renaming it or rewording a
// label loses the translation until the catalogues follow.
QString tr(const char* text) {
    return QCoreApplication::translate("VendorEditWindow", text);
}

// The handlers write most fields straight into the entry as the user edits them. Only the opening
// balance waits, since finishEditing() has to check it first.
class VendorPage : public NameKindPage {
public:
    using NameKindPage::NameKindPage;

    QString layoutName() const override { return QStringLiteral("VendorEdit"); }
    QString newTitle() const override { return tr("New Vendor"); }
    // The flag is ignored: the same two fields are synced for either value.
    QStringList syncedFieldNames(bool) const override { return {"companyName", "addressBlob"}; }

    void build(QTabWidget* tabs, QFormLayout* addressForm) override {
        QWidget* page = addressForm->parentWidget();
        // The opening balance belongs to a new vendor alone. For a stored one m_opening and m_asOf
        // stay null, and finishEditing() relies on that. The window must already hold a Vendor
        // here.
        if (vendor()->getIsNew()) {
            m_opening = AddLineField(page, addressForm, tr("Opening Balance"), "openingBalance");
            m_asOf = AddDateField(page, addressForm, tr("as of"), "asOfDate");
            ShowDate(m_asOf, vendor()->asOfDate);
        }
        buildAdditional(AddTabPage(tabs, QStringLiteral("Additional Info")));
    }

    void load() override {
        const Vendor* v = vendor();
        const Name* n = record();
        if (!v || !n)
            return;
        SetFieldText(m_account, n->noteOrAccNum);
        SetFieldText(m_type, v->getVendorTypeName());
        SetFieldText(m_terms, v->getTermsName());
        // No limit shows as an empty field, which keeps it apart from a limit of zero.
        const std::optional<BalType> limit = v->getCreditLimit();
        SetFieldText(m_limit, limit ? MoneyText(*limit) : QString());
        SetFieldText(m_taxID, n->taxID);
        m_is1099->setChecked(n->is1099Vendor);
        SetFieldText(m_nameOnCheck, n->nameOnCheck);
    }

    // Returns true at once when there is no opening balance field. A failed check returns false
    // before setOpeningBalance(), so the vendor's balance is left as it was.
    bool finishEditing() override {
        Vendor* v = vendor();
        if (!v || !m_opening)
            return true;
        // Has no value until CheckOpeningBalance() succeeds, so it must not be read before that
        // test.
        BalType typed;
        if (!CheckOpeningBalance(m_opening, m_asOf, &m_window, &typed, &v->asOfDate))
            return false;
        v->setOpeningBalance(typed);
        return true;
    }

private:
    // Null when the window has no entry or one of another kind. It is looked up on each call, so
    // no pointer to an earlier entry is kept.
    Vendor* vendor() const { return dynamic_cast<Vendor*>(m_window.entry()); }
    Name* record() const { return m_window.entry() ? m_window.entry()->name_() : nullptr; }
    void edited() { m_window.kindEdited(); }
    void buildAdditional(QFormLayout* form);

    // Filled through AddListCombo() for both combos; the page owns the sources and frees them with
    // itself.
    std::vector<std::unique_ptr<TFEdListComboBoxDataSource>> m_sources;
    QLineEdit* m_opening = nullptr;
    TFDateField* m_asOf = nullptr;
    QLineEdit* m_account = nullptr;
    TFComboBox* m_type = nullptr;
    TFComboBox* m_terms = nullptr;
    QLineEdit* m_limit = nullptr;
    QLineEdit* m_taxID = nullptr;
    QCheckBox* m_is1099 = nullptr;
    QLineEdit* m_nameOnCheck = nullptr;
};

void VendorPage::buildAdditional(QFormLayout* form) {
    QWidget* page = form->parentWidget();
    m_account = AddLineField(page, form, tr("Account No."), "accountNumber");
    m_type = AddListCombo(page, form, tr("Type"), "vendorType", kVendorTypesListID, 0, m_sources);
    m_terms = AddListCombo(page, form, tr("Terms"), "terms", kTermsListID, 0, m_sources);
    m_limit = AddLineField(page, form, tr("Credit Limit"), "creditLimit");
    m_taxID = AddLineField(page, form, tr("Tax ID"), "taxpayerID");
    m_is1099 = new QCheckBox(tr("Vendor eligible for 1099"), page);
    m_is1099->setObjectName(QStringLiteral("is1099Vendor"));
    form->addRow(QString(), m_is1099);
    m_nameOnCheck = AddLineField(page, form, tr("Print on Check as"), "nameOnCheck");
    // The page widget is the context of these connections, so they end when it is destroyed. The
    // lambdas hold a plain this, so this object has to last as long as they can fire. textEdited
    // comes from the user's typing and not from setText().
    QObject::connect(m_account, &QLineEdit::textEdited, page, [this](const QString& text) {
        record()->noteOrAccNum = text;
        edited();
    });
    // Taken over on acceptance, not per keystroke, so a half-typed name is not passed to the
    // vendor.
    QObject::connect(m_type, &TFComboBox::editingAccepted, page, [this] {
        vendor()->setVendorTypeName(m_type->text());
        edited();
    });
    QObject::connect(m_terms, &TFComboBox::editingAccepted, page, [this] {
        vendor()->setTermsName(m_terms->text());
        edited();
    });
    // Waits for Return or loss of focus, because an amount in the middle of typing may not parse.
    QObject::connect(m_limit, &QLineEdit::editingFinished, page, [this] {
        const QString text = m_limit->text().trimmed();
        // Text that does not parse leaves the stored limit alone and does not report an edit. A
        // blank that parses clears the limit instead of storing an amount.
        if (const std::optional<BalType> limit = ParseMoney(text)) {
            vendor()->setCreditLimit(text.isEmpty() ? std::nullopt : limit);
            edited();
        }
    });
    QObject::connect(m_taxID, &QLineEdit::textEdited, page, [this](const QString& text) {
        record()->taxID = text;
        edited();
    });
    QObject::connect(m_is1099, &QCheckBox::toggled, page, [this](bool on) {
        record()->is1099Vendor = on;
        edited();
    });
    QObject::connect(m_nameOnCheck, &QLineEdit::textEdited, page, [this](const QString& text) {
        record()->nameOnCheck = text;
        edited();
    });
}

} // namespace

// VendorPage is local to this file, so other code gets one here, as the base type, and owns it.
std::unique_ptr<NameKindPage> MakeVendorPage(NameEditWindow& window) {
    return std::make_unique<VendorPage>(window);
}

} // namespace entries
