#include "edidfixtures.h"

namespace EdidFixtures {

namespace {
void sealBlock(QByteArray &edid, int block)
{
    unsigned sum = 0;
    for (int i = block * 128; i < block * 128 + 127; ++i)
        sum += quint8(edid[i]);
    edid[block * 128 + 127] = char((0x100 - (sum & 0xFF)) & 0xFF);
}
} // namespace

QByteArray edid(const QString &monitorName)
{
    QByteArray e(256, '\0');
    const char header[8] = {0x00, char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), 0x00};
    e.replace(0, 8, QByteArray(header, 8));
    e[8] = 0x4C; // manufacturer "SAM"-like letters, product code, serial
    e[9] = 0x2D;
    e[10] = 0x34;
    e[11] = 0x12;
    e[18] = 1; // EDID 1.3
    e[19] = 3;
    e[126] = 1; // one extension block
    // Monitor name descriptor at 0x5A.
    const int at = 0x5A;
    e[at + 3] = char(0xFC);
    QByteArray name = monitorName.left(13).toLatin1() + '\n';
    name = name.leftJustified(13, ' ', true);
    e.replace(at + 5, 13, name);
    e[128] = 0x02; // CEA extension
    e[129] = 0x03;
    sealBlock(e, 0);
    sealBlock(e, 1);
    return e;
}

QByteArray withByte(const QByteArray &edid, int i, int value)
{
    QByteArray e = edid;
    e[i] = char(value & 0xFF);
    return e;
}

QByteArray withHeaderByte(const QByteArray &edid, int value)
{
    QByteArray e = withByte(edid, 1, value);
    e[255] = char(quint8(e[255]) + quint8(edid[1]) - quint8(value));
    return e;
}

} // namespace EdidFixtures
