#pragma once

// A company made through the program, an error reporter that records (code, severity, line) and answers
// as scripted, and helpers to import a file built in the test and to find what the store holds.

#include "exchange/CImportLXF.h"
#include "exchange/ImportCommand.h"
#include "exchange/ImportStorage.h"
#include "exchange/KeywordTables.h"
#include "exchange/support/LxfBuilder.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListTypes.h"
#include "records/AccountRecords.h"
#include "records/ListRecords.h"
#include "support/ProgramCompany.h"

#include <deque>
#include <tuple>
#include <vector>

namespace exchangetest {

using Raised = std::tuple<int, int, uint32_t>; // code, severity, line (0 when not shown)

class ScriptedReporter : public exchange::ErrorReporter {
public:
    bool report(const exchange::LxfError& e) override {
        raised.emplace_back(e.code, e.severity, e.showLineNumber ? e.lineNumber : 0);
        messages.push_back(e.message());
        if (answers.empty())
            return e.severity != exchange::kSeverityFatal;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    std::vector<Raised> raised;
    QStringList messages;
    std::deque<bool> answers;
};

class ExchangeCompany : public programtest::ProgramCompanyBase {
protected:
    void SetUp() override {
        ProgramCompanyBase::SetUp();
        exchange::SetErrorReporter(&reporter);
    }
    void TearDown() override {
        exchange::SetErrorReporter(nullptr);
        ProgramCompanyBase::TearDown();
    }
    const exchange::KeywordTables& tables() const { return exchange::ProgramKeywordTables(); }
    LxfBuilder builder(QByteArray end = "\n", char delimiter = '\t') const {
        return LxfBuilder(tables(), std::move(end), delimiter);
    }
    // Imports the built file as the menu command does, without the messages; answers the result.
    int import(const LxfBuilder& b, const QString& name = QStringLiteral("in.lxf")) {
        const QString path = dir.filePath(name);
        if (!b.save(path))
            return -1;
        const int result = exchange::DoImport(path, true, false);
        programtest::turn();
        return result;
    }
    static EdListType* list(int16_t id) { return EdListTypeToList(id); }
    static int16_t find(int16_t listId, const QString& fullName, int16_t view = 0) {
        return exchange::ImportStorage::Existing(list(listId), view, fullName);
    }
    template <class Rec>
    static const Rec& entry(int16_t listId, int16_t rec) {
        return *static_cast<const Rec*>(list(listId)->GetElement(rec));
    }
    static int count(int16_t listId) { return list(listId) ? list(listId)->count : -1; }

    ScriptedReporter reporter;
};

} // namespace exchangetest
