#pragma once

// The per-institution hints of the online-banking set-up assistant, read from "FIBluePrint.xml": an
// "EBBIDS" root holding one element "E<institution id>" per institution, whose children give the fields
// directly or as a CUSTOM_FIELD of NAME and VALUE. The file comes from a download: it is read without
// external entities, and a damaged file keeps the blueprints finished before the damage.

#include <QString>

#include <vector>

struct FIBluePrint {
    QString requirePINSignup, requireCoinsteadSignup, PINDeliveryWait, PINDeliveryMethod, bankCustomerLabel,
        bankPINLabel, trustAccountInfoProductType, specialInstructions, signupPhoneNum, useWCHelperWindow,
        useWCFrames, cashMMRep, cashBalDownloadRep, SMFStatus, reInvestStock, reInvestMF, reInvestDivRep,
        splitRep, cashBalMMTicker, applyRenaming, downloadFeeRequired, billPayFeeRequired,
        clientRequiresSpecialSignup, clientLoginSameAsWeb, bankBID;
};

class FIBluePrintModel {
public:
    // Files above this are refused unread.
    static constexpr qint64 kMaximumFileSize = 16 * 1024 * 1024;

    // Reads a file's blueprints (appended); a missing, oversized or unreadable file adds none.
    void parseAFile(const QString& path);
    // The same for the file's bytes (ISO 8859-1 text).
    void parseData(const QByteArray& bytes);
    // The first blueprint with exactly this id.
    const FIBluePrint* bluePrintWithBID(const QString& bid) const;
    int numBanksInList() const { return int(m_banks.size()); }
    const std::vector<FIBluePrint>& banks() const { return m_banks; }

    // The field an element of the file names; none for another name.
    static QString FIBluePrint::*fieldForElement(const QString& name);

private:
    std::vector<FIBluePrint> m_banks;
};
