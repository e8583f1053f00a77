/*
 * Owns the single current printer and job, with the settings of that job, and finds or builds the
 * printer that a setup number and kind call for. getAnyPrinter first tries the stored setup
 * through loadOrAdaptPrinter, then falls back to a default one; both create the object with the
 * maker registered for the kind, so makers must be registered before a printer is asked for.
 * Company print data goes through printDataStore_, and the free functions at the end forward to
 * gPrintMgr and tolerate its absence.
 */
#include "printing/engine/PrintMgr.h"

#include "app/document/AppObject.h"
#include "core/base/CarbonResourceMgr.h"
#include "printing/engine/Form.h"
#include "printing/engine/PrintFonts.h"
#include "printing/engine/Printer.h"
#include "printing/engine/StoredSetup.h"

#include <algorithm>
#include <cstring>
#include <map>

TFPrintMgr* gPrintMgr = nullptr;

namespace {

constexpr int16_t kPrintStrings = 42;

// Joins kind and code into one lookup key, kind in the upper 16 bits: kind 1 with code 12 gives
// 0x0001000C.
uint32_t key(int16_t kind, uint16_t code) {
    return uint32_t(uint16_t(kind)) << 16 | code;
}

std::map<int32_t, PrinterKindMaker>& kindMakers() {
    static std::map<int32_t, PrinterKindMaker> makers;
    return makers;
}

constexpr int32_t kHelpTopicBase = 24000;
constexpr uint16_t kCreditMemoSetup = 12;
constexpr uint16_t kReceiptSetup = 13;
constexpr char kCreditMemoDoc = 33;
constexpr char kReceiptDoc = 34;

} // namespace

std::optional<BLOB> InMemoryPrintDataStore::read(int16_t kind, uint16_t code) {
    // Hands out a deep copy, so a caller that changes the result does not change the stored entry.
    for (const auto& [k, blob] : entries_)
        if (k == key(kind, code))
            return blob.deepCopy();
    return std::nullopt;
}

bool InMemoryPrintDataStore::write(int16_t kind, uint16_t code, const BLOB& blob) {
    // Tested before the removal, so a refused write keeps the old entry.
    if (failWrites)
        return false;
    // Removing first keeps at most one entry for a key; read stops at its first match and would
    // otherwise go on returning the old value.
    remove(kind, code);
    entries_.emplace_back(key(kind, code), blob.deepCopy());
    return true;
}

void InMemoryPrintDataStore::remove(int16_t kind, uint16_t code) {
    std::erase_if(entries_, [&](const auto& e) { return e.first == key(kind, code); });
}

bool InMemoryPrintDataStore::contains(int16_t kind, uint16_t code) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const auto& e) { return e.first == key(kind, code); });
}

// An empty maker unregisters the kind, after which makeThePrinter fails for it; a second maker
// replaces the first.
void RegisterPrinterKindMaker(int32_t kind, PrinterKindMaker maker) {
    if (maker)
        kindMakers()[kind] = std::move(maker);
    else
        kindMakers().erase(kind);
}

bool HasPrinterKindMaker(int32_t kind) {
    return kindMakers().count(kind) != 0;
}

TFPrintMgr::TFPrintMgr() : PR_IFmts(SystemIntnlFmts()), fontManager(std::make_unique<FontManager>(this)) {
    jobReset();
}

TFPrintMgr::~TFPrintMgr() {
    // The job goes before the printer, and both before the remaining members are destroyed.
    theJob.reset();
    thePrinter.reset();
}

void TFPrintMgr::getSysIntnlInfo() {
    PR_IFmts = SystemIntnlFmts();
}

