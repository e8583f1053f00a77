// Feeds arbitrary bytes to the decoders of stored commands, the archives the saved desktop and the
// company toolbar keep: the general decoding by class, a menu command's own, and a class registered the
// way the list windows register theirs. A decoded command is encoded again, never run.

#include "FuzzSupport.h"

#include "app/document/MenuCommands.h"
#include "app/document/SavedDesktop.h"
#include "core/base/StoredArchive.h"
#include "dict/BatchCommand.h"

#include <QByteArray>
#include <QCborMap>
#include <QCborValue>

#include <memory>

namespace {

// Stands for a list window's command: decoded from its class alone.
class ClassOnlyCommand : public StoredCommand {
public:
    void execute() override {}
    QByteArray encodeWithCoder() const override {
        QCborMap archive;
        archive.insert(QStringLiteral("$class"), QStringLiteral("FuzzListWindow"));
        return archive.toCborValue().toCbor();
    }
};

void registerOnce() {
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterStoredCommandClass(QStringLiteral("FuzzListWindow"),
                               [](const QByteArray& archive) -> std::unique_ptr<StoredCommand> {
                                   if (StoredArchiveClass(archive) != QLatin1String("FuzzListWindow"))
                                       return nullptr;
                                   return std::make_unique<ClassOnlyCommand>();
                               });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InitialiseOnce();
    registerOnce();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (std::unique_ptr<StoredCommand> command = DecodeStoredCommand(bytes))
        (void)command->encodeWithCoder();
    if (std::unique_ptr<MenuItemStoredCommand> menu = MenuItemStoredCommand::initWithCoder(bytes))
        (void)menu->encodeWithCoder();
    if (const std::optional<QCborMap> map = DecodeStoredCborMap(bytes, "fuzz input"))
        (void)map->toCborValue().toCbor();
    return 0;
}
