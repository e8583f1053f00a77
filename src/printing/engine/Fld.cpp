/*
 * Places fields on the page and holds the tables that lay them out. A table is an array of Fld
 * closed by a TAG_END entry, and searching, patching and copying walk along it until they meet
 * that entry. The tables are const, so a layout that has to change is first copied with
 * CopyFldTable and the patch methods run on the copy. A field is found by its tag, and HowToRect
 * then turns it into a rectangle using the current frame of gPrintMgr at that moment. PrintSample
 * draws a field's sample string by the same route.
 */
#include "printing/engine/Fld.h"

#include "printing/engine/LowPrinter.h"
#include "printing/engine/PrintFonts.h"
#include "printing/engine/PrintFrame.h"
#include "printing/engine/PrintMgr.h"
#include "printing/engine/Printer.h"

#include <algorithm>
#include <cstring>
#include <string>

// Both the frame's corner (left, top) and its offset (x, y) are added to the field's position;
// width and height pass unchanged. The result holds only while the frame stays the same, so ask
// again after the frame moves. Without a print manager a default-constructed PR_FRAME is used.
uint16_t Fld::HowToRect(D_RECT* rect) const {
    PR_FRAME f;
    if (gPrintMgr)
        f = gPrintMgr->currFrame;
    *rect = {f.left + x + f.x, f.top + y + f.y, w, h};
    return uint16_t(just);
}

// With no room the buffer is left untouched and the answer is 0.
int32_t Fld::GetSampleData(char* buffer, int32_t size) const {
    if (size <= 0)
        return 0;
    if (sampleString != kNoSample) {
        LoadString(int16_t(sampleString), buffer, size);
        return 1;
    }
    static constexpr char kWord[] = "Sample";
    // Keeps one byte for the terminator. A size of 4 gives "Sam" and the answer 4; a size of 7 or
    // more gives "Sample" and 7.
    const int32_t n = std::clamp<int32_t>(size - 1, 0, int32_t(sizeof kWord - 1));
    std::memcpy(buffer, kWord, size_t(n));
    buffer[n] = '\0';
    return n + 1;
}

// Searches from this entry onward, so call it on the first entry to cover the whole table. The tag
// is compared before the end test, which means that asking for TAG_END finds the end entry. The
// array must have one, or the walk leaves it.
Fld* Fld::Find(FLD_TAG which) {
    for (Fld* f = this;; ++f) {
        if (f->tag == which)
            return f;
        if (f->tag == TAG_END)
            return nullptr;
    }
}

// Every entry from this one up to the end gets the same height, including those that were made two
// rows tall. The end entry keeps its own.
void Fld::PatchFldHeights(int32_t height) {
    for (Fld* f = this; f->tag != TAG_END; ++f)
        f->h = height;
}

// Stacks the four entries after the one found, each directly under its predecessor, and trims them
// to the area from top to bottom. The found entry itself is neither moved nor trimmed. With tag 4
// of USFlds and an area at 72000 of height 20000, the next four land at 78000, 84000, 90000 and
// 92000 with heights 6000, 6000, 2000 and 0.
void Fld::PatchAddrStuff(FLD_TAG which, const D_RECT& area) {
    Fld* first = Find(which);
    if (!first)
        return;
    // The sums are made in 64 bits so that a position plus a height cannot overflow.
    const int64_t top = area.y;
    const int64_t bottom = int64_t(area.y) + area.h;
    // Goes by place in the table, not by tag: the lines of an address must stand next to each
    // other in the right order. A table that ends sooner stops the loop.
    for (int i = 1; i <= 4; ++i) {
        Fld& prev = first[i - 1];
        Fld& f = first[i];
        if (f.tag == TAG_END)
            return;
        int64_t y = int64_t(prev.y) + prev.h;
        int64_t h = f.h;
        // The part above the area is cut off the height before the field is moved down, so its
        // lower edge stays where it was unless nothing is left of it.
        if (y < top) {
            h = std::max<int64_t>(0, h - (top - y));
            y = top;
        }
        if (y + h > bottom)
            h = std::max<int64_t>(0, bottom - y);
        // Written back before the next turn, which reads this entry as its predecessor; a trimmed
        // height therefore pulls the following lines up.
        f.y = int32_t(y);
        f.h = int32_t(h);
    }
}

