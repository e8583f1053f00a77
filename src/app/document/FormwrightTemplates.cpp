// The template records of the company file, as the designer link reads and writes them.

#include "app/document/FormwrightServer.h"

#include "app/document/TFCompanyFileDoc.h"
#include "core/base/AlertService.h"
#include "core/base/AlertSounds.h"
#include "core/base/DebugLog.h"
#include "platform/PropertyList.h"
#include "prefs/Prefs.h"
#include "records/RecordIO.h"
#include "store/Context.h"
#include "store/TFCoreDataAccessHelper.h"
#include "users/TFVeravorAvida.h"

#include <QFile>

namespace {

// Finds, writes, renames and deletes template records and works out which built-in template goes
// with a form kind. Record numbers from 1000 up are the company's own templates and keep their XML
// in the record; lower numbers are built-in, and their XML is read from bundle files. Lookups go
// through getTemplate, which shares fetched records with the other methods in m_recNumMap. Changes
// are made on those records first and then reach the store through writeTemplate, which on failure
// rolls back and empties the map. Callers therefore need to fetch a record again after a failed
// write.
const QString kFormTemplateEntity = QStringLiteral("formTemplate");
constexpr int32_t kFirstUserTemplate = 1000;
// Numbers the pool may hand out that are already taken are skipped; this many tries at most.
constexpr int kPoolTries = 64;

store::Predicate byRecNum(int32_t recNum) {
    return store::Predicate::format(QStringLiteral("recNum == %d"), {qint64(recNum)});
}

store::Predicate byNameAndType(const QString& name, int formType) {
    return store::Predicate::format(QStringLiteral("templateName == %@ AND templateType == %d"),
                                    {name, qint64(formType)});
}

// The built-in template file of that number (records share layouts through the bundle's index), empty
// when the bundle has none.
QString builtInTemplateXml(int32_t recNum) {
    // The index is read once, on the first call, and kept for the life of the program. It maps the
    // record number, as text, to a file name, so several numbers may name the same file.
    static const QVariantMap index =
        ReadPropertyListFile(QStringLiteral(":/bundle/templates/index.plist")).toMap();
    const QString name = index.value(QString::number(recNum)).toString();
    // A name with a slash is refused, so the lookup stays directly inside the templates folder.
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return QString();
    QFile file(QStringLiteral(":/bundle/templates/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

void logNamed(const char* text, const QString& name) {
    ConsoleLog(QString::fromLatin1(text) + QLatin1Char('"') + name + QLatin1Char('"'));
}

} // namespace

// Returns a reference to one function shared by every server object in the process, so assigning
// to the result installs a check for all of them. It starts empty, which writeTemplate takes as no
// check.
std::function<bool()>& TFFormwrightServer::writeCheck() {
    static std::function<bool()> check;
    return check;
}

store::ObjectPtr TFFormwrightServer::getTemplate(int32_t recNum) {
    // A cached record is used only while it is not deleted; a deleted one falls through to a new
    // fetch, whose result replaces it in the map.
    if (auto it = m_recNumMap.find(recNum); it != m_recNumMap.end() && !it->second->isDeleted())
        return it->second;
    store::TFCoreDataAccessHelper* c = cdConnection();
    if (!c)
        return {};
    store::FetchRequest request(kFormTemplateEntity, byRecNum(recNum));
    request.limit = 1;
    const std::vector<store::ObjectPtr> found = c->managedObjectContext()->fetch(request);
    if (found.empty())
        return {};
    m_recNumMap[recNum] = found.front();
    return found.front();
}

// Commits whatever is pending on the connection, not just one template, so each caller finishes
// its changes before calling. On either failure path the pending changes are rolled back and the
// map is emptied, because it may hold a record whose insert was just undone or one that still
// carries values that were never stored.
bool TFFormwrightServer::writeTemplate() {
    store::TFCoreDataAccessHelper* c = cdConnection();
    if (!c)
        return false;
    if (writeCheck() && !writeCheck()()) {
        c->managedObjectContext()->rollback();
        m_recNumMap.clear();
        return false;
    }
    if (store::CommitPendingChanges(*c).isSet()) {
        c->managedObjectContext()->rollback();
        m_recNumMap.clear();
        return false;
    }
    return true;
}

bool TFFormwrightServer::createForm(uint32_t recNum, const QString& templateType,
                                    const QString& templateName) {
    store::TFCoreDataAccessHelper* c = cdConnection();
    // Numbers arrive unsigned, but the lookups here take int32_t, so one that would turn negative
    // is refused.
    if (!c || recNum > uint32_t(INT32_MAX))
        return false;
    // The kind must be numeric text: "3" is accepted, while "Invoice" or empty text returns false
    // before any record is inserted.
    bool kindOk = false;
    const int kind = templateType.toInt(&kindOk);
    if (!kindOk)
        return false;
    store::ObjectPtr row = c->managedObjectContext()->insert(kFormTemplateEntity);
    if (!row)
        return false;
    row->setValue(u"recNum", qint64(recNum));
    row->setValue(u"templateType", kind);
    row->setValue(u"templateName", templateName);
    // The new record has no XML yet. For a number from 1000 up, retrieveFormObjects gives empty
    // text until a later save fills it in.
    return writeTemplate();
}

// A record has to exist even for a built-in number: without one the result is empty, although the
// bundle may hold a file for that number. With one, 999 reads the bundle file and 1000 reads the
// record's own text.
QString TFFormwrightServer::retrieveFormObjects(int32_t recNum) {
    const store::ObjectPtr t = getTemplate(recNum);
    if (!t)
        return QString();
    return recNum >= kFirstUserTemplate ? t->value(u"xml").toString() : builtInTemplateXml(recNum);
}

QString TFFormwrightServer::templateNameForRecNum(int32_t recNum) {
    const store::ObjectPtr t = getTemplate(recNum);
    return t ? t->value(u"templateName").toString() : QString();
}

QString TFFormwrightServer::templateNameForTemplateType(int formType) {
    static const char* const names[] = {"Invoice",     "Estimate",       "Sales Receipt",
                                        "Credit Memo", "Purchase Order", "Statement"};
    // Kinds count from 1 and the array from 0, so kind 3 reads names[2], "Sales Receipt". Kinds
    // outside 1 to 6 give an empty name.
    return formType >= 1 && formType <= 6 ? QString::fromLatin1(names[formType - 1]) : QString();
}

QList<QVariantMap> TFFormwrightServer::getFormsOfType(const QString& formType) {
    // Empty text becomes an invalid QVariant, which asks for all kinds. Text that is not a number
    // becomes kind 0, not all kinds.
    return getFormsOfType(formType.isEmpty() ? QVariant() : QVariant(formType.toInt()));
}

QList<QVariantMap> TFFormwrightServer::getFormsOfType(const QVariant& formType) {
    QList<QVariantMap> out;
    store::TFCoreDataAccessHelper* c = cdConnection();
    if (!c)
        return out;
    store::FetchRequest request(kFormTemplateEntity);
    if (formType.isValid())
        request.predicate =
            store::Predicate::format(QStringLiteral("templateType == %d"), {qint64(formType.toInt())});
    for (const store::ObjectPtr& row : c->managedObjectContext()->fetch(request)) {
        const int32_t recNum = row->value(u"recNum").toInt();
        const int type = row->value(u"templateType").toInt();
        // Listing also refreshes the map, so a getTemplate call that follows for one of these
        // numbers needs no fetch of its own.
        m_recNumMap[recNum] = row;
        out.append({{QStringLiteral("TemplateName"), row->value(u"templateName").toString()},
                    {QStringLiteral("TemplateType"), type},
                    {QStringLiteral("TemplateTypeName"), templateNameForTemplateType(type)},
                    {QStringLiteral("TemplateRecordNumber"), recNum}});
    }
    return out;
}

// Built-in and user templates both match here, and no order is requested, so with duplicate names
// whichever record the store returns first is used. -1 stands both for no match and for no store.
int32_t TFFormwrightServer::recNumOfFormWithName(const QString& name, int formType) {
    store::TFCoreDataAccessHelper* c = cdConnection();
    if (!c)
        return -1;
    store::FetchRequest request(kFormTemplateEntity, byNameAndType(name, formType));
    request.limit = 1;
    const std::vector<store::ObjectPtr> found = c->managedObjectContext()->fetch(request);
    if (found.empty())
        return -1;
    const int32_t recNum = found.front()->value(u"recNum").toInt();
    m_recNumMap[recNum] = found.front();
    return recNum;
}

bool TFFormwrightServer::formExistsWithName(const QString& name, int formType) {
    store::TFCoreDataAccessHelper* c = cdConnection();
    // False also when there is no store, so it does not prove that the name is free.
    return c && c->managedObjectContext()->count(
                    store::FetchRequest(kFormTemplateEntity, byNameAndType(name, formType))) > 0;
}

// The count is the sum of the two relationships, so 3 in masters and 2 in memTxnMasters give 5.
// Number 0 and an unknown user template count as unused.
int32_t TFFormwrightServer::formUsedByRecords(int32_t recNum) {
    if (recNum == 0)
        return 0;
    if (recNum < kFirstUserTemplate)
        return 1; // built-in templates always count as used
    const store::ObjectPtr t = getTemplate(recNum);
    if (!t)
        return 0;
    return int32_t(t->toMany(u"masters").size() + t->toMany(u"memTxnMasters").size());
}

int32_t TFFormwrightServer::nextAvailableTemplateRecNum() {
    // The pool starts above the file's highest template; a number it hands out that a record already
    // carries is passed over rather than overwritten.
    for (int tries = 0; tries < kPoolTries; ++tries) {
        const int32_t recNum = m_doc.nextFreeRecNumInPoolWithKey(kFormsTemplatesKey);
        // A number in the built-in range uses up a try as well. If the pool gives 999, then 1003
        // which is taken, then 1004 which is free, the third try returns 1004. After 64 failed
        // tries the result is -1.
        if (recNum < kFirstUserTemplate)
            continue;
        if (!getTemplate(recNum))
            return recNum;
    }
    return -1;
}

// Overwrites the user template with this name and kind, or else creates one under a new number.
// The number is returned only after the store has accepted the write; every failure returns -1.
int32_t TFFormwrightServer::saveFormObjects(const QString& name, int formType, const QByteArray& xml) {
    const QString text = QString::fromUtf8(xml);
    // A user template of that name is written again; a built-in one of that name is never overwritten.
    int32_t recNum = -1;
    if (store::TFCoreDataAccessHelper* c = cdConnection()) {
        store::FetchRequest request(
            kFormTemplateEntity,
            store::Predicate::format(
                QStringLiteral("templateName == %@ AND templateType == %d AND recNum >= %d"),
                {name, qint64(formType), qint64(kFirstUserTemplate)}));
        request.limit = 1;
        const std::vector<store::ObjectPtr> found = c->managedObjectContext()->fetch(request);
        if (!found.empty()) {
            recNum = found.front()->value(u"recNum").toInt();
            m_recNumMap[recNum] = found.front();
        }
    }
    // recNum is still -1 unless the query found a user template, so this test chooses between
    // updating and inserting. A built-in template of the same name leads to a new user record
    // beside it.
    if (recNum >= kFirstUserTemplate) {
        const store::ObjectPtr t = getTemplate(recNum);
        if (!t) {
            TFAlerts::TFBeep();
            logNamed("Could not find template named ", name);
            return -1;
        }
        t->setValue(u"templateType", formType);
        t->setValue(u"xml", text);
        if (!writeTemplate())
            return -1;
    } else {
        store::TFCoreDataAccessHelper* c = cdConnection();
        recNum = c ? nextAvailableTemplateRecNum() : -1;
        if (recNum < 0) {
            TFAlerts::TFBeep();
            logNamed("Could not save template named ", name);
            return -1;
        }
        store::ObjectPtr t = c->managedObjectContext()->insert(kFormTemplateEntity);
        t->setValue(u"recNum", qint64(recNum));
        t->setValue(u"templateName", name);
        t->setValue(u"templateType", formType);
        t->setValue(u"xml", text);
        if (!writeTemplate()) {
            // The new record is rolled back rather than left behind unwritten.
            AlertRequest alert;
            alert.style = AlertRequest::Style::Critical;
            alert.message = QStringLiteral("Formwright file size exceeded.");
            alert.informativeText = QStringLiteral(" Try smaller embedded graphics.");
            alert.hasInformativeText = true;
            alert.buttons = {QStringLiteral("OK")};
            TFAlertPresenter().present(alert);
            return -1;
        }
        // Cached only after the write succeeded, because a failed write empties the map and rolls
        // the insert back.
        m_recNumMap[recNum] = t;
    }
    // A template saved under this exact name is noted in the print state shared with the printing
    // methods, whether it was created or overwritten.
    if (name == QLatin1String("Temporary"))
        m_printData.temporaryTemplateRecNum = recNum;
    return recNum;
}

void TFFormwrightServer::saveFormObjectsWithName(const QString& name, int32_t recNum, const QByteArray& xml) {
    const store::ObjectPtr t = getTemplate(recNum);
    if (!t)
        return;
    t->setValue(u"templateName", name);
    // A built-in template gets its name changed but its stored XML emptied, since
    // retrieveFormObjects takes the layout for numbers below 1000 from the bundle. An unknown
    // number is ignored, and a failed write is not reported to the caller.
    t->setValue(u"xml", recNum >= kFirstUserTemplate ? QString::fromUtf8(xml) : QString());
    writeTemplate();
}

void TFFormwrightServer::renameForm(const QString& name, int formType, const QByteArray& xml,
                                    int32_t recNum) {
    const store::ObjectPtr t = getTemplate(recNum);
    if (!t)
        return;
    t->setValue(u"templateType", formType);
    // Same rule as in saveFormObjectsWithName: only user templates keep XML in the record. The
    // difference here is that the form kind is changed too.
    t->setValue(u"xml", recNum >= kFirstUserTemplate ? QString::fromUtf8(xml) : QString());
    t->setValue(u"templateName", name);
    writeTemplate();
}

bool TFFormwrightServer::deleteForm(uint32_t recNum, int, uint32_t reassignToForm) {
    store::TFCoreDataAccessHelper* c = cdConnection();
    if (!c || recNum > uint32_t(INT32_MAX))
        return false;
    const store::ObjectPtr t = getTemplate(int32_t(recNum));
    // A template that is not there counts as deleted, so repeating a delete succeeds.
    if (!t)
        return true;
    if (reassignToForm != 0 && reassignToForm <= uint32_t(INT32_MAX)) {
        // The transactions are moved before the delete and in the same commit, so a failed write
        // undoes both together. If the replacement number has no record, the pointer is null and
        // the transactions are left with no template.
        const store::ObjectPtr replacement = getTemplate(int32_t(reassignToForm));
        for (const char16_t* key : {u"masters", u"memTxnMasters"})
            for (const store::ObjectPtr& header : t->toMany(key))
                header->setToOne(u"templateMO", replacement);
    }
    c->managedObjectContext()->deleteObject(t);
    m_recNumMap.erase(int32_t(recNum));
    // The map entry was dropped before this write; if the write fails the whole map is emptied,
    // and the surviving record is fetched again on next use.
    return writeTemplate();
}

int32_t TFFormwrightServer::recNumForReadOnlyTemplateWithFormType(int formType, bool findLegacyTemplate) {
    // Older and current built-in template by form style: 0 professional, 1 service, 2 product, 3 custom.
    struct Pair {
        int32_t legacy, current;
    };
    static constexpr Pair invoice[] = {{2, 22}, {3, 21}, {1, 20}, {4, 20}};
    static constexpr Pair receipt[] = {{7, 38}, {8, 37}, {6, 36}, {9, 36}};
    static constexpr Pair credit[] = {{11, 32}, {12, 31}, {10, 30}, {13, 30}};
    const Prefs* p = PrefGetPref();
    // Stays at -1 for an unknown form kind or a style outside 0 to 3, so the caller gets -1 from
    // either half of the pair.
    Pair pick{-1, -1};
    auto styled = [&](const Pair* table, int style) {
        if (style >= 0 && style <= 3)
            pick = table[style];
    };
    switch (formType) {
    case 1:
        // Without preferences style 2 is used. For invoices that gives 1 as the older template and
        // 20 as the current one; style 0 gives 2 and 22. Styles 2 and 3 share the current template
        // but have different older ones.
        styled(invoice, p ? p->invType() : 2);
        break;
    case 2:
        pick = {5, 51};
        break;
    case 3:
        styled(receipt, p ? p->csType() : 2);
        break;
    case 4:
        styled(credit, p ? p->cmType() : 2);
        break;
    case 5:
        pick = {15, 47};
        break;
    case 6:
        pick = {14, 42};
        break;
    default:
        break;
    }
    return findLegacyTemplate ? pick.legacy : pick.current;
}

QByteArray TFFormwrightServer::thumbnailPNGData(const QString& xml) {
    if (xml.isEmpty())
        return {};
    const QVariant list = ReadPropertyList(xml.toUtf8());
    return list.toMap().value(QStringLiteral("ThumbnailPNG")).toByteArray();
}

QByteArray TFFormwrightServer::thumbnailForRecNum(int32_t recNum) {
    const store::ObjectPtr t = getTemplate(recNum);
    if (!t)
        return {};
    // Stored text is tried first even for a built-in number, and only when it is empty does the
    // bundle file supply the picture.
    QString xml = t->value(u"xml").toString();
    if (xml.isEmpty())
        xml = retrieveFormObjects(recNum);
    return thumbnailPNGData(xml);
}

void TFFormwrightServer::fixAllSalesReceiptTemplates() {
    // The list holds plain values rather than records, so a failed write that empties the map does
    // not disturb the loop. Each template is written separately, and one that fails is passed over
    // while the rest continue.
    for (const QVariantMap& entry : getFormsOfType(QVariant(3))) {
        const int32_t recNum = entry.value(QStringLiteral("TemplateRecordNumber")).toInt();
        const QString name = entry.value(QStringLiteral("TemplateName")).toString();
        if (recNum < kFirstUserTemplate)
            continue;
        QString error;
        QVariantMap plist = ReadPropertyList(retrieveFormObjects(recNum).toUtf8(), &error).toMap();
        if (plist.isEmpty()) {
            TFAlerts::TFBeep();
            ConsoleLog(QStringLiteral("A sales receipt template does not parse: ") + error);
            continue;
        }
        // The graphics list is an archive nested inside the property list, so it is unpacked,
        // changed and packed again before the outer list is written.
        QVariantList graphics =
            UnarchivedObject(plist.value(QStringLiteral("PrintGraphicsList")).toByteArray()).toList();
        for (QVariant& g : graphics) {
            QVariantMap m = g.toMap();
            const qint64 id = m.value(QStringLiteral("FieldID")).toLongLong();
            // Field 124 becomes 10 and 125 becomes 11; other fields keep their number. A second
            // run finds nothing left to renumber, but still writes every template that parses.
            if (id == 124 || id == 125)
                m.insert(QStringLiteral("FieldID"), id == 124 ? 10 : 11);
            g = m;
        }
        plist.insert(QStringLiteral("PrintGraphicsList"), ArchivedData(graphics));
        const QByteArray text = WritePropertyList(plist, &error);
        if (text.isEmpty()) {
            TFAlerts::TFBeep();
            ConsoleLog(QStringLiteral("A sales receipt template could not be written: ") + error);
            continue;
        }
        const store::ObjectPtr t = getTemplate(recNum);
        if (!t) {
            TFAlerts::TFBeep();
            logNamed("Could not find template named ", name);
            continue;
        }
        t->setValue(u"xml", QString::fromUtf8(text));
        if (writeTemplate())
            ConsoleLog(QStringLiteral("Fixed template:%1").arg(name));
    }
}
