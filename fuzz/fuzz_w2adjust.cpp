// Feeds arbitrary bytes to the reader of the stored W-2 adjustment blocks, in the byte order the first
// byte picks; whatever it reads must be written back (always least significant byte first) and read again
// the same, adjustment by adjustment and line by line.

#include "FuzzSupport.h"

#include "payroll/w2/W2Adjust.h"

#include <QByteArray>

namespace {

bool same(const BalType& a, const BalType& b) {
    return a.FlagWord() == b.FlagWord() && a.Magnitude() == b.Magnitude();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::InitialiseOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const int32_t order = (in.byte() & 1) ? 1 : 2;
    const auto rest = in.rest();
    const QByteArray bytes(reinterpret_cast<const char*>(rest.data()), static_cast<qsizetype>(rest.size()));
    const W2AdjustBlock block = DecodeW2AdjustBlock(bytes, order);
    // Every adjustment read came from the bytes; the block's spare bytes after them may be missing.
    if (W2AdjustBlockSize(block) - kW2DiskSpareBytes - 4 > uint32_t(bytes.size()) && !block.adjusts.empty())
        __builtin_trap();
    const QByteArray written = EncodeW2AdjustBlock(block, 1);
    const W2AdjustBlock again = DecodeW2AdjustBlock(written, 1);
    // The state's two bytes keep whole characters only: a character of several bytes may not fit.
    QString state2 = block.state2;
    while (state2.toUtf8().size() > 2)
        state2.chop(1);
    if (again.adjusts.size() != block.adjusts.size() || again.state2 != state2 ||
        again.checkBoxes != block.checkBoxes)
        __builtin_trap();
    for (size_t k = 0; k < block.adjusts.size(); ++k) {
        const W2OneBalAdjust& a = block.adjusts[k];
        const W2OneBalAdjust& b = again.adjusts[k];
        if (a.anID != b.anID || a.isBox13Adjust != b.isBox13Adjust || a.lines.size() != b.lines.size() ||
            !same(a.newAmount, b.newAmount) || !same(a.databaseAmount, b.databaseAmount))
            __builtin_trap();
        for (size_t l = 0; l < a.lines.size(); ++l)
            if (!same(a.lines[l].amount, b.lines[l].amount))
                __builtin_trap();
    }
    return 0;
}