// A field without a sample succeeds without drawing, even when there is no printer. Otherwise a
// missing printer or font manager is a failure.
bool Fld::PrintSample() const {
    if (sampleString == kNoSample)
        return true;
    Printer* p = gPrintMgr ? gPrintMgr->thePrinter.get() : nullptr;
    if (!p || !gPrintMgr->fontManager)
        return false;
    D_RECT r;
    const uint16_t j = HowToRect(&r);
    // One byte longer than the size given to LoadString and zeroed, so the text is terminated in
    // any case.
    char buffer[101] = {};
    LoadString(int16_t(sampleString), buffer, 100);
    FontManager& fonts = *gPrintMgr->fontManager;
    const uint16_t font = fonts.GetCache(kUserFontData);
    const PrColor color = fonts.GetColor(font);
    std::string text = buffer;
    if (j == kJustProtected)
        text = "**" + text.substr(0, 200);
    // Decimal-tab fields need a format to be drawn, and a sample has none of its own, so one with
    // two decimals is made up here.
    if (j == kJustDecimalTab) {
        Fmt amount;
        amount.kind = 1;
        amount.decimals = 2;
        return PR_PrintDecimalTabStr(text, r, amount, font, color, false);
    }
    return p->DrawRect(kCellClip, r, text.data(), int32_t(text.size()), j, font, kBorderNone);
}

// The end entry is copied too, so Find and the patch methods work on the copy's first element. A
// null table gives an empty vector, which has no entry to call them on.
std::vector<Fld> CopyFldTable(const Fld* table) {
    std::vector<Fld> copy;
    if (!table)
        return copy;
    for (const Fld* f = table;; ++f) {
        copy.push_back(*f);
        if (f->tag == TAG_END)
            break;
    }
    return copy;
}

// ---- Tables ------------------------------------------------------------------------------------------

const Fld USFlds[] = {
    {2, 251500, 30000, 40500, 6000, 0, 1090},       {1, 42000, 48000, 180000, 6000, 0, 1091},
    {3, 250000, 48000, 45000, 6000, 5, 1092},       {4, 36000, 72000, 117000, 6000, 0, 1094},
    {5, 36000, 78000, 117000, 6000, 0, 1095},       {6, 36000, 84000, 117000, 6000, 0, 1096},
    {7, 36000, 90000, 117000, 6000, 0, kNoSample},  {8, 36000, 96000, 117000, 6000, 0, kNoSample},
    {9, 31500, 102000, 117000, 6000, 0, 1097},      {10, 184500, 78000, 108000, 6000, 0, kNoSample},
    {11, 18000, 60000, 247500, 6000, 0, 1093},      {19, 216000, 138000, 40500, 6000, 0, 1090},
    {20, 30000, 138000, 182000, 6000, 0, 1091},     {21, 18000, 240000, 50000, 6000, 0, kNoSample},
    {22, 72000, 240000, 108000, 6000, 0, 1097},     {23, 239000, 240000, 45000, 6000, 2, 1092},
    {32, 216000, 264000, 40500, 6000, 0, 1090},     {33, 30000, 264000, 182000, 6000, 0, 1091},
    {34, 18000, 366000, 50000, 6000, 0, kNoSample}, {35, 72000, 366000, 108000, 6000, 0, 1097},
    {36, 239000, 366000, 45000, 6000, 2, 1092},     {0, 0, 0, 0, 6000, 0, kNoSample},
};

