/*
 * Answers the virtual matrix's network-module datagrams: search requests on one UDP port and
 * configuration records on another. Each port is bound at the device's loopback address and, when
 * possible, at the broadcast address. open binds the sockets, and onDatagram logs every datagram
 * through the device and dispatches it by port. answerSearch and answerConfig take pending module
 * faults, build the reply from the device's NetModule and hand it to sendLater. A configuration
 * that changes the module's address makes the device follow it on a later event-loop turn.
 */
#include "moduleendpoint.h"

#include "netmodule.h"
#include "virtualmatrix.h"

#include <QPointer>
#include <QTimer>
#include <QUdpSocket>

namespace {

// Longer datagrams are read only up to this size, and readDatagram discards the rest.
constexpr int MaxDatagram = 2048;

QString neighbourMacNote(int n)
{
    // Empty for a single record, so the note mentions only extra records.
    return n > 1 ? QStringLiteral(", %1 records").arg(n) : QString();
}

} // namespace

ModuleEndpoint::ModuleEndpoint(VirtualMatrix *device)
    : QObject(device)
    , m_device(device)
{
}

ModuleEndpoint::~ModuleEndpoint()
{
    close();
}

QUdpSocket *ModuleEndpoint::bindSocket(const QHostAddress &address, quint16 port, QString *error)
{
    auto *socket = new QUdpSocket(this);
    // These flags let the directed and broadcast sockets bind the same port number.
    if (!socket->bind(address, port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        *error = QStringLiteral("cannot bind UDP %1:%2: %3").arg(address.toString()).arg(port).arg(socket->errorString());
        // Deleted at once, since no signal has been connected yet.
        delete socket;
        return nullptr;
    }
    // The port is captured because a directed socket and a broadcast socket share each port
    // number, and onDatagram needs to know which exchange it serves.
    connect(socket, &QUdpSocket::readyRead, this, [this, socket, port] { onDatagram(socket, port); });
    return socket;
}

bool ModuleEndpoint::open(const QHostAddress &address, QString *error)
{
    // Any earlier sockets are released first, so calling open again moves the module to the new
    // address.
    close();
    if (!address.isLoopback() || address.protocol() != QAbstractSocket::IPv4Protocol) {
        *error = QStringLiteral("%1 is not a loopback address (127.x.x.x)").arg(address.toString());
        return false;
    }
    if (address == QHostAddress(QHostAddress::LocalHost)) {
        *error = QStringLiteral("no network module at 127.0.0.1: the tool's datagrams leave from that address "
                                "(give the virtual matrix another address, such as 127.0.0.5)");
        return false;
    }
    m_search = bindSocket(address, SearchPort, error);
    // The config socket is tried only if the search socket bound. If either bind fails, close
    // releases the other and error holds the failing bind's message.
    m_config = m_search ? bindSocket(address, ConfigPort, error) : nullptr;
    if (!m_search || !m_config) {
        close();
        return false;
    }
    // Broadcasts reach only sockets bound to the broadcast address (or to any
    // address); without them the module still answers directed datagrams.
    QString ignored;
    const QHostAddress broadcast(QHostAddress::Broadcast);
    // Failures here are ignored and either pointer may stay null; that port then gets no
    // broadcasts.
    m_searchBroadcast = bindSocket(broadcast, SearchPort, &ignored);
    m_configBroadcast = bindSocket(broadcast, ConfigPort, &ignored);
    m_address = address;
    return true;
}

void ModuleEndpoint::close()
{
    for (QUdpSocket **s : {&m_search, &m_config, &m_searchBroadcast, &m_configBroadcast}) {
        if (*s) {
            (*s)->disconnect(this);
            (*s)->close();
            (*s)->deleteLater();
            *s = nullptr;
        }
    }
    m_address = QHostAddress();
}

bool ModuleEndpoint::isOpen() const
{
    // Only the search socket is checked, since open keeps it only when the config socket also
    // bound.
    return m_search != nullptr;
}

QString ModuleEndpoint::name() const
{
    return isOpen() ? QStringLiteral("%1 udp %2/%3").arg(m_address.toString()).arg(SearchPort).arg(ConfigPort)
                    : QString();
}

void ModuleEndpoint::onDatagram(QUdpSocket *socket, quint16 port)
{
    while (socket->hasPendingDatagrams()) {
        // The buffer size is clamped to 0..MaxDatagram, so a 3000-byte datagram gets a 2048-byte
        // buffer.
        QByteArray bytes(int(qBound(qint64(0), socket->pendingDatagramSize(), qint64(MaxDatagram))), Qt::Uninitialized);
        QHostAddress sender;
        quint16 senderPort = 0;
        const qint64 n = socket->readDatagram(bytes.data(), bytes.size(), &sender, &senderPort);
        if (n < 0)
            return;
        // The buffer is cut to the count actually read, which drops the uninitialised tail.
        bytes.truncate(int(n));
        const bool broadcast = socket == m_searchBroadcast || socket == m_configBroadcast;
        const QString endpoint = QStringLiteral("udp %1:%2%3")
                                     .arg(m_address.toString())
                                     .arg(port)
                                     .arg(broadcast ? QStringLiteral(" broadcast") : QString());
        LoggedFrame entry;
        entry.endpoint = endpoint;
        entry.kind = StreamDecoder::Kind::Module;
        entry.bytes = bytes;
        const QString from = QStringLiteral(" from %1:%2").arg(sender.toString()).arg(senderPort);
        bool v4 = false;
        const quint32 address = sender.toIPv4Address(&v4);
        if (!v4 || (address >> 24) != 127) {
            // A virtual module never talks to the network.
            entry.note = QStringLiteral("not from this machine, ignored") + from;
            m_device->record(entry);
            continue;
        }
        // While the device reboots, datagrams are logged but get no answer.
        if (m_device->isRebooting()) {
            entry.note = QStringLiteral("ignored: rebooting") + from;
            m_device->record(entry);
            continue;
        }
        if (port == SearchPort) {
            // A search request is exactly one byte equal to NetModule::SearchRequest.
            if (bytes.size() == 1 && quint8(bytes[0]) == NetModule::SearchRequest) {
                entry.note = QStringLiteral("search request") + from;
                m_device->record(entry);
                answerSearch(sender, senderPort, endpoint);
            } else {
                entry.note = QStringLiteral("not a search request, ignored") + from;
                m_device->record(entry);
            }
            continue;
        }
        // Anything reaching here arrived on the config port; answerConfig decides whether it is
        // meant for this module.
        entry.note = QStringLiteral("configuration record") + from;
        m_device->record(entry);
        answerConfig(bytes, sender, senderPort, endpoint);
    }
}

void ModuleEndpoint::sendLater(quint16 fromPort, const QByteArray &bytes, const QHostAddress &to, quint16 port,
                               int delayMs, bool twice)
{
    auto send = [this, fromPort, bytes, to, port, twice] {
        // The module may have moved meanwhile: it answers from where it is now.
        QUdpSocket *socket = fromPort == SearchPort ? m_search : m_config;
        if (!socket)
            return;
        socket->writeDatagram(bytes, to, port);
        if (twice)
            socket->writeDatagram(bytes, to, port);
    };
    // A delay of zero or less sends at once. Otherwise the timer's context is this, so destroying
    // the endpoint cancels the send.
    if (delayMs <= 0)
        send();
    else
        QTimer::singleShot(delayMs, this, send);
}

void ModuleEndpoint::answerSearch(const QHostAddress &to, quint16 port, const QString &endpoint)
{
    // take uses up fault counts, so each answered search spends one of each matching fault.
    const ModuleFaultSet faults(m_device->moduleFaults().take(ModuleTarget::Search));
    if (faults.silence) {
        m_device->notify(QStringLiteral("%1: search not answered (%2)").arg(endpoint, faults.notes.join(QStringLiteral("; "))));
        return;
    }
    NetModule &module = m_device->module();
    QByteArray reply = module.searchRecord();
    // Neighbours behind the same module: the next MACs, the next addresses.
    for (int i = 1; i < faults.records; ++i) {
        NetModule neighbour = module;
        neighbour.mac[5] = quint8(neighbour.mac[5] + i);
        neighbour.ip[3] = quint8(neighbour.ip[3] + i);
        neighbour.tag = module.tag + QByteArray(" ") + QByteArray::number(i + 1);
        reply += neighbour.searchRecord();
    }
    if (!faults.notes.isEmpty())
        m_device->notify(QStringLiteral("%1: search answer with %2").arg(endpoint, faults.notes.join(QStringLiteral("; "))));
    m_device->notify(QStringLiteral("%1: search answered as %2 %3%4")
                         .arg(endpoint, module.macText(), NetModule::addressText(module.ip),
                              neighbourMacNote(faults.records)));
    sendLater(SearchPort, reply, to, port, faults.delayMs, faults.twice);
}

void ModuleEndpoint::answerConfig(const QByteArray &record, const QHostAddress &to, quint16 port,
                                  const QString &endpoint)
{
    NetModule &module = m_device->module();
    // Faults hit only the records meant for this module.
    NetModule probe = module;
    const NetModule::ConfigOutcome checked = probe.configure(record);
    if (!checked.forUs) {
        m_device->notify(QStringLiteral("%1: %2").arg(endpoint, checked.note));
        return;
    }
    const ModuleFaultSet faults(m_device->moduleFaults().take(ModuleTarget::Config));
    if (faults.silence) {
        m_device->notify(QStringLiteral("%1: configuration not answered (%2)")
                             .arg(endpoint, faults.notes.join(QStringLiteral("; "))));
        return;
    }
    // Conflict beats fail when both are pending. Zero means no forced result.
    const quint8 forced = faults.conflict ? NetModule::ResultConflict : faults.fail ? NetModule::ResultFailed : 0;
    const NetModule::ConfigOutcome outcome = module.configure(record, forced);
    QByteArray answer = outcome.answer;
    if (faults.checksum)
        answer[NetModule::ConfigRecordLength - 1] = char(quint8(answer[NetModule::ConfigRecordLength - 1]) + 1);
    QByteArray datagram;
    // records=N puts N-1 copies first, each with the byte before last set to 0xFF, and the real
    // answer last. With records=2, one datagram carries two records.
    for (int i = 1; i < faults.records; ++i) {
        QByteArray pending = answer;
        pending[NetModule::ConfigRecordLength - 2] = char(0xFF);
        datagram += pending;
    }
    datagram += answer;
    m_device->notify(QStringLiteral("%1: %2%3").arg(endpoint, outcome.note,
                                                    faults.notes.isEmpty() ? QString()
                                                                           : QStringLiteral(" (%1)").arg(faults.notes.join(QStringLiteral("; ")))));
    sendLater(ConfigPort, datagram, to, port, faults.delayMs, faults.twice);
    if (outcome.addressChanged)
        QTimer::singleShot(0, m_device, [device = QPointer<VirtualMatrix>(m_device)] {
            if (device)
                device->followModuleAddress();
        });
}
