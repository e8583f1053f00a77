#include "objects/TFName.h"

#include "lists/EdList.h"
#include "lists/EdListWrite.h"
#include "objects/AddressParser.h"
#include "objects/ObjectsMgr.h"
#include "records/AccountRecords.h"
#include "transactions/ListServices.h"
#include "transactions/TransLists.h"

namespace objects {

namespace {

const QString kAddressBlob = QStringLiteral("addressBlob");
const QString kShipToAddressBlob = QStringLiteral("shipToAddressBlob");

std::array<QString, 5>& blockOf(Name& n, bool main) {
    return main ? n.addr : n.shipTo;
}
const std::array<QString, 5>& blockOf(const Name& n, bool main) {
    return main ? n.addr : n.shipTo;
}

QString lineOf(const char* field) {
    return QString::fromUtf8(field);
}

} // namespace

TFName TFName::withItemID(qint16 itemID) {
    ObjectsMgr* mgr = CurrentObjectsMgr();
    TFName name(mgr ? mgr->lookupObjectOfClass(ProxyClass::TFName, itemID) : nullptr);
    return name ? name : TFName();
}

Name* TFName::nameItemPtr() const {
    return m_entry ? dynamic_cast<Name*>(m_entry->getEdListItemPtr()) : nullptr;
}

void TFName::getAddress(bool main, std::array<QString, 5>* lines) const {
    const Name* n = nameItemPtr();
    if (!lines)
        return;
    for (size_t i = 0; i < lines->size(); ++i)
        (*lines)[i] = n ? blockOf(*n, main)[i] : EmptyText();
}

void TFName::setAddress(bool main, const std::array<QString, 5>* lines) {
    Name* n = nameItemPtr();
    if (!n)
        return;
    const QString& key = main ? kAddressBlob : kShipToAddressBlob;
    m_entry->willChangeValueForKey(key);
    std::array<QString, 5>& block = blockOf(*n, main);
    for (size_t i = 0; i < block.size(); ++i) {
        // A block line holds 41 bytes, as the address fields that are parsed from it.
        block[i] =
            lines ? QString::fromUtf8(Utf8Prefix(std::string_view((*lines)[i].toUtf8()), 41)) : EmptyText();
    }
    m_entry->didChangeValueForKey(key);
}

bool TFName::processAddressDetail(bool main, bool) {
    Name* n = nameItemPtr();
    if (!n)
        return true;
    const size_t set = main ? 0 : 1;
    AddressDetailType detail;
    detail.Clear();
    for (size_t i = 0; i < kAddrBlockLines; ++i)
        detail.setBlockLine(i, blockOf(*n, main)[i]);
    SetAddrField(detail.note, sizeof detail.note,
                 std::string_view((main ? n->note : n->shipToNote).toUtf8()));
    NameParser::ParseAddress(detail);
    CopyStreetsAndSkipNames(*n, detail, int(set));
    n->city[set] = lineOf(detail.city);
    n->region[set] = lineOf(detail.state);
    n->postalCode[set] = lineOf(detail.postalCode);
    n->country[set] = lineOf(detail.country);
    if (detail.telephone[0] != '\0') {
        if (n->tel1.isEmpty())
            n->tel1 = lineOf(detail.telephone);
        else if (n->tel2.isEmpty())
            n->tel2 = lineOf(detail.telephone);
    }
    m_entry->checkDirtiness();
    return true;
}

bool TFName::save(EdListConnection* connection) {
    Name* n = nameItemPtr();
    EdListType* list = m_entry ? m_entry->getEdList() : nullptr;
    if (!n || !list || !connection)
        return false;
    processAddressDetail(true, false);
    if (m_entry->proxyClass() == ProxyClass::Customer)
        processAddressDetail(false, false);
    if (!m_entry->save(connection))
        return false;
    const int16_t view = viewForNameType(n->type);
    if (m_entry->getIsNew()) {
        const int32_t written = EdListWriteElement(connection, list, view, 0, *n);
        if (written < 1)
            return false;
        m_entry->setItemID(qint16(written));
        return true;
    }
    if (EdListWriteElement(connection, list, view, m_entry->itemID(), *n) < 1)
        return false;
    if (m_entry->getIsActive() != m_entry->fWasActive())
        EdListSetItemActiveBase(connection, list, m_entry->itemID(), m_entry->getIsActive());
    return true;
}

bool StoreNameAddresses(store::TFCoreDataAccess& connection, int16_t name, std::array<QString, 5>& billTo,
                        std::array<QString, 5>& shipTo) {
    TFName entry = TFName::withItemID(name);
    const Name* current = entry ? TransName(connection, name) : nullptr;
    if (!current)
        return true;
    // The entry works on the record as this connection has it (balances moved by the recording so far
    // included), and gets its own element back afterwards: the manager's entries follow only what the
    // store commits.
    std::unique_ptr<EdListItemHdrType> kept =
        entry.entry()->setFEdListItemPtr(std::make_unique<Name>(*current));
    entry.setAddress(true, &billTo);
    entry.setAddress(false, &shipTo);
    const bool saved = entry.save(&TransListConnection(connection));
    if (saved) {
        entry.getAddress(true, &billTo);
        entry.getAddress(false, &shipTo);
    }
    entry.entry()->setFEdListItemPtr(std::move(kept));
    return saved;
}

void ObjectsRegisterNameAddressHook() {
    SetNameAddressStore(&StoreNameAddresses);
}

} // namespace objects
