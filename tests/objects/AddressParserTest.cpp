/*
 * Checks address handling in both directions: text blocks of up to five lines split into fields,
 * and fields composed back into lines. Most tests load blockLines through setBlockLine, let
 * NameParser::ParseAddress fill the fields and result of the same AddressDetailType, then compare
 * them with literals. Composing runs the other way, from fields or an unchanged block into
 * editLines. The rest covers the helpers around this path: postal code validators, state and
 * country lookups, record copying and name entries. Cases sit in tables walked by a loop, with the
 * failing row named in the message.
 */
#include "objects/AddressParser.h"

#include "records/AccountRecords.h"

#include <gtest/gtest.h>

using namespace objects;

namespace {

// Builds the input for a parse. Clear runs first because only the given lines are written, so the
// remaining lines and every field rely on it for their empty start.
AddressDetailType detailOf(const std::vector<std::string>& lines) {
    AddressDetailType d;
    d.Clear();
    // Two bounds: the list may be shorter than the block, and entries past kAddrBlockLines are
    // dropped without an error.
    for (size_t i = 0; i < lines.size() && i < kAddrBlockLines; ++i)
        d.setBlockLine(i, lines[i]);
    return d;
}

// One block and everything the parse must leave behind. Fields that should stay empty are spelled
// out as "" or 0, so text landing in the wrong field fails the row.
struct ParseCase {
    const char* what;
    std::vector<std::string> lines;
    std::array<const char*, 4> streets;
    const char* city;
    const char* state;
    // Table code of the state, such as 15 for IL or 62 for ON; 0 means that no state was
    // recognized.
    int16_t stateCode;
    const char* zip;
    const char* country;
    const char* note;
    const char* telephone;
    // 0 or one of the kAddr codes. A nonzero code does not mean empty fields: the row without a
    // postal code reports kAddrZipMissing and still yields Springfield, IL and 15.
    int32_t result;
};

} // namespace

TEST(AddressParser, BlocksParseIntoFields) {
    // Lines that are not recognized as something else stay street lines, in order. In the US row
    // the bottom line gives city, state and postal code, leaving three streets. A missing postal
    // code is reported only when a city line was found: "Springfield IL" gives kAddrZipMissing,
    // while a block of plain street lines gives 0. For Japan the country is taken off the block,
    // but "Tokyo 104-0061" stays a street and the result is kAddrNotParsed.
    const std::vector<ParseCase> cases{
        {"US block",
         {"Acme Inc", "100 Main St", "Suite 5", "Springfield, IL 62704"},
         {"Acme Inc", "100 Main St", "Suite 5", ""},
         "Springfield",
         "IL",
         15,
         "62704",
         "",
         "",
         "",
         0},
        {"Canadian line on a US parser",
         {"Maple Ltd", "Toronto, Ontario K1A 0B1"},
         {"Maple Ltd", "", "", ""},
         "Toronto",
         "ON",
         62,
         "K1A 0B1",
         "",
         "",
         "",
         kAddrZipOfOtherCountry},
        {"German block",
         {"Hauptstr. 1", "12345 Berlin", "Germany"},
         {"Hauptstr. 1", "", "", ""},
         "Berlin",
         "",
         0,
         "12345",
         "Germany",
         "",
         "",
         0},
        {"no postal code",
         {"Bob", "1 Elm Rd", "Springfield IL"},
         {"Bob", "1 Elm Rd", "", ""},
         "Springfield",
         "IL",
         15,
         "",
         "",
         "",
         "",
         kAddrZipMissing},
        {"telephone line at the bottom",
         {"Bob", "1 Elm Rd", "Springfield, IL 62704", "555-123-4567"},
         {"Bob", "1 Elm Rd", "", ""},
         "Springfield",
         "IL",
         15,
         "62704",
         "",
         "555-123-4567",
         "555-123-4567",
         0},
        {"note line and a country stored by its own name",
         {"Bob", "1 Elm Rd", "Austin, TX 78701", "United States", "Note: back door"},
         {"Bob", "1 Elm Rd", "", ""},
         "Austin",
         "TX",
         45,
         "78701",
         "USA",
         "Note: back door",
         "",
         0},
        {"Dutch block",
         {"Kerkstraat 5", "1234 AB Amsterdam", "Netherlands"},
         {"Kerkstraat 5", "", "", ""},
         "Amsterdam",
         "",
         0,
         "1234 AB",
         "The Netherlands",
         "",
         "",
         0},
        {"UK block",
         {"10 High St", "London", "SW1A 1AA", "UK"},
         {"10 High St", "", "", ""},
         "London",
         "",
         0,
         "SW1A 1AA",
         "UK",
         "",
         "",
         0},
        {"a lone postal code", {"62704"}, {"", "", "", ""}, "", "", 0, "62704", "", "", "", kAddrOnlyZip},
        {"a country that is not parsed",
         {"Sato", "1-2-3 Ginza", "Tokyo 104-0061", "Japan"},
         {"Sato", "1-2-3 Ginza", "Tokyo 104-0061", ""},
         "",
         "",
         0,
         "",
         "Japan",
         "",
         "",
         kAddrNotParsed},
        {"street lines only",
         {"Acme", "100 Main St"},
         {"Acme", "100 Main St", "", ""},
         "",
         "",
         0,
         "",
         "",
         "",
         "",
         0},
        {"city and state on the line above the postal code",
         {"Acme", "Springfield, IL", "62704"},
         {"Acme", "", "", ""},
         "Springfield",
         "IL",
         15,
         "62704",
         "",
         "",
         "",
         0},
        {"empty block", {}, {"", "", "", ""}, "", "", 0, "", "", "", "", 0},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.what);
        AddressDetailType d = detailOf(c.lines);
        // The parse must run before the field checks, since it fills d in place. Its return value
        // and the stored d.result have to agree.
        EXPECT_EQ(NameParser::ParseAddress(d), c.result);
        EXPECT_EQ(d.result, c.result);
        for (size_t s = 0; s < 4; ++s)
            EXPECT_STREQ(d.street[s], c.streets[s]) << "street " << s + 1;
        EXPECT_STREQ(d.city, c.city);
        EXPECT_STREQ(d.state, c.state);
        EXPECT_EQ(d.stateCode, c.stateCode);
        EXPECT_STREQ(d.postalCode, c.zip);
        EXPECT_STREQ(d.country, c.country);
        EXPECT_STREQ(d.note, c.note);
        EXPECT_STREQ(d.telephone, c.telephone);
    }
}