// The entries for tags 1 to 11 equal those of USFlds. Tags 32 to 37 repeat 19 to 24 with 13 added
// to the tag and 126000 to y, so a change to one set belongs in the other as well. The columns are
// narrower than in USFlds to leave room for tags 24 and 37 at 236000.
const Fld USPayFlds[] = {
    {2, 251500, 30000, 40500, 6000, 0, 1090},        {1, 42000, 48000, 180000, 6000, 0, 1091},
    {3, 250000, 48000, 45000, 6000, 5, 1092},        {4, 36000, 72000, 117000, 6000, 0, 1094},
    {5, 36000, 78000, 117000, 6000, 0, 1095},        {6, 36000, 84000, 117000, 6000, 0, 1096},
    {7, 36000, 90000, 117000, 6000, 0, kNoSample},   {8, 36000, 96000, 117000, 6000, 0, kNoSample},
    {9, 31500, 102000, 117000, 6000, 0, 1097},       {10, 184500, 78000, 108000, 6000, 0, kNoSample},
    {11, 18000, 60000, 247500, 6000, 0, 1093},       {19, 188000, 138000, 45000, 6000, 2, 1090},
    {20, 22000, 138000, 80000, 6000, 0, 1091},       {21, 18000, 240000, 67500, 6000, 0, kNoSample},
    {22, 88500, 240000, 98000, 6000, 0, 1097},       {23, 188000, 240000, 45000, 6000, 4, 1092},
    {24, 236000, 138000, 45000, 6000, 2, kNoSample}, {32, 188000, 264000, 45000, 6000, 2, 1090},
    {33, 22000, 264000, 80000, 6000, 0, 1091},       {34, 18000, 366000, 67500, 6000, 0, kNoSample},
    {35, 88500, 366000, 98000, 6000, 0, 1097},       {36, 188000, 366000, 45000, 6000, 4, 1092},
    {37, 236000, 264000, 45000, 6000, 2, kNoSample}, {0, 0, 0, 0, 6000, 0, kNoSample},
};

// The second three entries are the first three with 13 added to the tag and 126000 to y, the same
// step as between the two lower parts of USFlds.
const Fld US_split_flds[] = {
    {25, 22000, 0, 92000, 6000, 0, kNoSample},
    {26, 117000, 0, 118000, 6000, 0, kNoSample},
    {31, 239000, 0, 45000, 6000, 2, kNoSample},
    {38, 22000, 126000, 92000, 6000, 0, kNoSample},
    {39, 117000, 126000, 118000, 6000, 0, kNoSample},
    {44, 239000, 126000, 45000, 6000, 2, kNoSample},
    {0, 0, 0, 0, 6000, 0, kNoSample},
};

// The columns stand 3000 apart: 22000 + 80000 ends at 102000 and the next starts at 105000. Tags
// 27 and 31 share their x and width with tags 23 and 24 of USPayFlds, so move them together.
const Fld US_pay_split_flds[] = {
    {25, 22000, 0, 80000, 6000, 0, kNoSample},
    {26, 105000, 0, 80000, 6000, 0, kNoSample},
    {27, 188000, 0, 45000, 6000, 4, kNoSample},
    {31, 236000, 0, 45000, 6000, 4, kNoSample},
    {38, 22000, 126000, 80000, 6000, 0, kNoSample},
    {39, 105000, 126000, 80000, 6000, 0, kNoSample},
    {40, 188000, 126000, 45000, 6000, 4, kNoSample},
    {44, 236000, 126000, 45000, 6000, 4, kNoSample},
    {0, 0, 0, 0, 6000, 0, kNoSample}, // an end entry all the same, so that a copy knows its length
};

