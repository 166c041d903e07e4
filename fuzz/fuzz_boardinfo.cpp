// Board-information blocks and special codes: any block parses without
// reading past its end; replacing an entry gives an intact block with a right
// checksum (or is refused as damaged); special-code text and bytes round-trip.
#include "boardinfoblock.h"
#include "fuzzsupport.h"
#include "specialcode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::quietMessages();
    Fuzz::Input in(data, size);
    const quint8 wanted = in.byte();
    const quint8 codeLength = in.byte();
    const QByteArray code = in.bytes(codeLength);
    const QByteArray block = in.rest();

    const BoardInfoParse parsed = ParseBoardInfoBlock(block, wanted);
    FUZZ_PROMISE(parsed.intact || !parsed.fault.isEmpty(), QStringLiteral("damaged block without a fault"));
    if (block.isEmpty())
        FUZZ_PROMISE(parsed.boardCount == -1, QStringLiteral("an empty block has boards"));

    // The special-code entry replaced by the code from the input.
    if (canEncodeSpecialCode(code)) {
        const QByteArray replaced = ReplaceBlockEntry(block, BoardInfoBlock::SpecialCodeEntryType,
                                                      specialCodeEntryBytes(code));
        if (!replaced.isEmpty()) {
            FUZZ_PROMISE(blockChecksumOk(replaced), QStringLiteral("replaced block fails its checksum"));
            const BoardInfoParse after = ParseBoardInfoBlock(replaced, wanted);
            FUZZ_PROMISE(after.intact, after.fault);
            FUZZ_PROMISE(after.hasSpecialCode && after.specialCode == code, QStringLiteral("code not replaced"));
            FUZZ_PROMISE(after.boardCount == parsed.boardCount || parsed.boardCount == -1,
                         QStringLiteral("boards %1 became %2").arg(parsed.boardCount).arg(after.boardCount));
        } else {
            FUZZ_PROMISE(!parsed.intact || block.size() < BoardInfoBlock::HeaderSize,
                         QStringLiteral("an intact block refused"));
        }
    }

    // Text to bytes and back: exact for whole codes, refused otherwise.
    const QString text = SpecialCodeToText(code);
    QByteArray bytes("untouched");
    const int n = SpecialCodeFromText(text, &bytes);
    if (code.size() % 2 == 0) {
        FUZZ_PROMISE(n == code.size() && bytes == code, text);
    } else {
        FUZZ_PROMISE(n == -1 && bytes.isEmpty(), text);
    }
    const QString typed = QString::fromLatin1(code);
    QByteArray fromTyped;
    const int m = SpecialCodeFromText(typed, &fromTyped);
    if (m >= 0)
        FUZZ_PROMISE(SpecialCodeToText(fromTyped).compare(typed, Qt::CaseInsensitive) == 0, typed);
    else
        FUZZ_PROMISE(fromTyped.isEmpty(), typed);
    return 0;
}