TEST(AddressParser, LongLinesAreCutAtCharacterBoundaries) {
    // 41 bytes fit a line; a 42nd is cut, and a two-byte character is never split.
    const std::string fortyOne(41, 'x');
    // The 42nd byte, "y", is lost while the line is being set, before any parse takes place.
    AddressDetailType d = detailOf({fortyOne + "y"});
    EXPECT_EQ(std::string(d.blockLines[0]), fortyOne);
    const std::string accented = std::string(40, 'x') + "\xC3\xA9"; // 42 bytes, 41 characters
    const AddressDetailType cutChar = detailOf({accented});
    // The accented character takes bytes 41 and 42. Cutting at 41 would leave half of it, so the
    // whole character goes and 40 bytes remain.
    EXPECT_EQ(std::string(cutChar.blockLines[0]), std::string(40, 'x'));
    // Three bytes would end after \xC3, the first half of the character, so the prefix backs up to
    // two.
    EXPECT_EQ(Utf8Prefix("ab\xC3\xA9", 3), "ab");

    // A long street and a city line that fill their fields parse without running over them.
    AddressDetailType full = detailOf({std::string(41, 'S'), std::string(30, 'C') + ", IL 62704"});
    // The city line is 30 + 10 = 40 bytes, so it fits its block line whole and the postal code at
    // its end survives.
    EXPECT_EQ(NameParser::ParseAddress(full), 0);
    EXPECT_EQ(std::string(full.street[0]), std::string(41, 'S'));
    EXPECT_EQ(std::string(full.city), std::string(30, 'C'));
    EXPECT_EQ(full.stateCode, 15);
}

