/*
 * Checks the field list that a new document gets for each form type. Two kinds of expectation
 * stand as plain tables: the field numbers that a printed form has a value for, and the tags that
 * screen entry knows for header fields and for columns. The first test builds a document per form
 * type and holds each of its fields against both tables. The second points the list folder at a
 * place that does not exist. That folder is shared by all documents, so it has to be put back for
 * the tests that follow.
 */
#include "designer/SKTDrawDocument.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace designer;

namespace {

// What the main program fills when it prints a template of the type: header field J under 2J + 1, column J
// under 2J, the message 75, the total 81, the company 83-93, sales tax 97, payments 99, balance due 101, the
// contacts 109-121; the statement's own numbering below 60 and the company.
bool MainProgramFills(int formType, int32_t n) {
    // Worked out before the branches because statements accept the odd numbers 83 to 93 too.
    const bool company = n >= 83 && n <= 93 && n % 2 == 1;
    // Statements leave here, so the odd and even rules below do not touch them: 8 passes for a
    // statement and fails for an invoice.
    if (formType == kStatement)
        return company || (n > 0 && n < 60);
    // Settles 1 to 39 for good: 7 is field 3's number (2 * 3 + 1), while 8 is refused here.
    if (n > 0 && n < 40)
        return n % 2 == 1;
    // An odd number in this range, such as 75, has to fall through to the single numbers below.
    if (n >= 40 && n < 142 && n % 2 == 0)
        return true;
    return company || n == 75 || n == 81 || n == 97 || n == 99 || n == 101 ||
           (n >= 109 && n <= 121 && n % 2 == 1);
}

const QSet<QString>& ScreenFieldTags() {
    // Built once, on the first call, so the returned reference stays valid for the whole run.
    static const QSet<QString> tags = [] {
        QSet<QString> t{"date",           "invNum",    "title",       "terms",        "dueDate",
                        "billTo",         "soldTo",    "shipTo",      "checkNo",      "shipVia",
                        "customerMsg",    "custPhone", "custFax",     "custAltPhone", "custContact",
                        "custAltContact", "custEmail", "custCcEmail", "job",          "total",
                        "payMethod",      "poNum",     "shipDate",    "fob",          "rep",
                        "other3"};
        for (int i = 1; i <= 15; ++i)
            t.insert(QStringLiteral("boxField%1").arg(i));
        return t;
    }();
    return tags;
}

const QSet<QString>& ScreenColumnTags() {
    // Kept apart from the header tags so that a known tag in the wrong place still fails: "date"
    // is right for a header field and wrong for a column.
    static const QSet<QString> tags = [] {
        QSet<QString> t{"item",
                        "desc",
                        "qty",
                        "rate",
                        "amount",
                        "class",
                        "clas",
                        "other1",
                        "other2",
                        "serviceDate",
                        "estQuantity",
                        "estAmount",
                        "estRate",
                        "estItemTotal",
                        "estMarkup",
                        "prevBilledQuantity",
                        "prevBilledAmount",
                        "totalPercent",
                        "prevPercent",
                        "prevRate",
                        "currPerc"};
        for (int i = 1; i <= 5; ++i)
            t.insert(QStringLiteral("tabField%1").arg(i));
        return t;
    }();
    return tags;
}

} // namespace

TEST(DesignerFieldLists, EveryFieldIsOneTheMainProgramFillsAndShowsByItsOwnTag) {
    // Takes each integer between the two ends, so the form types must stay consecutive.
    for (int type = kInvoice; type <= kStatement; ++type) {
        SKTDrawDocument doc(type);
        // Stops the test on a short list; with no fields the loop below would check nothing and
        // pass.
        ASSERT_GT(doc.formFields().size(), 10u) << StringWithFormType(type).toStdString();
        // Starts empty for each type: a number may come back in another form type but not twice in
        // one.
        QSet<int32_t> seen;
        for (const DataFieldPtr& f : doc.formFields()) {
            const int32_t n = f->printFieldNum();
            const std::string what = StringWithFormType(type).toStdString() + " field " + std::to_string(n);
            EXPECT_TRUE(MainProgramFills(type, n)) << what;
            EXPECT_FALSE(seen.contains(n)) << what << " twice";
            seen.insert(n);
            EXPECT_FALSE(f->label().isEmpty()) << what;
            EXPECT_FALSE(f->print()) << what; // a new template prints nothing yet
            // Sections 2 and 3 hold table columns; the section decides which tag table applies.
            const bool column = f->sectionNumber() == 2 || f->sectionNumber() == 3;
            // An empty tag is allowed and means that the field has no place in screen entry.
            if (!f->screenEntryTag().isEmpty()) {
                EXPECT_TRUE(column ? ScreenColumnTags().contains(f->screenEntryTag())
                                   : ScreenFieldTags().contains(f->screenEntryTag()))
                    << what << " " << f->screenEntryTag().toStdString();
            }
            // Statements number their own fields and take no custom fields.
            EXPECT_TRUE(type == kStatement || !FieldIDIsCustom(n))
                << what << ": custom fields come from the company";
        }
        for (int32_t company :
             {kCompanyNameField, kCompanyAddressField, kCompanyEmailField, kCompanyWebsiteField})
            EXPECT_TRUE(seen.contains(company)) << StringWithFormType(type).toStdString();
        // Compares two truth values, so a missing sales tax field fails as much as one on a type
        // that should not have it.
        EXPECT_EQ(seen.contains(kSalesTaxField),
                  type == kInvoice || type == kSalesReceipt || type == kCreditMemo);
    }
    // The document is a temporary that lives to the end of this statement, so the result is tested
    // here and not kept.
    EXPECT_TRUE(SKTDrawDocument(kEstimate).fieldWithNumber(kEstimateLeadField));
}

TEST(DesignerFieldLists, AMissingListGivesNoFields) {
    // The checks below are EXPECTs, which carry on after a failure, so the line that restores this
    // folder is still reached.
    const QString folder = FieldListFolder();
    SetFieldListFolder(QStringLiteral("/nonexistent"));
    SKTDrawDocument doc(kInvoice);
    EXPECT_TRUE(doc.formFields().empty());
    EXPECT_TRUE(doc.defaultLabelForFieldID(1).isEmpty());
    SetFieldListFolder(folder);
}
