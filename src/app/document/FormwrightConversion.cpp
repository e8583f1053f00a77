// Templates turned into the custom style of a form, and the sample print the designer asks for.

#include "app/document/FormwrightServer.h"

#include "core/base/DebugLog.h"
#include "platform/PropertyList.h"
#include "records/CustomStyle.h"

#include <QTimer>

namespace {

std::vector<TemplateField> templateFields(const QVariantList& list) {
    std::vector<TemplateField> out;
    out.reserve(size_t(list.size()));
    for (const QVariant& v : list)
        out.push_back(TemplateField::fromVariantMap(v.toMap()));
    return out;
}

// A missing FieldID reads as 0, so an entry with TableLabels and no id is a table too.
bool isTable(const QVariantMap& g) {
    return g.contains(QStringLiteral("TableLabels")) && g.value(QStringLiteral("FieldID")).toLongLong() == 0;
}

} // namespace

std::optional<QVariantMap> TFFormwrightServer::getFormDictionary(int32_t recNum) {
    // Only the dictionary is cleared up front. After a failure the three list caches still hold
    // what was there before, so read them only when this method returned a value.
    m_formTemplateDictionaryCache.clear();
    const QByteArray data = retrieveFormObjects(recNum).toUtf8();
    if (data.isEmpty())
        return std::nullopt;
    QString error;
    const QVariant plist = ReadPropertyList(data, &error);
    // Data that can't be read as a property list, or whose top level isn't a dictionary, ends here
    // with a console message.
    if (plist.typeId() != QMetaType::QVariantMap) {
        ConsoleLog(QStringLiteral("propertyListFromData failed with error message:%1").arg(error));
        return std::nullopt;
    }
    m_formTemplateDictionaryCache = plist.toMap();
    // Each list is stored in the dictionary as an archive of its own, so its bytes have to be
    // unpacked separately.
    const auto list = [&](const char* key) {
        return UnarchivedObject(m_formTemplateDictionaryCache.value(QString::fromLatin1(key)).toByteArray())
            .toList();
    };
    m_fieldsAndLabelsCache = list("ScreenEntryFieldList");
    m_columnsAndLabelsCache = list("ScreenEntryTableColumnList");
    m_fieldsCache = list("PrintGraphicsList");
    return m_formTemplateDictionaryCache;
}

bool TFFormwrightServer::convertTemplate(int32_t recNum, CustomStyle& style) {
    // The form is loaded before the style is touched, so a template that can't be read leaves the
    // style as it was.
    if (!getFormDictionary(recNum))
        return false;
    // These fields start from zero and must be cleared before the two calls below, or whatever
    // those set in them would be lost.
    style.screenBits = 0;
    style.screenBits2 = 0;
    style.custFieldPrintBits = 0;
    style.custFieldScreenBits = 0;
    style.progInvScreenBits = 0;
    style.custInfoScreenBits = 0;
    style.SetVisibleScreenFieldsAndLabels(templateFields(m_fieldsAndLabelsCache));
    std::vector<TemplateField> columns = templateFields(m_columnsAndLabelsCache);
    style.SetVisibleScreenColumnsAndLabels(columns);

    // Customer information only gains print bits here; it never loses one.
    for (const QVariant& v : m_fieldsCache) {
        const QVariantMap g = v.toMap();
        // Tables without an id are passed over here; the second loop over the same list picks them
        // up.
        if (!g.contains(QStringLiteral("FieldID")))
            continue;
        const qint64 id = g.value(QStringLiteral("FieldID")).toLongLong();
        // The odd ids 25 to 37 map to bits 0 to 6: id 29 gives (29 - 25) / 2 = 2, so 0x04 is set.
        // Even ids in the range set nothing.
        if (id >= 25 && id <= 37 && id % 2 == 1)
            style.custFieldPrintBits |= 1u << ((id - 25) / 2);
        // These ids don't follow the order of their bits, so each needs a case: 113 sets 0x40,
        // while 109 sets 0x08.
        switch (id) {
        case 113:
            style.custInfoPrintBits |= 0x40;
            break;
        case 119:
            style.custInfoPrintBits |= 0x20;
            break;
        case 115:
            style.custInfoPrintBits |= 0x10;
            break;
        case 109:
            style.custInfoPrintBits |= 0x08;
            break;
        case 111:
            style.custInfoPrintBits |= 0x04;
            break;
        case 117:
            style.custInfoPrintBits |= 0x02;
            break;
        case 121:
            style.custInfoPrintBits |= 0x01;
            break;
        default:
            break;
        }
    }
    // Cleared once before the loop, so the columns of several tables add up: 124 in one and 126 in
    // another give 0x005.
    style.progInvPrintBits = 0;
    bool hasColumn68 = false;
    for (const QVariant& v : m_fieldsCache) {
        const QVariantMap g = v.toMap();
        if (!isTable(g))
            continue;
        for (const QVariant& c : g.value(QStringLiteral("TableColumns")).toList()) {
            switch (c.toMap().value(QStringLiteral("FieldID")).toLongLong()) {
            case 124:
                style.progInvPrintBits |= 0x001;
                break;
            case 128:
                style.progInvPrintBits |= 0x002;
                break;
            case 126:
                style.progInvPrintBits |= 0x004;
                break;
            case 132:
                style.progInvPrintBits |= 0x008;
                break;
            case 134:
                style.progInvPrintBits |= 0x010;
                break;
            case 130:
                style.progInvPrintBits |= 0x020;
                break;
            case 136:
                style.progInvPrintBits |= 0x040;
                break;
            case 138:
                style.progInvPrintBits |= 0x080;
                break;
            case 140:
                style.progInvPrintBits |= 0x100;
                break;
            case 68:
                hasColumn68 = true;
                break;
            default:
                break;
            }
        }
    }
    // Set or cleared explicitly, since printBits2 isn't reset here and its other bits must keep
    // their values.
    if (hasColumn68)
        style.printBits2 |= 0x80;
    else
        style.printBits2 &= ~0x80u;
    return true;
}