// Tags 13 to 18 form a strip on the left that ends at 77000, clear of the others, which start at
// 102000. Tags 16, 17 and 18 touch: 66000 + 12000 is 78000, and 12000 more is 90000, so a taller
// entry there needs the ones below moved.
const Fld WalLocalFlds[] = {
    {2, 263000, 24000, 40500, 6000, 0, 1090},       {1, 113000, 30000, 130000, 6000, 0, 1091},
    {3, 256000, 30000, 39000, 6000, 5, 1092},       {4, 102500, 48000, 89000, 6000, 0, 1094},
    {5, 102500, 54000, 89000, 6000, 0, 1095},       {6, 102500, 60000, 89000, 6000, 0, 1096},
    {7, 102500, 66000, 89000, 6000, 0, kNoSample},  {8, 102500, 72000, 89000, 6000, 0, kNoSample},
    {9, 112500, 72000, 108000, 6000, 0, 1097},      {10, 206000, 52000, 91000, 6000, 0, kNoSample},
    {11, 102000, 36000, 174000, 6000, 0, 1093},     {13, 16000, 24000, 40500, 6000, 0, 1090},
    {14, 16000, 36000, 54000, 12000, 0, 1091},      {15, 26000, 54000, 51000, 6000, 0, 1092},
    {16, 16000, 66000, 54000, 12000, 0, kNoSample}, {17, 16000, 78000, 54000, 12000, 0, kNoSample},
    {18, 16000, 90000, 54000, 6000, 0, kNoSample},  {0, 0, 0, 0, 6000, 0, kNoSample},
};

// The row at 143500 has no gaps: 9200 + 43200 is 52400, where tag 61 starts, and so on up to tag
// 67. Widening one column means shifting those to its right. Tags 49 to 53 and 55 to 59 are two
// blocks of five lines at the same heights.
const Fld ProdLocalFlds[] = {
    {45, 225200, 45500, 36000, 6000, 1, 1090},        {79, 261200, 45500, 33900, 12000, 1, 1103},
    {46, 250400, 357000, 43200, 6000, 4, 1217},       {49, 40400, 79000, 108000, 6000, 0, 1094},
    {50, 40400, 85000, 108000, 6000, 0, 1095},        {51, 40400, 91000, 108000, 6000, 0, 1096},
    {52, 40400, 97000, 108000, 6000, 0, kNoSample},   {53, 40400, 103000, 108000, 6000, 0, kNoSample},
    {55, 191600, 79000, 108000, 6000, 0, 1094},       {56, 191600, 85000, 108000, 6000, 0, 1095},
    {57, 191600, 91000, 108000, 6000, 0, 1096},       {58, 191600, 97000, 108000, 6000, 0, kNoSample},
    {59, 191600, 103000, 108000, 6000, 0, kNoSample}, {60, 9200, 143500, 43200, 6000, 1, 1105},
    {61, 52400, 143500, 46800, 6000, 1, 1106},        {62, 99200, 143500, 18000, 6000, 1, 1107},
    {63, 117200, 143500, 36000, 6000, 1, kNoSample},  {64, 153200, 143500, 32400, 6000, 1, 1108},
    {65, 185600, 143500, 46800, 6000, 1, 1109},       {67, 232400, 143500, 62800, 6000, 1, 1110},
    {66, 12800, 350500, 187200, 18000, 0, 1097},      {0, 0, 0, 0, 6000, 0, kNoSample},
};

// The item and the price each stand a twentieth of an inch inside their column's rules (the line area
// starts at 12800): the item's name wraps there rather than touching the rule.
const Fld ProdLineItemFlds[] = {
    {74, 0, 0, 28800, 6000, 2, 1221},      {76, 34200, 0, 36000, 6000, 0, 1099},
    {73, 75000, 0, 114000, 6000, 0, 1218}, {75, 194400, 0, 41400, 6000, 4, 1220},
    {77, 241200, 0, 39600, 6000, 4, 1219}, {0, 0, 0, 0, 6000, 0, kNoSample},
};

// Tags 49 to 53 stand exactly where ProdLocalFlds has them, but there is no second block and no
// row at 143500, so Find answers null for tags 55 to 65.
const Fld ProfLocalFlds[] = {
    {45, 225200, 45500, 36000, 6000, 1, 1090},      {79, 261200, 45500, 32400, 12000, 1, 1103},
    {46, 246800, 358000, 43200, 6000, 4, 1209},     {49, 40400, 79000, 108000, 6000, 0, 1094},
    {50, 40400, 85000, 108000, 6000, 0, 1095},      {51, 40400, 91000, 108000, 6000, 0, 1096},
    {52, 40400, 97000, 108000, 6000, 0, kNoSample}, {53, 40400, 103000, 108000, 6000, 0, kNoSample},
    {66, 16400, 351500, 180000, 12000, 0, 1097},    {0, 0, 0, 0, 6000, 0, kNoSample},
};

