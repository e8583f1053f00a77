#pragma once

// The preference object: every preference of the running program, the open company's and the user's, in
// memory. One live object exists (`hPrefs`, reached with PrefGetPref()); other objects are snapshots made
// by copying. The object knows nothing about storage: the preference groups fill it and save it.
//
// Every plain field has a getter and a setter named after it. Setters store the value as given and tell
// the object's observers the key (and the keys derived from it). Main thread only.

#include "core/base/BitSet.h"
#include "core/base/DateType.h"
#include "core/base/FileGlue.h"
#include "core/values/BalValue.h"
#include "prefs/PrefsFields.h"
#include "prefs/ReportFormat.h"
#include "records/PayrollDefaults.h"
#include "records/SettingsRecords.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUrl>
#include <QVariant>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// A state tax registration of the company.
struct StateInfoType {
    int16_t state = 0;
    char stateID[21] = {};

    bool operator==(const StateInfoType& o) const;
};

class Prefs {
public:
    static constexpr int kPayrollAccntsPerKind = 10;
    // prWage() holds all thirty payroll accounts: wage 0-9, withholding 10-19, tax 20-29.
    static constexpr int kPayrollWageAccounts = 3 * kPayrollAccntsPerKind;
    static constexpr int kStateInfoCount = 5;
    static constexpr int kExtraDataRefCount = 100;
    static constexpr int kStoredExtraDataRefs = 10;
    static constexpr int kMenuGroupPrefsBytes = 32;
    static constexpr int kJobStatusCount = 6;
    static constexpr int kAddrLineCount = 5;
    static constexpr int kOneTimeMsgBits = 798;

    Prefs();
    // A snapshot: every value (autoImportFolderOn and autoIncrGenJrlEntry too), with records of its own and
    // no observers. The one-time message bit set is shared with the source.
    Prefs(const Prefs& other);
    // Takes every value as the copy does; the receiver keeps its observers and sends no notices.
    Prefs& operator=(const Prefs& other);
    ~Prefs();

#define TF_PREFS_ACCESSORS(Type, name, Name)                                                                 \
    Type name() const {                                                                                      \
        return name##_;                                                                                      \
    }                                                                                                        \
    void set##Name(Type v) {                                                                                 \
        name##_ = std::move(v);                                                                              \
        didChange(u## #name);                                                                                \
    }
    TF_PREFS_FIELDS(TF_PREFS_ACCESSORS)
#undef TF_PREFS_ACCESSORS

    // Customer and job tracking is always on: the setters are kept for the callers and change nothing.
    bool custTracking() const {
        return true;
    }
    void setCustTracking(bool) {}
    bool isCustJobTrackingActive() const {
        return custTracking();
    }
    void setIsCustJobTrackingActive(bool v) {
        setCustTracking(v);
    }
    bool hasItemProfitability() const {
        return true;
    }
    bool isNotCanada() const {
        return country_ != kCountryCanada;
    }
    bool canadianGSTEnabled() const {
        return country_ == kCountryCanada && salesTaxEnabled_;
    }
    static constexpr int16_t kCountryCanada = 2;

    // Fields kept outside the copy of copyFrom: the receiver keeps its own values.
    bool autoImportFolderOn() const {
        return autoImportFolderOn_;
    }
    void setAutoImportFolderOn(bool v);
    bool autoIncrGenJrlEntry() const {
        return autoIncrGenJrlEntry_;
    }
    void setAutoIncrGenJrlEntry(bool v);

    // The company's default report format; changed in place (no notice).
    ReportFormat& defaultRptFormat() {
        return defaultRptFormat_;
    }
    const ReportFormat& defaultRptFormat() const {
        return defaultRptFormat_;
    }

    // The employee defaults of payroll; changed in place (no notice).
    TFPEmpType& empTemplate() {
        return empTemplate_;
    }
    const TFPEmpType& empTemplate() const {
        return empTemplate_;
    }

