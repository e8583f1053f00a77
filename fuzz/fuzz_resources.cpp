// Feeds arbitrary bytes to the resource-fork reader as a legacy company file's resources arrive: opened
// from memory, from a bare resource file, or from an AppleDouble companion beside the file (picked by the
// first byte). Every resource of the map is then read through the company-file reader, every 'OTMG' one
// as a one-time message, and every resource as a string list the way 'QSTR' lists are walked.

#include "FuzzSupport.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/Exceptions.h"
#include "core/base/OneTimeMsg.h"

#include <QFile>
#include <QString>

#include <cstring>
#include <memory>

using namespace CarbonResourceMgr;

namespace {

void writeFile(const QString& path, std::span<const uint8_t> bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        __builtin_trap();
    f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
}

// Walks a resource with the cursor's readers, as the packed-resource readers step through theirs.
void walkCursor(Handle h, uint8_t step) {
    Resource r(h);
    for (int n = 0; n < 64 && !r.AtEnd(); ++n) {
        switch ((step + n) % 5) {
        case 0:
            (void)static_cast<int>(r);
            r += 4;
            break;
        case 1:
            (void)r.GetNSString();
            r.SkipString();
            break;
        case 2:
            (void)r.GetStr255();
            r.SkipStr255();
            break;
        case 3:
            (void)static_cast<short>(r);
            r += 2;
            r.EvenAddr();
            break;
        default:
            (void)static_cast<unsigned char>(r);
            r += 1;
            break;
        }
    }
}

// The entries of the list `group` of the type, by position and by number.
void readStringList(int16_t group, ResType type) {
    const uint16_t count = StringResourceItem::GetItemCount(group, type);
    for (uint16_t position = 0; position <= count + 1 && position < 300; ++position) {
        const StringResourceItem item = StringResourceItem::GetByIndex(group, position, type);
        if (item.text != nullptr) {
            (void)std::strlen(item.text);
            const StringResourceItem byNumber(group, item.number, type);
            (void)byNumber.position;
        }
    }
    // The cached text reader is left out: its cache would keep every input's strings.
    char buffer[16];
    GetIndStringC(buffer, sizeof buffer, group, 1, type == kQSTR ? fourCC("STR#") : type);
}

void readMap(int16_t refNum, uint8_t step) {
    const int16_t types = Count1Types();
    for (int16_t t = 1; t <= types && t <= 32; ++t) {
        const ResType type = GetIndType(t);
        const int16_t count = Count1Resources(type);
        for (int16_t k = 1; k <= count && k <= 64; ++k) {
            Handle h = GetIndResource(type, k);
            if (h == nullptr)
                continue;
            int16_t id = 0;
            ResType foundType = 0;
            QString name;
            GetResInfo(h, &id, &foundType, &name);
            fuzz::touch(h->bytes);
            walkCursor(h, step);
            if (type == kOTMG) {
                OtMsg message;
                BuildOTMsgFromResource(Resource(h), message);
            }
            if (type == kPRCT) {
                std::vector<uint8_t> copy(h->bytes.begin(), h->bytes.end());
                FlipPRCT(copy);
            }
            readStringList(id, type);
        }
    }
    (void)refNum;
}

// The company-file reader over the map of the file at path.
void readCompanyFile(const QString& path, uint8_t step) {
    MacSpecificCompanyData company(path);
    if (company.refNum() <= 0)
        return;
    readMap(company.refNum(), step);
    const int16_t types = Count1Types();
    for (int16_t t = 1; t <= types && t <= 32; ++t) {
        const ResType type = GetIndType(t);
        for (int16_t k = 1; k <= Count1Resources(type) && k <= 64; ++k) {
            int16_t id = 0;
            GetResInfo(GetIndResource(type, k), &id, nullptr, nullptr);
            if (!company.Exists(type, id))
                continue;
            try {
                const std::vector<uint8_t> bytes = company.Read(type, id);
                std::vector<uint8_t> buffer(company.GetSize(type, id));
                company.Read(type, id, buffer);
                std::vector<uint8_t> tooSmall(bytes.empty() ? 0 : bytes.size() - 1);
                company.Read(type, id, tooSmall);
            } catch (const TFException&) {
                // A refused read is the sound answer.
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::InitialiseOnce();
    CurResFile(); // the application's own map opens first, as at start-up
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const uint8_t mode = in.byte();
    const auto fork = in.rest();
    const int16_t appMap = CurResFile();

    switch (mode % 3) {
    case 0: {
        const int16_t ref = OpenResFileFromBytes(std::vector<uint8_t>(fork.begin(), fork.end()));
        if (ref > 0) {
            readMap(ref, mode >> 2);
            CloseResFile(ref);
        }
        break;
    }
    case 1: {
        const QString path = QString::fromUtf8(fuzz::ScratchFolder()) + QStringLiteral("/bare.tf");
        QFile::remove(QString::fromUtf8(fuzz::ScratchFolder()) + QStringLiteral("/._bare.tf"));
        writeFile(path, fork);
        readCompanyFile(path, mode >> 2);
        break;
    }
    default: {
        // The fork lies in the companion; the file itself holds only data.
        const QString folder = QString::fromUtf8(fuzz::ScratchFolder());
        writeFile(folder + QStringLiteral("/company.tf"), std::span<const uint8_t>());
        writeFile(folder + QStringLiteral("/._company.tf"), fork);
        readCompanyFile(folder + QStringLiteral("/company.tf"), mode >> 2);
        break;
    }
    }
    UseResFile(appMap);
    if (CurrentResFile() != appMap)
        __builtin_trap(); // a closed company file leaves the application's map current
    return 0;
}
