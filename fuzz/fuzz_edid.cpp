// EDID files: the table shows a file only when it passes every check, then
// gives back exactly its first 256 bytes; a refused file leaves the table as
// it was.
#include "edidtable.h"
#include "fuzzsupport.h"

namespace {

QByteArray knownEdid()
{
    QByteArray e(EdidGrid::EdidLength, '\0');
    const char header[] = {0, char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), 0};
    e.replace(0, 8, QByteArray(header, 8));
    for (int i = 8; i < 255; ++i)
        e[i] = char(i * 13);
    quint8 sum = 0;
    for (int i = 0; i < 255; ++i)
        sum += quint8(e[i]);
    e[255] = char(quint8(-sum));
    return e;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::quietMessages();
    const QByteArray file(reinterpret_cast<const char *>(data), qsizetype(size));
    static const QByteArray known = knownEdid();
    EdidGrid grid;
    FUZZ_PROMISE(grid.ShowEdid(known), QStringLiteral("the known EDID is refused"));

    const EdidGrid::Check check = EdidGrid::check(file);
    const bool shown = grid.ShowEdid(file);
    FUZZ_PROMISE(shown == (check == EdidGrid::Check::Ok), EdidGrid::checkText(check));
    if (!shown)
        FUZZ_PROMISE(!EdidGrid::checkText(check).isEmpty(), QStringLiteral("a refusal without a reason"));
    QByteArray back;
    FUZZ_PROMISE(grid.GridToEdid(back), QStringLiteral("a full table does not convert"));
    FUZZ_PROMISE(back == (shown ? file.left(EdidGrid::EdidLength) : known),
                 shown ? QStringLiteral("shown bytes differ") : QStringLiteral("a refused file changed the table"));
    return 0;
}
