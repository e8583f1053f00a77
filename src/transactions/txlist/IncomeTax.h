#pragma once

// Income-tax lines: the company chooses one tax form (preference `incomeTaxForm`); the schedules and lines
// of every form come from the tax-line file shipped with the program. One list for the program holds the
// chosen form's lines, the line code every account reports under, and answers questions about lines.
//
// The file is plain text, read line by line (at most 150 characters a line, tabs count as spaces):
//   line 1       a word and a version number below 2;
//   then         empty lines and lines starting with "." before the first entry;
//   entries      "id kind text": F a form (9999 ends the form's block), S a schedule heading, L a line
//                whose kind's fourth letter is P for income-statement accounts and fifth D for a line
//                without a total of its own; an empty line inside the chosen form ends a schedule;
//   end          the line equal to string 11700/5.
// Texts are cut to 38 characters; ids 800 to 899 are never kept.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace store {
class TFCoreDataAccess;
}

// Codes an account reports under when it has no line of the form.
inline constexpr int16_t kTaxLineNone = 0;
inline constexpr int16_t kTaxLineNotRelated = 9920;
inline constexpr int16_t kTaxCodeNoLineOther = 9901;
inline constexpr int16_t kTaxCodeNoLineIncome = 9902;
inline constexpr int16_t kTaxCodeNotRelatedOther = 9921;
inline constexpr int16_t kTaxCodeNotRelatedIncome = 9922;
inline constexpr int16_t kTaxCodeOffFormOther = 9911;
inline constexpr int16_t kTaxCodeOffFormIncome = 9912;
inline constexpr int16_t kTaxFormDefault = 3;
inline constexpr int16_t kTaxFormNone = 9990;
inline constexpr int16_t kTaxFormEnd = 9999;

struct TaxIDNode {
    int32_t text = 0; // index into the list's texts
    int16_t id = 0;   // -1 for a schedule's separator
    char p = ' ';
    char d = ' ';
    TaxIDNode() = default;
    TaxIDNode(int32_t textIndex, int16_t lineID, char pFlag, char dFlag)
        : text(textIndex), id(lineID), p(pFlag), d(dFlag) {}
};

class TaxIDList {
public:
    // Loads the form's entries (0: the company's form, made 3 when it has none); with form 0 a list already
    // set up answers at once. Warnings 2000/482 (no file) and 2000/487 (bad file) on failure.
    bool SetUp(int16_t form = 0);
    bool IsSetUp() const { return setUp_; }
    // Reads the entries after the version line; false (with warning 2000/487) on a bad kind in the form.
    bool ReadSCDLines(const QStringList& lines, int form);
    // Appends an entry unless its id is 800 to 899.
    void AddTaxID(std::vector<TaxIDNode>& to, const QString& text, int16_t id, char p, char d);
    // The line of that id and its schedule heading; the last match wins.
    bool GetTaxIDNode(int16_t id, const TaxIDNode** heading, const TaxIDNode** line) const;
    bool IsTaxLineIDValid(int16_t id) const;
    int16_t AddDetailToRawTaxID(int16_t id, bool incomeStatement) const;
    void GenerateAccntTaxLineTable();
    // The account's detail code; none when the list cannot be set up. An account beyond the table gets its
    // code from its own line id.
    std::optional<int16_t> GetDetailTaxID(int16_t accnt);
    bool Compatible(int16_t id, int16_t accntType);
    QString GetTaxString(int16_t id);
    void Close();

    // The chosen form's lines (id, "heading: line") in file order, for pick lists.
    std::vector<std::pair<int16_t, QString>> Lines();
    // The forms of the file (id, name).
    std::vector<std::pair<int16_t, QString>> Forms();
    const std::vector<TaxIDNode>& Entries() const { return entries_; }
    QString Text(const TaxIDNode& node) const;

private:
    int32_t addText(const QString& text);

    std::vector<TaxIDNode> entries_;
    QStringList texts_;
    bool setUp_ = false;
    std::vector<TaxIDNode> forms_;
    std::vector<int16_t> accntTable_;
};

// The program's one list.
TaxIDList* GetTaxIDPtr();
// The text of the tax-line file; none when it cannot be read. Tests hand their own text.
using TaxLineFileReader = std::function<std::optional<QByteArray>()>;
void SetTaxLineFileReader(TaxLineFileReader reader);
// Whether income-tax lines are on: a US company whose form is not "other or none".
bool IsIncomeTaxOn();
bool IsIncomeStatementType(int16_t accntType);
// Makes the list, listens to the account list's changes and the company's closing, and answers the
// chart of accounts' and the line test's questions about tax lines.
bool IncomeTaxInitMod();
