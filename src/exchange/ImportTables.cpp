/*
 * Translates the numbers the interchange file uses for account types, special accounts, item types
 * and transaction types into the program's kinds and back, from fixed tables without state. The
 * two directions are written separately and some are many-to-one, so a change in one usually needs
 * its match in the partner. Numbers a table does not know get a fallback value instead of an
 * error.
 */
#include "exchange/ImportTables.h"

#include "core/base/CarbonResourceMgr.h"

namespace exchange {

int16_t AccountKindOfImat(int imat) {
    // The index is the file's number, so the order of entries is the mapping: 9 gives kind 5.
    // Numbers 4 and 8 both give 19, which ImatOfAccountKind writes as 7.
    static constexpr int16_t kinds[] = {0, 0, 0, 1, 19, 2, 4, 3, 19, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    return imat >= 3 && imat <= 19 ? kinds[imat] : int16_t(0);
}

int ImatOfAccountKind(int kind) {
    switch (kind) {
    case 0:
    case 16:
    case 17:
    case 28:
        return 2;
    case 1:
        return 3;
    case 2:
        return 5;
    case 3:
    case 18:
    case 19:
        return 7;
    case 4:
        return 6;
    case 5:
        return 9;
    case 6:
        return 10;
    case 7:
    case 21:
    case 22:
        return 11;
    case 8:
        return 12;
    case 9:
    case 20:
    case 23:
        return 13;
    case 11:
        return 15;
    case 12:
    case 30:
        return 16;
    case 13:
        return 17;
    case 14:
        return 18;
    case 15:
        return 19;
    default:
        // Kinds within 0 to 30 that have no case, such as 10 or 24, share type 14; 0 is left for
        // numbers outside that range.
        return kind >= 0 && kind <= 30 ? 14 : 0;
    }
}

int SpecialAccountKindOfMarker(int marker) {
    switch (marker) {
    case 2:
        return 4;
    case 3:
        return 5;
    case 4:
        return 1;
    case 5:
        return 8;
    case 6:
        return 6;
    case 7:
        return 7;
    case 13:
        return 0;
    case 14:
        return 15;
    case 15:
        return 16;
    case 16:
        return 10;
    default:
        return -1;
    }
}

int MarkerOfSpecialAccount(int special) {
    switch (special) {
    case 1:
        return 4;
    case 4:
        return 2;
    case 5:
        return 3;
    case 6:
        return 6;
    case 7:
        return 7;
    case 8:
        return 5;
    case 10:
        return 16;
    case 15:
        return 14;
    case 16:
        return 15;
    default:
        // Kinds without a marker of their own give 1. That includes 0, so marker 13 does not come
        // back as 13.
        return 1;
    }
}

int ItemKindOfImit(int imit) {
    switch (imit) {
    case 1:
    case 2:
        return 0;
    case 3:
        return 3;
    case 4:
    case 8:
        return 5;
    case 5:
        return 8;
    case 6:
        return 11;
    case 7:
        return 9;
    case 9:
        return 6;
    case 10:
        return 7;
    case 12:
        return 1;
    case 13:
        return 10;
    default:
        return -1;
    }
}

int ImitOfItemKind(int kind) {
    // Indexed by item kind. Kinds 2 and 4 have no number in the file and give 0, as does any kind
    // outside the table.
    static constexpr int imit[] = {2, 12, 0, 3, 0, 4, 9, 10, 5, 7, 13, 6, 11};
    return kind >= 0 && kind <= 12 ? imit[kind] : 0;
}

int16_t ViewOfImtt(int imtt) {
    switch (imtt) {
    case 2:
        return 1;
    case 3:
        return 2;
    case 4:
        return 3;
    case 5:
        return 4;
    case 6:
        return 5;
    case 7:
        return 7;
    case 8:
        return 6;
    case 9:
        return 8;
    case 10:
        return 9;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
        return int16_t(imtt);
    case 18:
        return 17;
    case 19:
        return 18;
    case 20:
        return 19;
    case 21:
        return 10;
    case 22:
        return 25;
    case 23:
        return 26;
    default:
        // Number 1 and unlisted ones such as 17 end at view 0, which ImttOfView writes as 1.
        return 0;
    }
}

int ImttOfView(int view) {
    switch (view) {
    case 0:
        return 1;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
        return view + 1;
    case 6:
        return 8;
    case 7:
        return 7;
    case 8:
        return 9;
    case 9:
        return 10;
    case 10:
        return 21;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
        return view;
    case 17:
        return 18;
    case 18:
        return 19;
    case 19:
        return 20;
    case 25:
        return 22;
    case 26:
        return 23;
    default:
        return 1;
    }
}

QString AccountKindName(int kind) {
    // The range is tested before the cast, since a negative kind would wrap to a large index. An
    // empty string from the list also ends as "Unknown".
    const QString name = kind >= 0 && kind <= 38 ? GetIndNSString(1250, uint16_t(kind)) : QString();
    return name.isEmpty() ? QStringLiteral("Unknown") : name;
}

} // namespace exchange
