// The link's datagram handler: datagrams from anyone on the LAN, of any size,
// from any sender and port, as a search and a configuration take them. The
// module list never grows past its cap, never lists a MAC twice, and every
// module's entry reads back field for field; a configuration answer is taken
// only from the module the request named.
//
// Input: a configuration MAC switch, then datagrams of
// [16-bit header: bits 0-11 length, bits 12-13 port, bit 14 our own address][bytes].
#include "fuzzsupport.h"
#include "kvcomcontrol.h"
#include "lanmodule.h"

#include <QHostAddress>
#include <QSet>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::needApp();
    Fuzz::Input in(data, size);
    LinkFlags flags;
    TKvCOMControl link(&flags, nullptr);
    link.setUdpBindAddress(QHostAddress(QStringLiteral("127.0.12.1")));
    link.setListening(true);
    const QString own = link.LocalAddress();
    const quint16 ports[4] = {ModuleProtocol::SearchPort, ModuleProtocol::ConfigPort, 0, 30602};
    const auto recordBefore = link.moduleRecord();

    while (!in.atEnd()) {
        const quint16 header = in.word();
        const QByteArray bytes = in.bytes(header & 0x0FFF);
        const quint16 port = ports[(header >> 12) & 3];
        link.handleDatagram(bytes, header & 0x4000 ? own : QStringLiteral("127.0.12.2"), port);

        const int count = link.ModuleCount();
        FUZZ_PROMISE(count >= 0 && count <= TKvCOMControl::MaxModules, QString::number(count));
        // The handler takes configuration answers only for the MAC it sent.
        FUZZ_PROMISE(std::equal(recordBefore.begin(), recordBefore.begin() + 6, link.moduleRecord().begin()),
                     QStringLiteral("configuration answer from another module taken"));
    }

    QSet<QString> macs;
    for (int i = 1; i <= link.ModuleCount(); ++i) {
        const QString mac = link.ModuleField(i, 0);
        FUZZ_PROMISE(!macs.contains(mac), mac);
        macs.insert(mac);
        LanModule::DeviceEntry e = LanModule::moduleEntry(link, i);
        e.reach = LanModule::CrossSubnet;
        // Whatever the tag held, the entry's fields read back as they were.
        const LanModule::DeviceEntry back = LanModule::DeviceEntry::fromText(e.text());
        FUZZ_PROMISE(back.fields() == e.fields(), e.text());
        FUZZ_PROMISE(!e.text().contains(QLatin1Char('\n')) && !e.text().contains(QLatin1Char('\r')), e.text());
    }
    for (int f = 0; f < 8; ++f)
        FUZZ_PROMISE(link.ModuleField(0, f) == link.ModuleField(link.ModuleCount() + 1, f), QString::number(f));
    return 0;
}