    // Company address lines 0-4; a line never set answers a null string.
    QString addrLine(int line) const {
        return companyAddr_.value(line);
    }
    void setAddrLine(int line, const QString& text);

    // Job state labels 0-5; out of range answers a null string and stores nothing.
    QString jobStatusString(int index) const;
    void setJobStatusString(int index, const QString& text);

    // The payroll accounts (record numbers, 0 for none), changed in place by payroll and account upkeep.
    const std::array<int16_t, kPayrollWageAccounts>& prWage() const {
        return payrollAccnts_;
    }
    std::array<int16_t, kPayrollWageAccounts>& payrollAccnts() {
        return payrollAccnts_;
    }
    // Entry 0-29 of prWage(); outside is ignored.
    void setPrWage(int index, int16_t account);
    int16_t prWH(int index) const {
        return payrollAccnt(kPayrollAccntsPerKind, index);
    }
    int16_t prTax(int index) const {
        return payrollAccnt(2 * kPayrollAccntsPerKind, index);
    }
    void setPrWH(int index, int16_t account);
    void setPrTax(int index, int16_t account);

    // The same accounts one by one: prWage0()-prWage9(), prWH0()-prWH9(), prTax0()-prTax9().
#define TF_PREFS_PAYROLL_ACCNT(kind, base, n)                                                                \
    int16_t kind##n() const {                                                                                \
        return payrollAccnts_[size_t(base + n)];                                                             \
    }                                                                                                        \
    void set##kind##n(int16_t account) {                                                                     \
        payrollAccnts_[size_t(base + n)] = account;                                                          \
    }
#define TF_PREFS_PAYROLL_KIND(kind, base)                                                                    \
    TF_PREFS_PAYROLL_ACCNT(kind, base, 0)                                                                    \
    TF_PREFS_PAYROLL_ACCNT(kind, base, 1)                                                                    \
    TF_PREFS_PAYROLL_ACCNT(kind, base, 2)                                                                    \
    TF_PREFS_PAYROLL_ACCNT(kind, base, 3)                                                                    \
    TF_PREFS_PAYROLL_ACCNT(kind, base, 4)                                                                    \
    TF_PREFS_PAYROLL_ACCNT(kind, base, 5)                                                                    \
    TF_PREFS_PAYROLL_ACCNT(kind, base, 6)                                                                    \
    TF_PREFS_PAYROLL_ACCNT(kind, base, 7)                                                                    \
    TF_PREFS_PAYROLL_ACCNT(kind, base, 8)                                                                    \
    TF_PREFS_PAYROLL_ACCNT(kind, base, 9)
    TF_PREFS_PAYROLL_KIND(prWage, 0)
    TF_PREFS_PAYROLL_KIND(prWH, kPayrollAccntsPerKind)
    TF_PREFS_PAYROLL_KIND(prTax, 2 * kPayrollAccntsPerKind)