TEST(AddressParser, TelephoneLines) {
    // Ten digits make a telephone line, with or without punctuation, and an extension may follow.
    // Seven digits are too few, and ten dashes show that length alone does not count.
    const struct {
        const char* line;
        bool phone;
    } cases[] = {
        {"(555) 123-4567", true},   {"5551234567", true},       {"555-123-4567", true}, {"555-1234", false},
        {"555-123-4567 x12", true}, {"100 Main Street", false}, {"----------", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The candidate goes below a complete address, so the city line is still there to be found
        // when the bottom line is not a telephone number.
        AddressDetailType d = detailOf({"Bob", "1 Elm Rd", "Springfield, IL 62704", c.line});
        NameParser::ParseAddress(d);
        // Wrapping the field in std::string compares text instead of pointers. A line that is not
        // a telephone number must not show up in the field.
        EXPECT_EQ(std::string(d.telephone) == c.line, c.phone);
    }
}

TEST(AddressParser, PostalCodeValidatorsAndStateForms) {
    // Each row pairs a validator with one text. Spaces are not treated evenly: the US check
    // accepts them in front but not behind, and the Swedish check needs the one in "123 45" and
    // refuses "12345".
    const struct {
        bool (*valid)(std::string_view);
        const char* text;
        bool ok;
    } zips[] = {
        {IsValidZipUS, "   12345", true},     {IsValidZipUS, "12345-", false},
        {IsValidZipUS, "12345 ", false},      {IsValidZipUS, "123456789", true},
        {IsValidZipUS, "12345-6789", true},   {IsValidZipUS, "1234", false},
        {IsValidZipCanada, "A1A 1A1", true},  {IsValidZipCanada, "A1A1A1", true},
        {IsValidZipCanada, "11A 1A1", false}, {IsValidZipUK, "SW1A 1AA", true},
        {IsValidZipUK, "M1 1AE", true},       {IsValidZipUK, "12 345", false},
        {IsValidZipGermany, "D-12345", true}, {IsValidZipGermany, "12345", true},
        {IsValidZipSweden, "123 45", true},   {IsValidZipSweden, "SE-123 45", true},
        {IsValidZipSweden, "12345", false},   {IsValidZipDutch, "1234 AB", true},
        {IsValidZipChina, "100000", true},    {IsValidZipChina, "10000", false},
        {IsValidZipGeneral, "A-1234", true},  {IsValidZipGeneral, "123", false},
        {IsValidZipGeneral, "12a4", false},
    };
    for (const auto& z : zips)
        EXPECT_EQ(z.valid(z.text), z.ok) << z.text;

    // Codes, full names and other short forms lead to the same number, whatever their case, and a
    // trailing comma is ignored. Unknown and empty text both give 0. The Québec literal is split
    // after \xA9 because a hex escape takes in all hex digits that follow it, and b, e and c are
    // hex digits.
    const struct {
        const char* text;
        int16_t code;
    } states[] = {{"NU", 61},
                  {"NUN", 61},
                  {"nunavut", 61},
                  {"NT", 60},
                  {"NWT", 60},
                  {"il,", 15},
                  {"Qu\xC3\xA9"
                   "bec",
                   64},
                  {"NORD-OUEST", 60},
                  {"nord ouest", 60},
                  {"Ruritania", 0},
                  {"", 0},
                  {"N. Carolina", 28}};
    for (const auto& s : states)
        EXPECT_EQ(GetStateTypeFromString(std::string_view(s.text)), s.code) << s.text;
    EXPECT_EQ(StateNameFromStateType(62), "ON");
    EXPECT_EQ(StateNameFromStateType(79), "");
    // The typed text is used only when the code is 0. With code 5 the table's "CA" wins over
    // "Bavaria".
    EXPECT_EQ(GetStateStringInfoRev2(0, "Bavaria"), "Bavaria");
    EXPECT_EQ(GetStateStringInfoRev2(5, "Bavaria"), "CA");
    // These two totals are fixed numbers, so adding or removing a country or a state form means
    // updating them here.
    EXPECT_EQ(AddressCountryCount(), 112);
    EXPECT_EQ(AddressStateFormCount(), 591);
}

// A copy is the whole record; copying the fields leaves the line sets and the result alone.
TEST(AddressParser, ACopyKeepsTheLineSets) {
    AddressDetailType d = detailOf({"Acme", "100 Main St", "Springfield, IL 62704"});
    SetAddrField(d.editLines[1], kAddrLineSize, "Suite 5");
    SetAddrField(d.allStreets, sizeof d.allStreets, "100 Main St");
    SetAddrField(d.city, sizeof d.city, "Springfield");
    // Set by hand, without a parse, so that the copies have a nonzero result to carry over.
    d.result = kAddrDoesNotFit;
    const AddressDetailType copy(d);
    // Declared first and assigned on the next line, so that the assignment operator is tested as
    // well as the copy constructor.
    AddressDetailType assigned;
    assigned = d;
    // The cast gives both pointers the same type; a braced list in a range-for cannot deduce its
    // element type from a mix of const and non-const pointers.
    for (const AddressDetailType* c : {&copy, static_cast<const AddressDetailType*>(&assigned)}) {
        EXPECT_STREQ(c->blockLines[2], "Springfield, IL 62704");
        EXPECT_STREQ(c->editLines[1], "Suite 5");
        EXPECT_STREQ(c->allStreets, "100 Main St");
        EXPECT_STREQ(c->city, "Springfield");
        EXPECT_EQ(c->result, kAddrDoesNotFit);
    }
    AddressDetailType fields;
    // The empty block line and zero result expected below come from this Clear, as CopyFieldsFrom
    // does not touch them.
    fields.Clear();
    fields.CopyFieldsFrom(d);
    EXPECT_STREQ(fields.city, "Springfield");
    EXPECT_STREQ(fields.blockLines[0], "");
    EXPECT_EQ(fields.result, 0);
}

TEST(AddressParser, ComposingFromADetail) {
    AddressDetailType d;
    d.Clear();
    // Marks the fields as the source for composing. Without it the detail would be composed from
    // its block lines, which are empty here.
    d.changed = 1;
    SetAddrField(d.editLines[0], kAddrLineSize, "Acme");
    SetAddrField(d.editLines[1], kAddrLineSize, "100 Main St");
    SetAddrField(d.editLines[2], kAddrLineSize, "Suite 5");
    SetAddrField(d.city, sizeof d.city, "Springfield");
    SetAddrField(d.state, sizeof d.state, "IL");
    SetAddrField(d.postalCode, sizeof d.postalCode, "62704");
    SetAddrField(d.country, sizeof d.country, "USA");
    // Taken before composing, so the second argument holds the same country as d and no change of
    // country is involved.
    AddressDetailType kept = d;
    // Three lines are in use, which leaves one for the city line and one for the country.
    EXPECT_EQ(NameParser::ComposeAddressBlock(d, &kept), 0);
    EXPECT_STREQ(d.editLines[3], "Springfield, IL 62704");
    EXPECT_STREQ(d.editLines[4], "USA");

    SetAddrField(d.note, sizeof d.note, "Back door");
    // Composing adds to the lines already in use, so the two it filled before must be emptied, or
    // they would count as occupied.
    d.editLines[3][0] = d.editLines[4][0] = '\0';
    EXPECT_EQ(NameParser::ComposeAddressBlock(d, &kept), 0);
    // Two free lines now have to hold three things. The note takes the last one, and the country
    // moves up behind the postal code.
    EXPECT_STREQ(d.editLines[3], "Springfield, IL 62704 USA");
    EXPECT_STREQ(d.editLines[4], "Back door");

    // Five used lines and something more to place do not fit.
    SetAddrField(d.editLines[3], kAddrLineSize, "x");
    SetAddrField(d.editLines[4], kAddrLineSize, "y");
    EXPECT_EQ(NameParser::ComposeAddressBlock(d, &kept), kAddrDoesNotFit);

    // A country changed to one that writes the postal code first.
    AddressDetailType g;
    g.Clear();
    g.changed = 1;
    SetAddrField(g.editLines[0], kAddrLineSize, "Hauptstr. 1");
    SetAddrField(g.city, sizeof g.city, "Berlin");
    SetAddrField(g.postalCode, sizeof g.postalCode, "12345");
    SetAddrField(g.country, sizeof g.country, "Germany");
    AddressDetailType gKept = g;
    // Only the kept copy says USA, and this difference is what makes the call see a changed
    // country.
    SetAddrField(gKept.country, sizeof gKept.country, "USA");
    EXPECT_EQ(NameParser::ComposeAddressBlock(g, &gKept), 0);
    EXPECT_STREQ(g.editLines[1], "12345 Berlin,Germany");
}

// A detail not marked changed is composed from what its block lines hold, read as a parse reads them:
// street lines, then "city, state zip" once, with no comma doubled and no line left out.
TEST(AddressParser, ComposingAnUnchangedDetailFromItsBlock) {
    struct Case {
        std::vector<const char*> block;
        // May be shorter than the block; lines beyond its end are expected to be empty.
        std::vector<const char*> composed;
    };
    const Case cases[] = {
        {{"100 Main St", "Springfield, IL 62704"}, {"100 Main St", "Springfield, IL 62704"}},
        {{"100 Main St", "Suite 5", "Springfield,IL 62704"}, {"100 Main St", "Suite 5", "Springfield, IL 62704"}},
        {{"4 Mill Street", "Burlington, VT 05401", "USA"}, {"4 Mill Street", "Burlington, VT 05401", "USA"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block.back());
        AddressDetailType d;
        d.Clear();
        for (size_t i = 0; i < c.block.size(); ++i)
            d.setBlockLine(i, std::string_view(c.block[i]));
        // An unchanged detail can be composed with no kept copy, so null is passed.
        EXPECT_EQ(NameParser::ComposeAddressBlock(d, nullptr), 0);
        // Runs over the whole block, not just the expected lines, to catch a line that was written
        // twice or left over.
        for (size_t i = 0; i < kAddrBlockLines; ++i)
            EXPECT_STREQ(d.editLines[i], i < c.composed.size() ? c.composed[i] : "") << i;
    }
}

TEST(AddressParser, BlocksFromFieldsAndBack) {
    // The arguments are five name parts, four streets, city, state code, postal code, country and
    // note, then optionally the state as typed.
    auto block = ComposeAddrBlockFromAddrFields("Acme", "", "John", "", "Smith", "John Smith", "", "", "", "",
                                                0, "", "", "");
    EXPECT_EQ(block[0], "Acme");
    EXPECT_EQ(block[1], "John Smith");
    EXPECT_EQ(block[2], ""); // street 1 repeats the name line
    block = ComposeAddrBlockFromAddrFields("Acme", "", "", "", "", "100 Main St", "Suite 5", "", "",
                                           "Springfield", 15, "62704", "USA", "Back door");
    // Company, two streets, city line and country use up all five lines, so the note does not
    // appear.
    EXPECT_EQ(block,
              (std::array<QString, 5>{"Acme", "100 Main St", "Suite 5", "Springfield, IL 62704", "USA"}));
    // A state the table does not know keeps its typed text; a known one is written by its code.
    block = ComposeAddrBlockFromAddrFields("", "", "", "", "", "1 Castle Way", "", "", "", "Strelsau", 0,
                                           "4410", "", "", "Ruritania");
    EXPECT_EQ(block[1], "Strelsau, Ruritania 4410");
    block = ComposeAddrBlockFromAddrFields("", "", "", "", "", "1 Elm Rd", "", "", "", "Austin", 45, "78701",
                                           "", "", "Tex.");
    EXPECT_EQ(block[1], "Austin, TX 78701");

    // Fields -> block -> fields keeps every field.
    const std::vector<std::array<QString, 5>> rows{
        {"100 Main St", "Suite 5", "Springfield", "62704", "USA"},
        {"1 Elm Rd", "", "Austin", "78701", ""},
    };
    for (const auto& r : rows) {
        const auto b = ComposeAddrBlockFromAddrFields("Acme", "", "", "", "", r[0], r[1], "", "", r[2],
                                                      r[2] == "Austin" ? 45 : 15, r[3], r[4], "");
        AddressDetailType d;
        d.Clear();
        for (size_t i = 0; i < 5; ++i)
            d.setBlockLine(i, b[i]);
        // ASSERT ends the test here, because comparing fields after a failed parse would only add
        // noise.
        ASSERT_EQ(NameParser::ParseAddress(d), 0) << b[3].toStdString();
        // The block does not mark its first line as a company, so "Acme" comes back as the first
        // street and the real streets move down by one.
        EXPECT_EQ(QString::fromUtf8(d.street[0]), "Acme");
        EXPECT_EQ(QString::fromUtf8(d.street[1]), r[0]);
        EXPECT_EQ(QString::fromUtf8(d.street[2]), r[1]);
        EXPECT_EQ(QString::fromUtf8(d.city), r[2]);
        EXPECT_EQ(QString::fromUtf8(d.postalCode), r[3]);
        EXPECT_EQ(QString::fromUtf8(d.country), r[4]);
    }
}

TEST(AddressParser, NameEntriesTakeFieldsStreetsAndMail) {
    // Index 0 of the result fields is filled from addr and index 1 from shipTo. A first line that
    // repeats companyName is not kept as a street, so "Dock 4" becomes the first shipping street.
    Name n;
    n.companyName = "Acme";
    n.addr = {"Acme", "", "100 Main St", "Springfield, IL 62704", ""};
    n.shipTo = {"Acme", "Dock 4", "Austin, TX 78701", "", ""};
    n.contact2 = "j@acme.example";
    NameParser::ParseANameEntry(n);
    EXPECT_EQ(n.street1[0], "100 Main St");
    EXPECT_EQ(n.street2[0], "");
    EXPECT_EQ(n.city[0], "Springfield");
    EXPECT_EQ(n.region[0], "IL");
    EXPECT_EQ(n.postalCode[0], "62704");
    EXPECT_EQ(n.street1[1], "Dock 4");
    EXPECT_EQ(n.city[1], "Austin");
    EXPECT_EQ(n.email, "j@acme.example");
    // The address is moved, not copied: contact2 is emptied once its text has become the email.
    EXPECT_EQ(n.contact2, "");

    // Only a line whose first dot comes after an "@" that is not its first character is taken.
    const struct {
        const char* contact2;
        const char* custom;
        const char* email;
    } mails[] = {
        {"j.smith@acme.example", "", ""},
        {"j@localhost", "", ""},
        {"@acme.example", "", ""},
        {"Jo", "see jo@acme.example", "see jo@acme.example"},
    };
    for (const auto& m : mails) {
        Name other;
        other.contact2 = m.contact2;
        other.customField[3] = m.custom;
        NameParser::ParseANameEntry(other);
        EXPECT_EQ(other.email, m.email) << m.contact2;
        // contact2 is cleared only if it supplied the email. With "Jo" the email came from the
        // custom field, so "Jo" has to stay.
        EXPECT_EQ(other.contact2, other.email == m.contact2 ? "" : m.contact2) << m.contact2;
    }
}

TEST(AddressParser, OneLineHelpersAndCountryRows) {
    std::string city;
    std::string zip;
    int16_t code = 0;
    ParseAddressCityStateZip("Portland, OR 97201", city, code, zip);
    EXPECT_EQ(city, "Portland");
    EXPECT_EQ(code, 38);
    EXPECT_EQ(zip, "97201");

    // A state that is not in the table is kept as typed only when asked for.
    const char* lines[kAddrBlockLines] = {"Acme", "Munich, Bavaria 80331", nullptr, nullptr, nullptr};
    AddressDetailType plain;
    plain.Clear();
    AddressBlockParser(lines).Parse(plain, false);
    EXPECT_STREQ(plain.state, "");
    AddressDetailType kept;
    kept.Clear();
    AddressBlockParser(lines).ParsePreserveState(kept, false);
    EXPECT_STREQ(kept.state, "Bavaria");
    EXPECT_STREQ(kept.city, "Munich");
    EXPECT_STREQ(kept.postalCode, "80331");

    AddressBlockParser parser(lines);
    // Case and the trailing comma are ignored. Only a non-negative index is asked for, and the
    // name check after it shows that it is the right row, so the test does not depend on the row
    // order.
    EXPECT_GE(parser.SetCountryIndex("germany,"), 0);
    EXPECT_EQ(AddressCountryName(parser.countryIndex()), "Germany");
    EXPECT_EQ(parser.SetCountryIndex("Atlantis"), -1);
    parser.SetDefaultCountryIndex();
    EXPECT_EQ(AddressCountryName(parser.countryIndex()), "US");

    // With no state there is no comma either, just one space between city and postal code.
    EXPECT_EQ(MergeCityStateZip("Austin", "", "78701", ""), "Austin 78701");
    // The company and the person's name are taken off the front, together with the spaces after
    // them.
    EXPECT_EQ(ExtractNamesFromStreetAddress("Acme John Smith 1 Elm Rd", "Acme", "John Smith"), "1 Elm Rd");
}