// Types 1 to 5 index the table from 0, so type 2 gives 24. Other types give 0, which
// printFormWithType takes as nothing to print.
int TFFormwrightServer::viewForFormType(int formType) {
    static constexpr int views[] = {4, 24, 5, 6, 17};
    return formType >= 1 && formType <= 5 ? views[formType - 1] : 0;
}

int TFFormwrightServer::menuCommandIDForFormType(int formType) {
    static constexpr int commands[] = {132, 804, 135, 169, 260};
    return formType >= 1 && formType <= 5 ? commands[formType - 1] : 0;
}

int& TFFormwrightServer::delayedPrintCounter() {
    // Kept outside the object so that the count lasts from one turn of the event loop to the next;
    // servers in the process share it.
    static int counter = 0;
    return counter;
}

void TFFormwrightServer::printFormWithType(int formType, int32_t recNum) {
    const FormwrightServices& hooks = FormwrightHooks();
    if (hooks.activate)
        hooks.activate();
    // Statements need no transaction window or template swap. Only the type is recorded, which is
    // enough for handlePrintComplete to choose the right hook.
    if (formType == 6) {
        m_printData.formType = 6;
        if (hooks.printFirstCustomerStatementWith)
            hooks.printFirstCustomerStatementWith(recNum);
        return;
    }
    const int view = viewForFormType(formType);
    if (view == 0 || !hooks.transactionWindow)
        return;
    const std::optional<FormwrightPrintTarget> target =
        hooks.transactionWindow(view, menuCommandIDForFormType(formType), true);
    if (!target)
        return;
    // The window's template number and title have to be read before setTemplateRecNum changes the
    // window, or handlePrintComplete would have nothing to go back to.
    m_printData.formType = formType;
    m_printData.printWithTemplateRecNum = recNum;
    m_printData.originalTemplateRecNum = target->templateRecNum();
    m_printData.invTitle = target->title();
    target->setTemplateRecNum(recNum);
    delayedPrint();
}

void TFFormwrightServer::delayedPrint() {
    // Five turns of the event loop let the new window finish opening before it prints.
    int& counter = delayedPrintCounter();
    // The calls that find 0 to 4 each queue another; the sixth finds 5, resets the counter for the
    // next print and runs the command.
    if (counter != 5) {
        ++counter;
        // The context object ties the queued call to its lifetime: once it is destroyed, the call
        // is dropped and the captured pointer isn't used.
        QTimer::singleShot(0, m_context.get(), [this] { delayedPrint(); });
        return;
    }
    counter = 0;
    if (FormwrightHooks().doMenuCommand)
        FormwrightHooks().doMenuCommand(9);
}

// Undoes what printFormWithType changed for the print. With no form type recorded it skips
// straight to clearing the print data.
void TFFormwrightServer::handlePrintComplete() {
    if (m_printData.formType > 0) {
        const FormwrightServices& hooks = FormwrightHooks();
        if (m_printData.formType == 6) {
            if (hooks.statementPrintDidComplete)
                hooks.statementPrintDidComplete();
        } else if (hooks.transactionWindow) {
            const int type = m_printData.formType;
            const std::optional<FormwrightPrintTarget> target =
                hooks.transactionWindow(viewForFormType(type), menuCommandIDForFormType(type), false);
            // The old template and title go back only if the window still has the template set for
            // printing; one chosen in the meantime is kept.
            if (target && target->templateRecNum() == m_printData.printWithTemplateRecNum) {
                target->setTemplateRecNum(m_printData.originalTemplateRecNum);
                target->setTitle(m_printData.invTitle);
            }
        }
        // Comes after the window has been given its own template back, so the temporary form isn't
        // deleted while still set there for the print. Zero means there is none.
        if (m_printData.temporaryTemplateRecNum != 0)
            deleteForm(uint32_t(m_printData.temporaryTemplateRecNum), 0, 0);
    }
    m_printData.Clear();
}
