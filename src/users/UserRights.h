#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <cstdint>
#include <utility>

// Role types a user may hold.
inline const QString kAdminRoleType = QStringLiteral("admin");
inline const QString kARUserRoleType = QStringLiteral("ar");
inline const QString kAPRoleType = QStringLiteral("ap");
inline const QString kPayrollRoleType = QStringLiteral("payroll");
inline const QString kInventoryRoleType = QStringLiteral("inventory");
inline const QString kCheckingAndCCRoleType = QStringLiteral("checkingAndCC");
inline const QString kSensitiveFinancialRoleType = QStringLiteral("sensitiveFinancial");
inline const QString kSensitiveAccountingRoleType = QStringLiteral("sensitiveAccounting");
inline const QString kTimeTrackingRoleType = QStringLiteral("timeTracking");

// What a right is about; the id inside an area is a plain number (a view, a list type, a report number...).
enum class RightArea : int {
    TransactionView,      // id: transaction view number
    EdList,               // id: list type
    Report,               // id: standard report number
    Account,              // id: account record number
    MemorizedTransaction, // id: memorized-transaction record number
    TransactionAction,    // id: action on a transaction (kTransActionEdit, ...)
};

// Actions on a transaction, as the transaction engine and its callers pass them.
enum : int {
    kTransActionEdit = 5,
    kTransActionPayment = 6,   // payments, assessments, payroll
    kTransActionMemorized = 7, // memorized groups and imports
    kTransActionDelete = 21,
};

// What one role type grants: everything, or the listed rights.
struct RoleRights {
    bool grantsAll = false;
    QSet<std::pair<int, int64_t>> grants; // (area, id)

    bool allows(RightArea area, int64_t id) const { return grantsAll || grants.contains({int(area), id}); }
};

// The rights of each role type. Every access check of UsersMgr looks here by the current user's roles, so
// a new role changes this table only.
class RightsTable {
public:
    // The table of a company without users: the administrator may do everything.
    static RightsTable standard() {
        RightsTable table;
        table.setRole(kAdminRoleType, RoleRights{.grantsAll = true, .grants = {}});
        return table;
    }

    void setRole(const QString& roleType, RoleRights rights) { m_roles.insert(roleType, std::move(rights)); }

    // False for an unknown role type.
    bool allows(const QString& roleType, RightArea area, int64_t id) const {
        const auto it = m_roles.constFind(roleType);
        return it != m_roles.constEnd() && it->allows(area, id);
    }

private:
    QHash<QString, RoleRights> m_roles;
};