// Puts the manager back between jobs. The job interface calls it when a job ends or fails to open,
// so a destination, e-mail data or line range set for one job cannot leak into the next; callers
// set them again each time. theCustomForm is only forgotten, not deleted, and the form in
// RegisteredTemplateFormSlot is left alone.
void TFPrintMgr::jobReset() {
    thePrinter.reset();
    theJob.reset();
    theCustomForm = nullptr;
    hColRanges.clear();
    scaleNumerator = 1;
    scaleDenominator = 1;
    tearOffStripPresent = false;
    statusStampKind = 0;
    statusStampSize = 0;
    printDestination = 0;
    emailPDFName.clear();
    emailRecipientName.clear();
    emailRecipientAddress.clear();
    emailCcRecipientAddress.clear();
    emailTextContent.clear();
    singleJobEmail = true;
    lastTableItem = false;
    batchJob = false;
    lastJobInBatchIsCustom = false;
    printingTableData = false;
    templateBasedJob = false;
    showPrintProgress = true;
    firstLineToPrint = 0;
    maxLinesToPrint = 9999;
    printCurrentPage = true;
    pageXOffset = 0;
    pageYOffset = 0;
    printNthFormPage = 0;
}

void TFPrintMgr::close() {
    thePrinter.reset();
    // The job interface that registered the template form owns it.
    theCustomForm = nullptr;
    // Users of fontManager have to test it for null after this.
    fontManager.reset();
}

void TFPrintMgr::setThePrinter(std::unique_ptr<Printer> printer) {
    thePrinter = std::move(printer);
}

void TFPrintMgr::setTheJob(std::unique_ptr<Job> job) {
    theJob = std::move(job);
}

void TFPrintMgr::clearPrinter() {
    thePrinter.reset();
}

void TFPrintMgr::resetForNextUnregisteredJob() {
    if (theCustomForm)
        theCustomForm->headerFieldsPrinted = false;
    // The registered template form keeps its own mark.
    if (Form* registered = RegisteredTemplateFormSlot())
        registered->ResetHeadersPrinted();
}

// Replaces the current printer only on success. For kKindAny it answers true without making one,
// which is why callers test thePrinter as well.
bool TFPrintMgr::makeThePrinter(int32_t kind) {
    if (kind == kKindAny)
        return true;
    const auto found = kindMakers().find(kind);
    if (found == kindMakers().end())
        return false;
    std::unique_ptr<Printer> printer = found->second();
    if (!printer)
        return false;
    if (kind == kKindCreditMemo)
        printer->doc = kCreditMemoDoc;
    else if (kind == kKindReceipt)
        printer->doc = kReceiptDoc;
    thePrinter = std::move(printer);
    return true;
}

// The relation runs one way: an invoice setup can serve a credit memo or receipt, but a credit
// memo setup cannot serve an invoice.
bool TFPrintMgr::compatibleKinds(int32_t storedKind, int32_t requiredKind) {
    if (storedKind == requiredKind || requiredKind == kKindAny)
        return true;
    if (storedKind == kKindReport)
        return requiredKind == kKindPrintOnly || requiredKind == kKindPrintOnlyGraph ||
               requiredKind == kKindBandedGraph;
    if (storedKind == kKindInvoice)
        return requiredKind == kKindCreditMemo || requiredKind == kKindReceipt;
    return false;
}

bool TFPrintMgr::fetchPrinterFromCFG(uint16_t code, PR_DISK_INFO_TYPE* where) {
    return FetchStoredSetup(code, where);
}

bool TFPrintMgr::loadOrAdaptPrinter(uint16_t code, int32_t kind) {
    // A printer already loaded for this number and kind is kept with its present state, without
    // reading the setup again.
    if (thePrinter && thePrinter->num == code && (kind == 0 || kind == thePrinter->Kind()))
        return true;
    // Dropped before the stored setup is read, so the failures below leave no printer from another
    // number behind.
    thePrinter.reset();
    PR_DISK_INFO_TYPE record;
    if (!fetchPrinterFromCFG(code, &record))
        return false;
    int32_t storedKind = record.printerInfo.kind;
    if (kind != 0) {
        if (!compatibleKinds(storedKind, kind))
            return false;
        // The required kind wins over the stored one. An invoice setup asked for as a credit memo
        // is built by the credit memo maker, then initialised from the invoice record.
        storedKind = kind;
    }
    if (!makeThePrinter(storedKind) || !thePrinter)
        return false;
    if (!thePrinter->InitPrinter(code, &record)) {
        thePrinter.reset();
        return false;
    }
    // A credit memo or sales receipt printer loaded from an invoice setup still prints its own document.
    if (storedKind == kKindCreditMemo)
        thePrinter->doc = kCreditMemoDoc;
    else if (storedKind == kKindReceipt)
        thePrinter->doc = kReceiptDoc;
    return true;
}

