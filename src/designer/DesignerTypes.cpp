/*
 * Holds the designer's form type names and undo texts, and the process-wide hooks to the main
 * program, the alert handler and the beep. The three name lookups go through NamesOf, which turns
 * a form type number into a row of one table. Each hook lives in a function-local static; its
 * setter and its readers reach it through the same returned reference.
 */
#include "designer/DesignerTypes.h"

#include "app/base/LocalizedStrings.h"

#include <QHash>

namespace designer {

namespace {

struct FormTypeNames {
    const char* name;
    const char* resource;
    const char* palette;
};

// Rows stand in FormType order, since NamesOf finds them by position: kPurchaseOrder is 5 and
// reads row index 4. A new type needs its row here and a higher upper bound in NamesOf.
constexpr FormTypeNames kFormTypes[] = {
    {"Invoice", "InvoiceFields", "Invoice Fields"},
    {"Estimate", "EstimateFields", "Estimate Fields"},
    {"Sales Receipt", "SalesReceiptFields", "Sales Receipt Fields"},
    {"Credit Memo", "CreditMemoFields", "Credit Memo Fields"},
    {"Purchase Order", "POFields", "Purchase Order Fields"},
    {"Statement", "StatementFields", "Statement Fields"},
};

const FormTypeNames* NamesOf(int formType) {
    return formType >= 1 && formType <= 6 ? &kFormTypes[formType - 1] : nullptr;
}

// The undo texts group of the string lists.
constexpr int16_t kUndoStringsGroup = 32100;

DesignerMainProgram*& Program() {
    static DesignerMainProgram* program = nullptr;
    return program;
}

std::function<void(const DesignerAlert&)>& AlertHandler() {
    static std::function<void(const DesignerAlert&)> handler;
    return handler;
}

std::function<void()>& Beep() {
    static std::function<void()> beep;
    return beep;
}

} // namespace

QString StringWithFormType(int formType) {
    const FormTypeNames* n = NamesOf(formType);
    return n ? QString::fromLatin1(n->name) : QStringLiteral("Unknown Form Type");
}

QString FieldListResourceName(int formType) {
    const FormTypeNames* n = NamesOf(formType);
    return n ? QString::fromLatin1(n->resource) : QString();
}

QString PaletteTitle(int formType) {
    const FormTypeNames* n = NamesOf(formType);
    return n ? QString::fromLatin1(n->palette) : QString();
}

bool FieldIDIsCustom(int32_t n) {
    return (n >= 24 && n <= 37) || (n >= 46 && n <= 55);
}

QString UndoString(const QString& key) {
    // Loaded on the first call and kept for the life of the process.
    static const QHash<QString, QString> table = LoadKeyedStrings(kUndoStringsGroup);
    return table.value(key, key);
}

DesignerMainProgram* MainProgram() {
    return Program();
}

void SetMainProgram(DesignerMainProgram* program) {
    Program() = program;
}

void ShowDesignerAlert(const DesignerAlert& alert) {
    // Calling an empty std::function throws, so an alert that arrives before a handler is set is
    // dropped.
    if (AlertHandler())
        AlertHandler()(alert);
}

void SetDesignerAlertHandler(std::function<void(const DesignerAlert&)> handler) {
    AlertHandler() = std::move(handler);
}

void DesignerBeep() {
    if (Beep())
        Beep()();
}

void SetDesignerBeep(std::function<void()> beep) {
    Beep() = std::move(beep);
}

} // namespace designer
