#include "prefs/PreferenceOverrides.h"

#include "app/UserDefaults.h"
#include "users/UsersMgr.h"

#include <QSet>
#include <QVariantMap>

namespace {
QString currentUserUUID() {
    const auto user = UsersMgr::sharedInstance().currentUser();
    return user ? user->userUUID : QString();
}
} // namespace

bool PrefIsPerUserProperty(const QString& name) {
    static const QSet<QString> names = {
        QStringLiteral("prReportShrinkToFit"),
        QStringLiteral("prCheckAlignMode"),
        QStringLiteral("prLabelAlignMode"),
        QStringLiteral("pr1099AlignMode"),
        QStringLiteral("prDepositAlignMode"),
        QStringLiteral("prRegisterPrintTransDetails"),
        QStringLiteral("prCheckExpandedPrintPanel"),
        QStringLiteral("prFormExpandedPrintPanel"),
        QStringLiteral("prStatementExpandedPrintPanel"),
        QStringLiteral("prLabelExpandedPrintPanel"),
        QStringLiteral("pr1099ExpandedPrintPanel"),
        QStringLiteral("prReportExpandedPrintPanel"),
        QStringLiteral("prRegisterExpandedPrintPanel"),
        QStringLiteral("prGraphExpandedPrintPanel"),
        QStringLiteral("prListExpandedPrintPanel"),
        QStringLiteral("prLabelRowNum"),
        QStringLiteral("prLabelColNum"),
        QStringLiteral("prLabelColOrder"),
        QStringLiteral("prLabelSortByZip"),
        QStringLiteral("prLabelShipTo"),
        QStringLiteral("prLabelInactive"),
        QStringLiteral("prLabelJobs"),
        QStringLiteral("prEmailEstimateMsg"),
        QStringLiteral("prEmailInvoiceMsg"),
        QStringLiteral("prEmailCreditMemoMsg"),
        QStringLiteral("prEmailSalesReceiptMsg"),
        QStringLiteral("prEmailStatementMsg"),
        QStringLiteral("prEmailPurchaseOrderMsg"),
        QStringLiteral("stmtBalForwardOrOpenTxn"),
        QStringLiteral("stmtIncludeTxnPastDue"),
        QStringLiteral("stmtDaysPastDue"),
        QStringLiteral("stmtShowInvoiceDetail"),
        QStringLiteral("stmtPrintInOrderByZip"),
        QStringLiteral("stmtPrintDueDate"),
        QStringLiteral("stmtSuppressBalLessThan"),
        QStringLiteral("stmtBalLessThan"),
        QStringLiteral("stmtSuppressNoAcctActivity"),
        QStringLiteral("stmtSuppressInactiveCusts"),
        QStringLiteral("stmtEmailTextContent"),
        QStringLiteral("useDefaultCheckingAccnt"),
        QStringLiteral("useDefaultPayBillAccnt"),
        QStringLiteral("useDefaultSalesTaxAccnt"),
        QStringLiteral("useDefaultDepositAccnt"),
        QStringLiteral("defaultCheckingAccnt"),
        QStringLiteral("defaultPayBillAccnt"),
        QStringLiteral("defaultSalesTaxAccnt"),
        QStringLiteral("defaultDepositAccnt"),
    };
    return names.contains(name);
}

QString PrefOverrideKey(const QString& name) {
    return name + QStringLiteral("Key");
}

QVariant PrefValueForPreferenceProperty(const QString& name, const QVariant& storedValue) {
    const QString uuid = currentUserUUID();
    if (!uuid.isEmpty()) {
        const QVariantMap users =
            UserDefaults::standardUserDefaults().objectForKey(PrefOverrideKey(name)).toMap();
        const auto it = users.constFind(uuid);
        if (it != users.constEnd())
            return *it;
    }
    return storedValue;
}

bool PrefSetValueForPreferenceProperty(const QString& name, const QVariant& value) {
    const QString uuid = currentUserUUID();
    if (uuid.isEmpty())
        return false;
    auto& defaults = UserDefaults::standardUserDefaults();
    QVariantMap users = defaults.objectForKey(PrefOverrideKey(name)).toMap();
    if (value.isValid())
        users.insert(uuid, value);
    else
        users.remove(uuid);
    defaults.setObject(PrefOverrideKey(name), users);
    return true;
}
