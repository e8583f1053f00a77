/*
 * Turns the blueprint XML into a list of per-institution records and looks them up by id. A file
 * passes the size check, then a streaming parse that fills one record at a time and appends it
 * when its element closes. Both spellings of a field, a direct element or a NAME and VALUE pair,
 * go through the same name table. Repeated parses add to the list.
 */
#include "banking/FIBluePrintModel.h"

#include "core/base/DebugLog.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

// Returns a pointer to member, so the parser can assign any field with one statement; DAYS, for
// example, leads to PINDeliveryWait. The null result for an unknown name is what lets the parser
// pass over elements it has no field for.
QString FIBluePrint::*FIBluePrintModel::fieldForElement(const QString& name) {
    using B = FIBluePrint;
    static const QHash<QString, QString B::*> fields{
        {QStringLiteral("REQUIRE_SIGNUP"), &B::requirePINSignup},
        {QStringLiteral("REQUIRE_COINSTEAD_SIGNUP"), &B::requireCoinsteadSignup},
        {QStringLiteral("DAYS"), &B::PINDeliveryWait},
        {QStringLiteral("METHOD"), &B::PINDeliveryMethod},
        {QStringLiteral("CUST_ID"), &B::bankCustomerLabel},
        {QStringLiteral("PIN"), &B::bankPINLabel},
        {QStringLiteral("TRUST_ACCOUNT_INFO_PRODUCT_TYPE"), &B::trustAccountInfoProductType},
        {QStringLiteral("SPECIAL_INSTRUCTIONS"), &B::specialInstructions},
        {QStringLiteral("PHONE_NUMBER"), &B::signupPhoneNum},
        {QStringLiteral("WC_USE_HELPER_WINDOW"), &B::useWCHelperWindow},
        {QStringLiteral("WEBCONNECT_USE_FRAMES"), &B::useWCFrames},
        {QStringLiteral("CASHMM_REP"), &B::cashMMRep},
        {QStringLiteral("CASHBAL_DNLD_REP"), &B::cashBalDownloadRep},
        {QStringLiteral("SMF_STATUS"), &B::SMFStatus},
        {QStringLiteral("REINVESTSTOCK"), &B::reInvestStock},
        {QStringLiteral("REINVESTMF"), &B::reInvestMF},
        {QStringLiteral("REINVESTDIV_REP"), &B::reInvestDivRep},
        {QStringLiteral("SPLIT_REP"), &B::splitRep},
        {QStringLiteral("CASHBAL_MM_TICKER"), &B::cashBalMMTicker},
        {QStringLiteral("APPLY_RENAMING"), &B::applyRenaming},
        {QStringLiteral("BANK_DOWNLOAD_FEE_REQUIRED"), &B::downloadFeeRequired},
        {QStringLiteral("BILL_PAY_FEE_REQUIRED"), &B::billPayFeeRequired},
        {QStringLiteral("CLIENT_REQUIRES_SPECIAL_SIGNUP"), &B::clientRequiresSpecialSignup},
        {QStringLiteral("CLIENT_LOGIN_SAME_AS_WEBSITE"), &B::clientLoginSameAsWeb}};
    return fields.value(name, nullptr);
}

void FIBluePrintModel::parseAFile(const QString& path) {
    QFile file(path);
    // A missing file has size 0, so it passes this test and then fails to open, adding nothing.
    // The read below is capped at the same limit, which holds even if the file grows after this
    // check.
    if (file.size() > kMaximumFileSize) {
        DebugPrint(
            QStringLiteral("Parse error = %1 is larger than %2 bytes\n").arg(path).arg(kMaximumFileSize));
        return;
    }
    if (file.open(QIODevice::ReadOnly))
        parseData(file.read(kMaximumFileSize));
}

// Text gathers in collected until an end tag consumes it. Because a record is appended only at its
// own closing tag, an error in the third institution leaves the first two in the list and drops
// the third.
void FIBluePrintModel::parseData(const QByteArray& bytes) {
    QXmlStreamReader reader(QString::fromLatin1(bytes).toUtf8());
    reader.setNamespaceProcessing(false);
    FIBluePrint current;
    bool started = false;
    QString openedBy, selector, value, collected;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QString name = reader.qualifiedName().toString();
            // The root also starts with E, so it is excluded by name. An element E3000 opens a
            // record with the id 3000; until that closes, further names starting with E are not
            // taken for institutions.
            if (!started && name != QLatin1String("EBBIDS") && name.startsWith(QLatin1Char('E'))) {
                openedBy = name;
                current = FIBluePrint();
                current.bankBID = name.mid(1);
                started = true;
            }
            break;
        }
        case QXmlStreamReader::Characters: {
            // Indentation between elements starts with a line feed and is skipped.
            const QStringView text = reader.text();
            if (!text.startsWith(QLatin1Char('\n')))
                collected += text;
            break;
        }
        case QXmlStreamReader::EntityReference:
            // Raising an error ends the loop, since atEnd() is then true; the entity is never
            // replaced by a guess.
            reader.raiseError(QStringLiteral("The entity %1 is declared outside the document.")
                                  .arg(reader.name().toString()));
            break;
        case QXmlStreamReader::EndElement: {
            const QString name = reader.qualifiedName().toString();
            // NAME and VALUE close before the CUSTOM_FIELD around them, so both texts are already
            // held here. NAME with DAYS and VALUE with 10 sets PINDeliveryWait to 10.
            if (name == QLatin1String("CUSTOM_FIELD")) {
                if (auto field = fieldForElement(selector); field && started)
                    current.*field = value;
            } else if (name == QLatin1String("NAME")) {
                selector = collected;
            } else if (name == QLatin1String("VALUE")) {
                value = collected;
            } else if (started && name == openedBy) {
                m_banks.push_back(current);
                started = false;
            } else if (auto field = fieldForElement(name); field && started) {
                current.*field = collected;
            }
            // Cleared at every end tag, known or not, so that text of one element cannot run into
            // the next.
            collected.clear();
            break;
        }
        default:
            break;
        }
    }
    if (reader.hasError())
        DebugPrint(QStringLiteral("Parse error = %1\n").arg(reader.errorString()));
}

// The pointer refers into the list, so a later parse that appends records can invalidate it. Null
// means no match.
const FIBluePrint* FIBluePrintModel::bluePrintWithBID(const QString& bid) const {
    for (const FIBluePrint& bank : m_banks)
        if (bank.bankBID == bid)
            return &bank;
    return nullptr;
}
