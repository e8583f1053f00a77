#include "forms/FormTableScripting.h"

#include "app/document/Scripting.h"
#include "forms/FormObj.h"
#include "forms/FormWin.h"

#include <QVariant>

#include <memory>
#include <utility>

namespace {

// A grid and its window, with the form object that keeps the grid alive.
struct OpenTable {
    std::shared_ptr<FormObj> object;
    FormWinTable* table = nullptr;
    TFWindowRef window = nullptr;
    const FormWinType* form = nullptr;
};

std::vector<OpenTable> openTables() {
    std::vector<OpenTable> out;
    GlueWindowing* windowing = glueWindowing();
    if (!windowing)
        return out;
    for (TFWindowRef window : windowing->windowsFrontToBack()) {
        const FormWinType* form = FormWinFromWindow(window);
        if (!form || !form->formMgr || !form->formMgr->state)
            continue;
        for (const FormObjInfo& info : form->formMgr->state->objInfos())
            if (auto* table = dynamic_cast<FormWinTable*>(info.formObj().get()))
                out.push_back({info.formObj(), table, window, form});
    }
    return out;
}

// Each grid gets a number of its own for as long as it exists; a number is never given twice, even when
// a new grid takes the address of one that has gone.
qint64 keyOf(const std::shared_ptr<FormObj>& object) {
    static std::vector<std::pair<std::weak_ptr<FormObj>, qint64>> keys;
    static qint64 next = 1;
    std::erase_if(keys, [](const auto& entry) { return entry.first.expired(); });
    for (const auto& [weak, key] : keys)
        if (weak.lock() == object)
            return key;
    keys.emplace_back(object, next);
    return next++;
}

QVariantMap propertiesOf(const OpenTable& open) {
    return {
        {QStringLiteral("name"), open.window ? open.window->property("windowTitle") : QVariant(QString())},
        {QStringLiteral("window id"), int(open.form->windowID)},
        {QStringLiteral("object id"), int(open.object->objID())},
    };
}

} // namespace

std::vector<FormWinTable*> FormWindowTables() {
    std::vector<FormWinTable*> out;
    for (const OpenTable& open : openTables())
        out.push_back(open.table);
    return out;
}

void InstallFormTableScripting() {
    ScriptElementSource source;
    source.className = QStringLiteral("table");
    source.keys = [] {
        std::vector<qint64> keys;
        for (const OpenTable& open : openTables())
            keys.push_back(keyOf(open.object));
        return keys;
    };
    source.properties = [](qint64 key) {
        for (const OpenTable& open : openTables())
            if (keyOf(open.object) == key)
                return propertiesOf(open);
        return QVariantMap();
    };
    SetScriptElementSource(QStringLiteral("tables"), std::move(source));
}
