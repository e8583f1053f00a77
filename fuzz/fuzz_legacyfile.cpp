// Feeds arbitrary bytes to the older record-file layer as a file: the header check, the open to read, a
// walk over every index of the file's list and over one key taken from the input, every record reached
// unpacked through a layout the input picks, and the user-record callback over the user records. The
// file must be unchanged afterwards. Input: layout pick (1 byte), key (4 bytes), creation time (4 bytes),
// then the file.

#include "FuzzSupport.h"

#include "convert/legacy/LegacyFileAccess.h"
#include "convert/legacy/LegacyRecords.h"
#include "convert/legacy/LegacyUserRecords.h"
#include "dict/DataDictCatalogue.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <vector>

namespace {

using namespace convert;

const std::vector<const DataDictLayout*>& packedLayouts() {
    static const std::vector<const DataDictLayout*> layouts = [] {
        std::vector<const DataDictLayout*> v;
        for (const DataDictLayout& l : DataDictCatalogue()) {
            if (QString::fromLatin1(l.accessor).contains(QLatin1String("DataListInfo")))
                v.push_back(&l);
        }
        return v;
    }();
    return layouts;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        __builtin_trap();
    return f.readAll();
}

// Walks one iterator to its end; the walk is strictly forward, so it ends.
template <class Walk>
void walk(Walk& w, DBBuf& buffer) {
    for (IOReturnType r = w.First(buffer); IORetRecOK(r); r = w.Next(buffer))
        (void)w.GetRecNum();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InitialiseOnce();
    fuzz::Input in(data, size);
    const uint8_t pick = in.byte();
    const int32_t key = int32_t(in.u16() | (uint32_t(in.u16()) << 16));
    const uint32_t created = uint32_t(in.u16() | (uint32_t(in.u16()) << 16));
    const auto rest = in.rest();
    const QByteArray bytes(reinterpret_cast<const char*>(rest.data()), qsizetype(rest.size()));
    const QString path =
        QDir(QString::fromLocal8Bit(fuzz::ScratchFolder())).filePath(QStringLiteral("file.tfw"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            __builtin_trap();
        f.write(bytes);
    }

    const int version = versionIfCindex(path, true);
    CFILE file;
    std::vector<uint8_t> buffer(kLegacyMaxRecord);
    LegacyIndexList list = GetIndexList(version);
    if (TFdbopen(file, QFile::encodeName(path).constData(), buffer.data(), int(buffer.size()), 'R', 2,
                 list != nullptr ? list : IndexListVer43) == kCiFound) {
        const DataDictLayout& layout = *packedLayouts()[pick % packedLayouts().size()];
        LegacyDataList packed(std::make_unique<DataListInfo>(layout.wrapper()));
        CompressedRecordBuffer records(packed, nullptr, file);
        for (const uint8_t* p = file.indexList; *p != 0xFF; p += 6) {
            DBIndex index(file, p[0]);
            walk(index, records);
            DBKey byKey(file, p[0], key);
            walk(byKey, records);
        }
        DBKey text(file, 49, "");
        walk(text, records);
        SetCreateTime(created, CIndexFileByteOrder(file));
        APrefUserCallback users;
        DBKey userRecords(file, 1, 30);
        userRecords.InstallCallbacks(&users);
        NoFlipRecordBuffer raw(buffer.data(), 98); // a user record: version, check, name, password, rights
        walk(userRecords, raw);
        cidclose(file);
    }
    if (readAll(path) != bytes)
        __builtin_trap();
    return 0;
}
