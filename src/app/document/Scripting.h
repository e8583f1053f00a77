#pragma once

// The commands scripts send to the application, in-process only: there is no outside scripting channel
// (one that made every dialog take its default answer would let any local program confirm anything).

#include "core/base/AppServices.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace ScriptCommands {
// The menu command that prints the front report.
inline constexpr int32_t kPrintReportCommand = 853;

// Turns the suppression of dialogs on.
void suppressAllDialogs();
// Prints the key window's report to a private file and answers its text (UTF-8); nothing when no report
// was printed. The file and its folder are removed after reading.
std::optional<QString> reportAsText();
// The same, answering the file's address; the file stays until the program ends.
std::optional<QString> reportAsUrl();
// 1 when the program waits for the user or has nothing left to do, 0 while it is busy.
int tallyfoldIdle();
// Prints the key window's report into the file the script names. The path must be absolute, its folder
// must exist, and it must not name a folder or one of the program's own data files (a company file, a
// backup, an interchange file); an existing file there is replaced whole. False with the command's error
// set when the path is refused, no report was printed or the file could not be written.
bool reportToFile(const QString& path);
} // namespace ScriptCommands

// The error of the script command being handled; number 0 for none. The script side clears it before each
// command and reads it after.
namespace TFScriptability {
// The standard numbers: no such object, an index out of range, a command that failed.
inline constexpr int kErrNoSuchObject = -1728;
inline constexpr int kErrBadIndex = -1719;
inline constexpr int kErrFailed = -10000;
// Sets the command's error number, and its text when one is given.
void returnError(int number, const std::optional<QString>& text = std::nullopt);
int errorNumber();
QString errorText();
void clearError();
} // namespace TFScriptability

// One kind of element of the company document ("accounts", "tables"). The areas that know the elements
// register a source at start-up: the keys of the elements in their order (a key names one element for as
// long as it exists) and the properties of one element (empty when it is gone).
struct ScriptElementSource {
    QString className; // what scripts call one element: "account", "table"
    std::function<std::vector<qint64>()> keys;
    std::function<QVariantMap(qint64 key)> properties;
};
// Registers the source of an element key; an empty source removes it.
void SetScriptElementSource(const QString& elementKey, ScriptElementSource source);

// An element as scripts see it. Its identifier stays the same for as long as the element exists; its
// properties are read afresh at each request.
class ScriptElement : public TFScripting {
public:
    ScriptElement(QString elementKey, QString className, qint64 key)
        : elementKey_(std::move(elementKey)), className_(std::move(className)), key_(key) {}
    QString scriptingClassName() const override { return className_; }
    qint64 key() const { return key_; }
    // The value of a property ("id" and "name" included); none, with the command's error, for a
    // property the element does not have or an element that is gone.
    std::optional<QVariant> property(const QString& name) const;

private:
    QString elementKey_;
    QString className_;
    qint64 key_;
};

// The open company document's scripting side: its elements by index, name or identifier.
class ScriptCompanyDocument : public TFScripting {
public:
    ScriptCompanyDocument();
    QString scriptingClassName() const override { return QStringLiteral("document"); }

    // The document of the open company (made at the first request, made anew when another company
    // opens); nullptr with the command's error when none is open.
    static ScriptCompanyDocument* current();

    // Every element of the key in order; empty with the command's error for a key the document does
    // not have. The pointers stay valid until the element goes or another company opens.
    std::vector<ScriptElement*> elements(const QString& elementKey);
    // Counted from 1; negative counts from the end (-1 the last).
    ScriptElement* elementAtIndex(const QString& elementKey, int index);
    // The first element whose name is exactly the name given.
    ScriptElement* elementNamed(const QString& elementKey, const QString& name);
    ScriptElement* elementWithID(const QString& elementKey, const QString& id);

    // All accounts as one flat list, in the chart's order.
    std::vector<ScriptElement*> account() { return elements(QStringLiteral("accounts")); }
    // The tables of the open form windows.
    std::vector<ScriptElement*> tables() { return elements(QStringLiteral("tables")); }
    // The tables are read-only: these are accepted and change nothing.
    void insertInTables(ScriptElement*) {}
    void insertInTables(ScriptElement*, int) {}
    void removeFromTablesAtIndex(int) {}

    // "name" (the company file's name) and "id"; none with the command's error for any other.
    std::optional<QVariant> property(const QString& name) const;

private:
    // The first element of the key that matches; none, with the command's error naming what was asked.
    ScriptElement* firstElement(const QString& elementKey,
                                const std::function<bool(const ScriptElement&)>& matches,
                                const QString& what);
    // The elements kept by key, per element key; refreshed at each request.
    std::map<QString, std::map<qint64, std::unique_ptr<ScriptElement>>> kept_;
};
