/*
 * Pins down the arithmetic that turns lengths into device elements and the rules of the record
 * types that carry texts as 16-bit offsets into a shared buffer. The tests call the functions and
 * types directly, with no print manager or printer.
 */
#include "printing/engine/PrintRecords.h"
#include "printing/engine/PrintUnits.h"

#include <gtest/gtest.h>

// There are 36000 units to the inch and so 500 to the point: 499 × 72 / 36000 is just under 1 and
// gives 0, and -499 also gives 0 rather than -1.
TEST(PrintUnits, ConversionsTruncateTowardZero) {
    struct Row {
        const char* what;
        int32_t dim;
        int32_t elements;
    } rows[] = {{"one inch", 36000, 72},
                {"just under a point", 499, 0},
                {"a point", 500, 1},
                {"negative under a point", -499, 0},
                {"negative point", -500, -1}};
    for (const Row& r : rows) {
        EXPECT_EQ(DimToElements(r.dim, 72), r.elements) << r.what;
    }
    EXPECT_EQ(ElementsToDim(72, 72), 36000);
    EXPECT_EQ(PR_xn_over_d(100000, 100000, 1000), 10000000) << "the product leaves the 32-bit range";
    // 7 / -2 is -3.5, cut to -3.
    EXPECT_EQ(PR_xn_over_d(7, 1, -2), -3);
    EXPECT_EQ(PR_DimToUnit(13000, 6000), 2);
    EXPECT_EQ(PR_DimToUnit(13000, 0), 0) << "a unit of 0 is safe";
    EXPECT_EQ(PR_UnitToDim(2, 6000), 12000);
    // The last two results are edges, not sizes: 36000 + 36000 gives 144, and 500 + 499 = 999
    // gives 1.
    EXPECT_EQ(DRectToFixedRect({36000, 500, 36000, 499}, 72, 72), (FixedRect{72, 1, 144, 1}));
}

TEST(PrintRecords, TextOffsetsNeverReadOutsideTheBuffer) {
    PrintTextBuffer buffer(16);
    const uint16_t a = buffer.add(std::string_view("Acme"));
    EXPECT_EQ(a, 0);
    EXPECT_STREQ(buffer.text(a), "Acme");
    EXPECT_EQ(buffer.add(std::string_view("far too long a text")), kNoText)
        << "what does not fit is left out";
    // "Acme" and its terminator take offsets 0 to 4.
    EXPECT_EQ(buffer.text(5), nullptr) << "past the end";

    // A buffer whose bytes hold text at 0xFFFF: the offset still means no text.
    PrintTextBuffer big;
    QByteArray bytes(kMaxTextBuffer, 'x');
    // The only terminator sits in the last byte, so a text starting at 65000 runs up to it and is
    // valid.
    bytes[kMaxTextBuffer - 1] = '\0';
    big.setBytes(bytes);
    EXPECT_EQ(big.capacity(), 65534) << "16-bit offsets cap the buffer";
    EXPECT_EQ(big.text(kNoText), nullptr);
    EXPECT_NE(big.text(65000), nullptr);

    PrintTextBuffer unterminated;
    unterminated.setBytes(QByteArray("abc", 3));
    EXPECT_EQ(unterminated.text(0), nullptr) << "no NUL before the end";
}

TEST(PrintRecords, CopiesShareTheTextButNotTheColumns) {
    REPORT_LINE line(3);
    line.tag = 8;
    line.colVals[1] = line.data->add(QStringLiteral("Rent"));
    const std::unique_ptr<COMMON_FORM_HDR> copy = line.copy();
    auto* copied = dynamic_cast<REPORT_LINE*>(copy.get());
    ASSERT_NE(copied, nullptr);
    line.colVals[1] = line.data->add(QStringLiteral("Utilities"));
    // Adding a text leaves earlier offsets as they are, so the copy's 0 still finds "Rent", and
    // the copy can also read texts added after it was made.
    EXPECT_EQ(copied->colVals[1], 0) << "the copy keeps the old offsets";
    EXPECT_EQ(copied->data, line.data) << "the text buffer is shared";
    EXPECT_EQ(copied->textAt(line.colVals[1]), QStringLiteral("Utilities"));
    EXPECT_EQ(line.data->capacity(), kMaxTextBuffer);

    HEADER_FOOTER_INFO hf(100);
    EXPECT_EQ(hf.tag, 9);
    EXPECT_EQ(hf.lFont, 0xFFFF);
    EXPECT_EQ(hf.cStuff, kNoText);
    EXPECT_TRUE(hf.textAt(hf.cStuff).isEmpty());
}
