#pragma once

#include "core/base/ErrorHandler.h"
#include "dict/DataDict.h"
#include "dict/DataDictTypes.h"
#include "records/ByteOrder.h"
#include "records/RecordObjects.h"

#include <QDateTime>
#include <QString>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

// An internal error that would end the program, caught by the test.
struct DictProcessEnded {
    int status;
};

class DictTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = SetProcessEndHook([](ProcessEnd, int status) { throw DictProcessEnded{status}; });
    }
    void TearDown() override { SetProcessEndHook(previous); }
    ProcessEndHook previous;
};

// Visits every field of a record with its memory place (arrays element by element, references followed).
inline void ForEachField(const TFDataDict* t, int from, int to, char* base,
                         const std::function<void(const TFDataDict&, char*, int)>& visit, int& serial) {
    for (int i = from; i < to && t[i].type != kDDEnd; ++i) {
        const TFDataDict& e = t[i];
        if (e.type >= kDDArray && e.type <= kDDDynPtrArray) {
            int depth = 0, end = i + 1;
            for (; t[end].type != kDDEnd; ++end) {
                if (t[end].type >= kDDArray && t[end].type <= kDDDynPtrArray) {
                    ++depth;
                } else if (t[end].type == kDDArrayEnd && depth-- == 0) {
                    break;
                }
            }
            char* elements = base + e.offset;
            if (e.type == kDDPtrArray || e.type == kDDDynPtrArray) {
                std::memcpy(&elements, base + e.offset, sizeof elements);
            }
            const int count = (e.type == kDDArray || e.type == kDDPtrArray) ? e.param : 0;
            for (int k = 0; k < count && elements != nullptr; ++k) {
                ForEachField(t, i + 1, end, elements + k * t[end].param, visit, serial);
            }
            i = end;
            continue;
        }
        visit(e, base + e.offset, serial++);
    }
}

inline void ForEachField(const TFDataDict* t, void* record,
                         const std::function<void(const TFDataDict&, char*, int)>& v) {
    int serial = 0;
    ForEachField(t, 0, 1 << 30, static_cast<char*>(record), v, serial);
}

// Puts a distinct value that survives a stored round trip into every field.
inline void FillRecord(const TFDataDict* t, void* record) {
    ForEachField(t, record, [](const TFDataDict& e, char* p, int n) {
        const uint16_t w16 = static_cast<uint16_t>(0x1234 + 97 * n);
        switch (e.type) {
        case kDDText:
        case kDDDocNumber: {
            const int size = e.type == kDDDocNumber && e.param == 0 ? 12 : e.param;
            const QByteArray text = QByteArray("t") + QByteArray::number(n);
            const int len = std::min<int>(size - 1, int(text.size()));
            std::memcpy(p, text.constData(), size_t(std::max(0, len)));
            if (size > 0) {
                p[std::max(0, len)] = 0;
            }
            break;
        }
        case kDDShort:
        case kDDUShort:
        case kDDVatCode:
        case kDDDate:
        case kDDRecNum:
        case kDDColor:
        case kDDRecNum32To16:
            std::memcpy(p, &w16, 2);
            break;
        case kDDULong:
        case kDDModTime:
        case kDDRecNum32:
        case kDDWinDate: {
            const uint32_t v = 0x01020304u * uint32_t(n + 1);
            std::memcpy(p, &v, 4);
            break;
        }
        case kDDAttributes:
            break; // not converted
        case kDDAmount:
        case kDDTime: {
            const uint8_t b[6] = {uint8_t(n), 1, 2, 3, uint8_t(n * 3), 5};
            std::memcpy(p, b, 6);
            break;
        }
        case kDDEnum:
            if (DataDictInfo::EnumMemSize(e.param) == 2) {
                std::memcpy(p, &w16, 2);
            } else {
                const int32_t v = -(n % 100);
                std::memcpy(p, &v, 4);
            }
            break;
        case kDDLongOrShort:
            std::memcpy(p, &w16, 2);
            break;
        case kDDShortArray:
        case kDDBytes:
        case kDDChars: {
            const size_t size = e.type == kDDShortArray ? 2 * size_t(e.param) : size_t(e.param);
            for (size_t k = 0; k < size; ++k) {
                p[k] = static_cast<char>(n + 7 * k + 1);
            }
            break;
        }
        case kDDByteFlag:
        case kDDByte:
            *p = static_cast<char>(n + 1);
            break;
        case kDDBool:
            *p = static_cast<char>(n % 2);
            break;
        case kDDDateObject:
        case kDDDateObjectAlt:
            *reinterpret_cast<QDateTime*>(p) =
                DateType(1 + n % 28, 1 + n % 12, 100 + n % 27).ToNormalizedNSDate();
            break;
        case kDDAmountObject: {
            BalType b;
            b.SetDollarsAndCents(uint32_t(n), uint8_t(n % 100));
            *reinterpret_cast<TFBalTypeRef*>(p) = RecordAmounts::make(b);
            break;
        }
        case kDDString:
            if (e.param > 0) {
                *reinterpret_cast<QString*>(p) = QStringLiteral("s%1").arg(n).left(e.param - 1);
            }
            break;
        default:
            break;
        }
    });
}

// Field-by-field equality of two records of one layout (variable-length texts, which are not written, aside).
inline void ExpectSameFields(const TFDataDict* t, void* a, void* b, const char* layout) {
    std::vector<char*> placesA;
    ForEachField(t, a, [&](const TFDataDict&, char* p, int) { placesA.push_back(p); });
    size_t k = 0;
    ForEachField(t, b, [&](const TFDataDict& e, char* pb, int) {
        char* pa = placesA[k++];
        switch (e.type) {
        case kDDDateObject:
        case kDDDateObjectAlt:
            EXPECT_EQ(*reinterpret_cast<QDateTime*>(pa), *reinterpret_cast<QDateTime*>(pb))
                << layout << " " << e.name;
            return;
        case kDDAmountObject: {
            auto& x = *reinterpret_cast<TFBalTypeRef*>(pa);
            auto& y = *reinterpret_cast<TFBalTypeRef*>(pb);
            ASSERT_TRUE(x && y) << layout << " " << e.name;
            const BalType bx = x->bal(), by = y->bal();
            EXPECT_EQ(std::memcmp(&bx, &by, 6), 0) << layout << " " << e.name;
            return;
        }
        case kDDString:
            if (e.param > 0) {
                EXPECT_EQ(*reinterpret_cast<QString*>(pa), *reinterpret_cast<QString*>(pb))
                    << layout << " " << e.name;
            }
            return;
        case kDDText:
        case kDDDocNumber:
            EXPECT_STREQ(pa, pb) << layout << " " << e.name;
            return;
        default:
            break;
        }
        // Bit fields and fields without a memory place are not compared.
        const bool bit = e.type >= kDDBitFlag && e.type <= kDDBitShort;
        const size_t width = bit || e.type == kDDBitShortAlt || e.type == kDDAttributes
                                 ? 0
                                 : DataDictPlainMemWidth(e.type, e.param);
        if (width == 0) {
            return;
        }
        EXPECT_EQ(std::memcmp(pa, pb, width), 0) << layout << " " << e.name;
    });
}