#undef TF_PREFS_PAYROLL_KIND
#undef TF_PREFS_PAYROLL_ACCNT

    std::array<StateInfoType, kStateInfoCount>& stateInfo() {
        return stateInfo_;
    }
    const std::array<StateInfoType, kStateInfoCount>& stateInfo() const {
        return stateInfo_;
    }
    std::array<ExtraDataRef, kExtraDataRefCount>& YTDRefs() {
        return ytdRefs_;
    }
    const std::array<ExtraDataRef, kExtraDataRefCount>& YTDRefs() const {
        return ytdRefs_;
    }
    std::array<ExtraDataRef, kExtraDataRefCount>& W2Refs() {
        return w2Refs_;
    }
    const std::array<ExtraDataRef, kExtraDataRefCount>& W2Refs() const {
        return w2Refs_;
    }
    std::array<uint8_t, kMenuGroupPrefsBytes>& menuGroupPrefs() {
        return menuGroupPrefs_;
    }
    const std::array<uint8_t, kMenuGroupPrefsBytes>& menuGroupPrefs() const {
        return menuGroupPrefs_;
    }

    // The one-time message bit set; none until the company's first preference record has been read.
    TFBitMap* hOneTimeMsgMap() const {
        return oneTimeMsgMap_.get();
    }
    std::shared_ptr<TFBitMap> sharedOneTimeMsgMap() const {
        return oneTimeMsgMap_;
    }
    void setHOneTimeMsgMap(std::shared_ptr<TFBitMap> map);

    // Whether contacts of the open company are kept in step with the address book: a per-company entry of
    // the user default "contactSyncPrefs". Never on for a company opened by several users, nor while no
    // synchronisation engine is installed.
    bool syncOn() const;
    // Told by the synchronisation client's engine registry whether an engine is installed.
    static void setContactsSyncAvailable(bool available);
    static bool contactsSyncAvailable();
    void setSyncOn(bool on);

    // The automatic backup folder as a URL, converted from and to autoBackupPath.
    QUrl autoBackupURL() const;
    void setAutoBackupURL(const QUrl& url);

    // Every value of `other` through this object's setters (each sends its notice), except
    // autoImportFolderOn and autoIncrGenJrlEntry. Records are copied into this object's own.
    void copyFrom(const Prefs& other);

    // Key-value access for undo and bindings: the plain fields, the derived flags and the two fields
    // kept outside the copy. An unknown key answers an invalid value; setting it changes nothing and
    // answers false.
    QVariant value(QStringView key) const;
    bool setValue(QStringView key, const QVariant& value);
    static const QStringList& keys();
    // Keys whose value follows from the key (isNotCanada from country, ...).
    static QStringList keyPathsForValuesAffectingValueForKey(QStringView key);

    // Observers hear the key of every change, then each derived key. Observers are not copied.
    using Observer = std::function<void(const Prefs& prefs, QStringView key)>;
    int addObserver(Observer observer);
    void removeObserver(int token);

    // The company identity that syncOn keys on, supplied by the open company document.
    struct CompanyIdentity {
        QString companyUUID; // empty: no company open
        bool multiUser = false;
    };
    static void setCompanyIdentityProvider(std::function<CompanyIdentity()> provider);
    // The open company's identity (empty when none is open or no provider is set).
    static CompanyIdentity companyIdentity();

private:
    void didChange(QStringView key);
    int16_t payrollAccnt(int base, int index) const;
    void copyValues(const Prefs& other);

#define TF_PREFS_MEMBERS(Type, name, Name) Type name##_{};
    TF_PREFS_FIELDS(TF_PREFS_MEMBERS)
#undef TF_PREFS_MEMBERS

    bool autoImportFolderOn_ = false;
    bool autoIncrGenJrlEntry_ = false;
    ReportFormat defaultRptFormat_;
    TFPEmpType empTemplate_;
    QHash<int, QString> companyAddr_;
    std::array<QString, kJobStatusCount> jobStatusStrings_;
    std::array<int16_t, kPayrollWageAccounts> payrollAccnts_{};
    std::array<StateInfoType, kStateInfoCount> stateInfo_{};
    std::array<ExtraDataRef, kExtraDataRefCount> ytdRefs_{};
    std::array<ExtraDataRef, kExtraDataRefCount> w2Refs_{};
    std::array<uint8_t, kMenuGroupPrefsBytes> menuGroupPrefs_{};
    std::shared_ptr<TFBitMap> oneTimeMsgMap_;

    struct ObserverEntry {
        int token;
        Observer observer;
    };
    std::vector<ObserverEntry> observers_;
    int nextObserverToken_ = 1;
};

// The live preference object (`hPrefs`). Before one is installed a default object answers, so callers
// never meet a missing preference object.
Prefs* PrefGetPref();
// Installs the live object; nullptr brings back the default object.
void PrefSetPref(std::shared_ptr<Prefs> prefs);
// The installed live object, shared; none before one is installed.
std::shared_ptr<Prefs> PrefSharedPref();
// Whether Return moves between fields (for the form engine).
bool crIsTab();

// The user-defaults readers and writers (ReadString, WriteString, ...) come with the object.
#include "prefs/PrefUserDefaults.h"
