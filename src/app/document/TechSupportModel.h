#pragma once

// What the technical-support window shows: the product and release, the machine's configuration code,
// the audit trail's state and, while a company is open, the company, where its file lies (or which server
// serves it), its size, its counts of transactions, lines and links, and the releases it was opened with.
// The model follows the opening and closing of companies by itself. Main thread only.

#include "core/base/NotificationBus.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class TFCompanyFileDoc;

struct TechSupportValues {
    QString companyName;
    QString product;
    QString timesUsed;
    QString auditTrail;
    QString configurationCode;
    // The company values: all absent while no company is open.
    std::optional<QString> fileLocation; // absent for a served file
    std::optional<QString> fileSize;     // whole kilobytes
    std::optional<QString> totalTransactions;
    std::optional<QString> totalTargets;
    std::optional<QString> totalLinks;
    std::optional<QString> dictionaryEntries;
    std::optional<QStringList> versionsUsed;
    std::optional<QString> companyUUID;
    std::optional<QString> remoteURL;

    bool operator==(const TechSupportValues&) const = default;
};

class TechSupportModel : public QObject {
    Q_OBJECT
public:
    // Filled at once for whether a company is open now.
    TechSupportModel();
    ~TechSupportModel() override;
    TechSupportModel(const TechSupportModel&) = delete;
    TechSupportModel& operator=(const TechSupportModel&) = delete;

    const TechSupportValues& values() const { return m_values; }
    void setValues(TechSupportValues values);

    // Computes every value; the company values only with companyOpen.
    void setup(bool companyOpen);
    void companyFileOpened() { setup(true); }
    void companyFileClosed() { setup(false); }

    // The address of the server that serves the document's file; empty for a file of this machine. This
    // build serves no files, so none is installed; tests install one.
    using ServedFileAddress = std::function<QString(const TFCompanyFileDoc& doc)>;
    static void setServedFileAddress(ServedFileAddress address);

Q_SIGNALS:
    void changed();

private:
    TechSupportValues m_values;
    std::vector<NotificationCenter::Token> m_tokens;
};

// Resets the contacts synchronisation of the open company: the switch goes off and every name's
// synchronisation fields are cleared, through the company's object manager unless another reset is
// installed (an empty one restores it). False when no company is open.
using ContactsSyncReset = std::function<bool(TFCompanyFileDoc& doc)>;
void SetContactsSyncReset(ContactsSyncReset reset);
bool ResetContactsSync();