// Tag 73 runs from 0 to 223200 and tag 77 from 237600 to 273600, which stays inside the 284800
// width of ProfLineArea.
const Fld ProfLineItemFlds[] = {
    {73, 0, 0, 223200, 6000, 0, 1210},
    {77, 237600, 0, 36000, 6000, 4, 1211},
    {0, 0, 0, 0, 6000, 0, kNoSample},
};

// Of the row at 143500 only tags 60, 61 and 67 are present. Code shared with ProdLocalFlds has to
// expect null from Find for 62 to 65.
const Fld SvcLocalFlds[] = {
    {45, 227200, 45500, 36000, 6000, 1, 1090},
    {79, 263200, 45500, 32400, 12000, 1, 1103},
    {46, 250400, 358000, 43200, 6000, 4, 1212},
    {49, 40400, 79000, 108000, 6000, 0, 1094},
    {50, 40400, 85000, 108000, 6000, 0, 1095},
    {51, 40400, 91000, 108000, 6000, 0, 1096},
    {52, 40400, 97000, 108000, 6000, 0, kNoSample},
    {53, 40400, 103000, 108000, 6000, 0, kNoSample},
    {60, 146000, 143500, 43200, 6000, 1, 1105},
    {61, 189200, 143500, 46800, 6000, 1, 1106},
    {67, 235500, 143500, 60100, 6000, 1, 1110},
    {66, 9200, 353000, 180000, 12000, 0, 1097},
    {0, 0, 0, 0, 6000, 0, kNoSample},
};

// The entries run from left to right, not by tag number, which Find does not mind. Tag 76 of
// ProdLineItemFlds has no counterpart here.
const Fld SvcLineItemFlds[] = {
    {74, 0, 0, 28800, 6000, 2, 1216},      {73, 39600, 0, 151200, 6000, 0, 1213},
    {75, 194400, 0, 43200, 6000, 4, 1215}, {77, 241200, 0, 36000, 6000, 4, 1214},
    {0, 0, 0, 0, 6000, 0, kNoSample},
};

// Equal to the entries for tags 1 to 11 of USFlds except that tag 9 stands at 101000 instead of
// 102000.
const Fld StdUSFlds[] = {
    {2, 251500, 30000, 40500, 6000, 0, 1090},      {1, 42000, 48000, 180000, 6000, 0, 1091},
    {3, 250000, 48000, 45000, 6000, 5, 1092},      {4, 36000, 72000, 117000, 6000, 0, 1094},
    {5, 36000, 78000, 117000, 6000, 0, 1095},      {6, 36000, 84000, 117000, 6000, 0, 1096},
    {7, 36000, 90000, 117000, 6000, 0, kNoSample}, {8, 36000, 96000, 117000, 6000, 0, kNoSample},
    {9, 31500, 101000, 117000, 6000, 0, 1097},     {10, 184500, 78000, 108000, 6000, 0, kNoSample},
    {11, 18000, 60000, 247500, 6000, 0, 1093},     {0, 0, 0, 0, 6000, 0, kNoSample},
};

