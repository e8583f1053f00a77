// Feeds arbitrary bytes to the payroll tax engine as a tax table file: the binding (header, names, index,
// law cache), then lookups and runs of each law in the four modes with givens taken from the input, the
// law information, and the three text boxes over text from the input. The first 32 bytes are the givens
// and the box text, the rest is the table.

#include "FuzzSupport.h"

#include "payroll/tax/TaxBase.h"

#include <QByteArray>

#include <algorithm>

#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::InitialiseOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const auto controls = in.take(32);
    fuzz::Input c(controls.data(), controls.size());
    const auto table = in.rest();

    TaxBase tax(static_cast<int32_t>(1260000 + c.u16() % 20000));
    tax.cc_setbytes(
        QByteArray(reinterpret_cast<const char*>(table.data()), static_cast<qsizetype>(table.size())));

    const int32_t status = static_cast<int16_t>(c.u16());
    const int32_t wages = static_cast<int32_t>(c.u16()) * (c.byte() + 1) - 1000;
    const int32_t periods = c.u16() % 400;
    const int32_t allowances = c.byte() % 16 - 1;
    const int32_t mode = c.byte() % 10;
    // The box text: up to 12 bytes, fewer when the input is shorter.
    const auto textBytes = c.take(12);
    const std::string text(reinterpret_cast<const char*>(textBytes.data()), textBytes.size());
    const std::string box = text.substr(0, text.find('\0'));

    // A crafted count may be 65535; a bounded number of laws keeps each input fast.
    const int32_t last = std::min(tax.lawCount() + 1, 80);
    for (int32_t law = 0; law <= last; ++law) {
        tax.cc_setgiven(1, law);
        tax.cc_setgiven(2, status);
        tax.cc_setgiven(4, wages);
        tax.cc_setgiven(9, wages);
        tax.cc_setgiven(10, wages / 3);
        tax.cc_setgiven(18, periods);
        tax.cc_setgiven(20, allowances);
        tax.cc_setgiven(32, mode);
        tax.cc_setgiven_miscbox(box.c_str());
        tax.cc_setgiven_lwhratebox(box.c_str());
        tax.cc_setgiven_lwhamtbox(box.c_str());
        tax.cc_calcwhtax();
        tax.cc_calcfica();
        tax.cc_calcsdi();
        int32_t out = 0;
        tax.cc_GetTaxLimit(law, &out);
        tax.cc_GetTaxRate(law, &out, 1270101);
        TaxBase::TaxInfo info;
        if (tax.cc_GetTaxInfoOfLaw(law, &info)) {
            fuzz::touch({reinterpret_cast<const uint8_t*>(info.name), sizeof info.name});
        }
    }
    for (int32_t type = 0; type < 5; ++type) {
        const int32_t count = tax.cc_GetTaxCount(type, status & 63);
        TaxBase::TaxInfo info;
        tax.cc_GetTaxInfo(type, status & 63, count - 1, &info);
    }
    return 0;
}