// Credit memos and receipts ignore the caller's number: a request for number 5 with
// kKindCreditMemo uses setup 12. A true result means thePrinter is set; a false one leaves it
// empty.
bool TFPrintMgr::getAnyPrinter(uint16_t code, int32_t kind) {
    if (kind == kKindCreditMemo)
        code = kCreditMemoSetup;
    else if (kind == kKindReceipt)
        code = kReceiptSetup;
    if (loadOrAdaptPrinter(code, kind))
        return true;
    thePrinter.reset();
    if (!makeThePrinter(kind) || !thePrinter || !thePrinter->DefaultSetup()) {
        thePrinter.reset();
        return false;
    }
    // A printer that could not save its defaults still prints this job; the next job tries again.
    thePrinter->SaveToCFG(code);
    return true;
}

// Without a store a read finds nothing, a write answers false and a delete does nothing.
std::optional<BLOB> TFPrintMgr::readCompanyPrintData(int16_t section, uint16_t code) {
    return printDataStore_ ? printDataStore_->read(section, code) : std::nullopt;
}

bool TFPrintMgr::writeCompanyPrintData(int16_t section, uint16_t code, const BLOB& blob) {
    return printDataStore_ && printDataStore_->write(section, code, blob);
}

void TFPrintMgr::deleteCompanyPrintData(int16_t section, uint16_t code) {
    if (printDataStore_)
        printDataStore_->remove(section, code);
}

// The topic is the base plus n: help(3) opens 24003.
void TFPrintMgr::help(int32_t n) {
    TFApplicationShowHelp(HelpSender::number(kHelpTopicBase + n));
}

void InitTFPrintMgr() {
    // Repeated calls keep the existing manager and its state.
    if (!gPrintMgr)
        gPrintMgr = new TFPrintMgr; // lives to the end of the program
}

// Returns a reference to the pointer, so callers can both read and set the slot. It does not own
// the form: whoever deletes the form must also clear the slot, since resetForNextUnregisteredJob
// calls through it.
Form*& RegisteredTemplateFormSlot() {
    static Form* form = nullptr;
    return form;
}

void DestroyTFPrintMgrForTesting() {
    delete gPrintMgr;
    // Nulling the pointer lets the free functions below see that no manager exists, and
    // InitTFPrintMgr make a new one.
    gPrintMgr = nullptr;
}

std::optional<BLOB> ReadPrintData(int16_t kind, uint16_t code) {
    return gPrintMgr ? gPrintMgr->readCompanyPrintData(kind, code) : std::nullopt;
}

bool WritePrintData(int16_t kind, uint16_t code, const BLOB& blob) {
    return gPrintMgr && gPrintMgr->writeCompanyPrintData(kind, code, blob);
}

void DeletePrintData(int16_t kind, uint16_t code) {
    if (gPrintMgr)
        gPrintMgr->deleteCompanyPrintData(kind, code);
}

QString LoadString(int16_t number) {
    const QString text = GetIndNSString(kPrintStrings, uint16_t(number));
    // Only a null string counts as missing: number 1285 then shows as "Str#1285", while a text
    // that exists but is empty stays empty.
    return text.isNull() ? QStringLiteral("Str#%1").arg(number) : text;
}

QString LoadString(int16_t number, char* buffer, int32_t size) {
    // Without a usable buffer the full text is returned; with one, the result equals what the
    // buffer holds and may be shorter.
    const QString text = LoadString(number);
    if (!buffer || size <= 0)
        return text;
    const QByteArray utf8 = text.toUtf8();
    qsizetype n = std::min<qsizetype>(utf8.size(), size - 1);
    // Backs up over UTF-8 continuation bytes so that no character is split. With size 3, "aé" is
    // 61 C3 A9: n starts at 2, byte 2 is a continuation byte, and n = 1 leaves "a". When the text
    // fits whole, the n < size test skips the loop.
    while (n > 0 && n < utf8.size() && (uint8_t(utf8[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(buffer, utf8.constData(), size_t(n));
    buffer[n] = '\0';
    return QString::fromUtf8(buffer, n);
}