// Tag 10 and the left strip, tags 13 to 18, are the same as in WalLocalFlds and need the same
// changes. The rest is shifted, and tag 3 has a sample string of its own.
const Fld WalLocalFldsChk21[] = {
    {2, 263000, 22500, 40500, 6000, 0, 1090},       {1, 112000, 34500, 130000, 6000, 0, 1091},
    {3, 256000, 34500, 39000, 6000, 5, 1227},       {4, 104000, 53000, 89000, 6000, 0, 1094},
    {5, 104000, 59000, 89000, 6000, 0, 1095},       {6, 104000, 65000, 89000, 6000, 0, 1096},
    {7, 104000, 71000, 89000, 6000, 0, kNoSample},  {8, 104000, 77000, 89000, 6000, 0, kNoSample},
    {9, 112500, 74000, 108000, 6000, 0, 1097},      {10, 206000, 52000, 91000, 6000, 0, kNoSample},
    {11, 98000, 43500, 174000, 6000, 0, 1093},      {13, 16000, 24000, 40500, 6000, 0, 1090},
    {14, 16000, 36000, 54000, 12000, 0, 1091},      {15, 26000, 54000, 51000, 6000, 0, 1092},
    {16, 16000, 66000, 54000, 12000, 0, kNoSample}, {17, 16000, 78000, 54000, 12000, 0, kNoSample},
    {18, 16000, 90000, 54000, 6000, 0, kNoSample},  {0, 0, 0, 0, 6000, 0, kNoSample},
};

const Fld USCompanyAddrFlds[] = {
    {87, 36000, 15000, 102000, 6000, 0, kNoSample}, {88, 36000, 21000, 102000, 6000, 0, kNoSample},
    {89, 36000, 27000, 102000, 6000, 0, kNoSample}, {90, 36000, 33000, 102000, 6000, 0, kNoSample},
    {91, 36000, 39000, 102000, 6000, 0, kNoSample}, {0, 0, 0, 0, 6000, 0, kNoSample},
};

const Fld theCompanyAddrFlds[] = {
    {87, 54000, 18000, 120000, 6000, 0, kNoSample}, {88, 54000, 24000, 120000, 6000, 0, kNoSample},
    {89, 54000, 30000, 120000, 6000, 0, kNoSample}, {90, 54000, 36000, 120000, 6000, 0, kNoSample},
    {91, 54000, 42000, 120000, 6000, 0, kNoSample}, {0, 0, 0, 0, 6000, 0, kNoSample},
};

const Fld theCustomerAddrFlds[] = {
    {87, 135000, 6000, 60000, 6000, 0, kNoSample},  {88, 135000, 12000, 60000, 6000, 0, kNoSample},
    {89, 135000, 18000, 60000, 6000, 0, kNoSample}, {90, 135000, 24000, 60000, 6000, 0, kNoSample},
    {91, 135000, 30000, 60000, 6000, 0, kNoSample}, {0, 0, 0, 0, 6000, 0, kNoSample},
};

// Spans exactly the gap in the US tables: the row at 138000 ends at 144000, and 144000 + 96000 is
// 240000, where tags 21 to 23 start. This and the areas below are single entries with no end entry
// after them, so they must not be walked or copied as tables.
const Fld splitFldArea{TAG_SPLIT_AREA, 0, 144000, 268000, 96000, 0, kNoSample};
// The three line areas end at 348000, 347500 and 348500, above tag 66 of their forms at 350500,
// 351500 and 353000. A taller area would run into that field.
const Fld ProdLineArea{TAG_LINE_AREA, 12800, 168000, 288000, 180000, 0, kNoSample};
const Fld ProfLineArea{TAG_LINE_AREA, 16400, 167500, 284800, 180000, 0, kNoSample};
const Fld SvcLineArea{TAG_LINE_AREA, 8000, 168500, 225000, 180000, 0, kNoSample};
// Position and width are 0, so a copy has to be given its place before it can hold any text.
const Fld PointerFldTemplate{TAG_POINTER, 0, 0, 0, 6000, 0, kNoSample};
const Fld reportAreas{TAG_REPORT_AREA, 0, 0, 0, 6000, 0, kNoSample};
// Closed by a 0, unlike the two lists below, which have to be walked by their length of five.
const FLD_TAG addr_tags[6] = {4, 5, 6, 7, 8, 0};
const FLD_TAG col_tags[5] = {25, 26, 27, 28, 29};
// Each tag is the one at the same index of col_tags plus 13, so one index serves both. The split
// tables hold only some of these tags, and Find answers null for the others.
const FLD_TAG lcol_tags[5] = {38, 39, 40, 41, 42};
