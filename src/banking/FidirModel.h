#pragma once

// The directory of the institutions the program can reach: one row per bank, card issuer or broker from the
// tab-separated "fidir.txt" (downloaded by the directory updater, or the copy the program ships), looked up
// by institution id, with the name search of the set-up assistant's institution list. It also owns the
// institutions' blueprints from "FIBluePrint.xml". One shared model per process, main thread only; a
// refresh drops it and the next use loads the new files.

#include "banking/FIBluePrintModel.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <vector>

// The folder below the program's application data folder that the directory updater writes, and the files
// in it; the updater uses the same names.
inline constexpr char kFIDirDownloadFolderName[] = "Downloads";
inline constexpr char kFIDirFileName[] = "fidir.txt";
inline constexpr char kFIBluePrintFileName[] = "FIBluePrint.xml";
// Posted (no object) when the shared model has been dropped for a reload.
inline constexpr char kFIDirUpdatedNotification[] = "FIDirUpdatedNotification";

class FiDirRecord {
public:
    // The layout follows the field count: 15, 14, or any other (fields 0-9); false for a row too short
    // for its layout.
    bool initWithArray(const QStringList& fields);

    QString bid;
    int32_t did = 0, mid = 0, cid = 0;
    QString name, infoURL, contactTel, enrollmentURL;
    bool active = false;
    QString loginURL, marketingURL, wcService, dcService, ewcService, aowService, coinsteadBillPay,
        enrollDuration;

    QString description() const { return name; }
    // A row whose mid and cid are its own id.
    bool isMaster() const;
    bool dcServiceSupportsBanking() const { return supports(dcService, "BANKING"); }
    bool dcServiceSupportsCredit() const { return supports(dcService, "CREDIT"); }
    bool dcServiceSupportsInvestments() const { return supports(dcService, "INVESTMENT"); }
    bool dcServiceSupports401Ks() const { return supports(dcService, "401K"); }
    bool wcServiceSupportsBanking() const { return supports(wcService, "BANKING"); }
    bool wcServiceSupportsCredit() const { return supports(wcService, "CREDIT"); }
    bool wcServiceSupportsInvestments() const { return supports(wcService, "INVESTMENT"); }
    bool wcServiceSupports401Ks() const { return supports(wcService, "401K"); }
    bool ewcServiceSupportsBanking() const { return supports(ewcService, "BANKING"); }
    bool ewcServiceSupportsCredit() const { return supports(ewcService, "CREDIT"); }
    bool ewcServiceSupportsInvestments() const { return supports(ewcService, "INVESTMENT"); }
    bool ewcServiceSupports401Ks() const { return supports(ewcService, "401K"); }

private:
    void initTFWWithArray(const QStringList& f);
    void initCXTWithArray(const QStringList& f);
    void initTFMWithArray(const QStringList& f);
    static bool supports(const QString& service, const char* token);
};
using FiDirRecordPtr = std::shared_ptr<FiDirRecord>;

class FidirModel {
public:
    // Files above this are refused unread.
    static constexpr qint64 kMaximumFileSize = 16 * 1024 * 1024;

    // The shared model, loaded when missing; a due directory asks the updater for a new one.
    static FidirModel& sharedInstance();
    static bool hasSharedInstance();
    static QString fiDownloadDirectory();
    // Puts the download folder elsewhere (tests); an empty path restores the default.
    static void setDownloadDirectory(const QString& folder);
    static QString fiDownloadFilePath();
    // The downloaded blueprints, also under a name that differs only in case.
    static QString fiBluePrintFilePath();
    static QString fiBundleFilePath();
    static QString fiBluePrintFileBundlePath();
    static bool cachedFIFileExists();
    static void requestNewFIDir();
    // Drops the shared model and posts kFIDirUpdatedNotification.
    static void invalidateAndReload();
    // The updater's completion call.
    bool fiDirDownloadOk();

    static bool needNewFIFile();
    static QDateTime lastUpdatedDate();
    static void copyBundleFIDir();

    // Decodes the bytes of "fidir.txt" and rebuilds the rows and look-ups.
    void loadDataStore(const QByteArray& bytes);
    void doSearch(const QString& text);
    void reloadAllMasterIndices();
    const std::vector<FiDirRecordPtr>& myCompleteList() const { return m_rows; }

    // The shown rows (the institution list).
    int numberOfRows() const { return int(m_shown.size()); }
    const FiDirRecord* shownRow(int index) const;
    QString bid(int index) const;
    QString name(int index) const;
    QString infoURLStr(int index) const;
    QString contactTel(int index) const;
    QString service(int index) const;
    QUrl infoURL(int index) const;
    QUrl loginURL(int index) const;

    // Look-ups by institution id.
    const FiDirRecord* FIWithBID(const QString& bid) const;
    bool containsBID(const QString& bid) const { return m_byBid.contains(bid); }
    const FiDirRecord* siblingFIToBID(const QString& bid) const;
    QString nameForBankNum(const QString& bid) const;
    QUrl loginURLForBankNum(const QString& bid) const;
    QUrl infoURLForBankNum(const QString& bid) const;
    QString getServiceOfBankByBID(const QString& bid) const;
    const FIBluePrint* bluePrintForBid(const QString& bid) const;
    bool hasDC(const QString& bid) const;
    bool hasWC(const QString& bid) const;
    bool hasEWC(const QString& bid) const;
    QString BIDforDC(const QString& bid) const;
    QString BIDforWC(const QString& bid) const;
    bool hasAccountInfo(const QString& bid) const;
    std::vector<const FiDirRecord*> children(const QString& bid) const;

    // The blueprints of this load (made on first use).
    FIBluePrintModel& bluePrints() const;

    // The text of "fidir.txt": Windows-1252, or the general byte fallback when it is not valid in it.
    static QString decodeDirectory(const QByteArray& bytes);
    static QString capitalized(const QString& text);

private:
    bool serviceOf(const QString& bid, QString FiDirRecord::*field, const char* token) const;
    QString bidFor(const QString& bid, QString FiDirRecord::*field, const char* token) const;

    std::vector<FiDirRecordPtr> m_rows;
    std::vector<int> m_shown;
    std::vector<int> m_masters;
    QHash<QString, int> m_byBid;
    QHash<QString, QString> m_siblings;
    mutable std::unique_ptr<FIBluePrintModel> m_bluePrints;
};
