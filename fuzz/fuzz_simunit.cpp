// The virtual matrix's unit file: any bytes are either refused with a message
// that names where (a file position or a field path) or give a unit with one
// main board, every board once, a block that fits its 16-bit length, and as
// many boards as the file's instances add up to.
#include "fuzzsupport.h"
#include "simunit.h"

#include <QSet>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::quietMessages();
    const QByteArray json(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const std::optional<SimUnit::Unit> unit = SimUnit::parse(json, &error);
    if (!unit) {
        FUZZ_PROMISE(error.contains(QLatin1String(": ")), QStringLiteral("refused without a place: ") + error);
        return 0;
    }
    FUZZ_PROMISE(error.isEmpty(), error);

    int described = 0;
    for (const SimBoardInfo::UnitEntry &e : unit->entries)
        described += int(e.instances.size());
    const QList<SimBoard> boards = unit->boards();
    FUZZ_PROMISE(boards.size() == described, QStringLiteral("%1 boards for %2 described").arg(boards.size()).arg(described));
    QSet<quint16> addresses;
    int mains = 0;
    for (const SimBoard &b : boards) {
        FUZZ_PROMISE(!addresses.contains(b.address()), QStringLiteral("board %1 twice").arg(b.address()));
        addresses.insert(b.address());
        mains += b.pcbType == 0 ? 1 : 0;
        FUZZ_PROMISE(b.pcbType <= SimBoardInfo::MaxBoardType && b.answeredType <= SimBoardInfo::MaxBoardType,
                     QStringLiteral("type out of range"));
        FUZZ_PROMISE(b.infoBlock.size() <= 0xFFFF, QStringLiteral("block of %1 bytes").arg(b.infoBlock.size()));
    }
    FUZZ_PROMISE(mains == 1, QStringLiteral("%1 main boards").arg(mains));
    return 0;
}
