/*
 * Pings one IPv4 host over ICMP. Unless a kind is forced, it tries an unprivileged datagram ICMP
 * socket first and a raw one after it. run resolves the target and then sends up to pingAttempts
 * echoes. Each echo waits in a nested event loop that ends when its guard fires, a cancel comes,
 * or sendEcho or onReadable finishes the attempt with a reply or an unreachable outcome. The reply
 * time-out only records and reports TimeOut, while the loop waits on for the guard. Each outcome
 * goes out through the diagnostic signal as "target -> text".
 */
#include "kvping.h"

#include "moduleprotocol.h"
#include "timing.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QHostInfo>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <linux/errqueue.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <sys/socket.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcPing, "matrix.link.ping", QtWarningMsg)

namespace {

constexpr int IcmpHeader = 8;
constexpr int MaxPacket = 1024;

// One's-complement sum of big-endian 16-bit words, with an odd last byte padded by a zero low byte
// and carries folded back in. Example: 0x0800 + 0xFFFF = 0x107FF folds to 0x0800, giving 0xF7FF.
quint16 internetChecksum(const quint8 *data, int length)
{
    quint32 sum = 0;
    for (int i = 0; i + 1 < length; i += 2)
        sum += quint32(data[i] << 8 | data[i + 1]);
    if (length & 1)
        sum += quint32(data[length - 1] << 8);
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return quint16(~sum);
}

QString outcomeText(TKvPing::Outcome outcome)
{
    switch (outcome) {
    case TKvPing::Outcome::Unreachable:
        return QStringLiteral("unreachable");
    case TKvPing::Outcome::HostInvalid:
        return QStringLiteral("host invalid");
    case TKvPing::Outcome::TimeOut:
        return QStringLiteral("time out");
    case TKvPing::Outcome::Reply:
    // Reply and None have no text here; a reply is reported with its timing by onReadable.
    case TKvPing::Outcome::None:
        break;
    }
    return {};
}

} // namespace

TKvPing::TKvPing(QObject *parent)
    : QObject(parent)
    , m_guard(new QTimer(this))
    , m_replyTimeout(new QTimer(this))
{
    m_guard->setSingleShot(true);
    m_replyTimeout->setSingleShot(true);
    // A coarse timer may fire up to 5 % early; an attempt that ends before its
    // guard would give up on a slow host sooner than it should.
    m_guard->setTimerType(Qt::PreciseTimer);
    m_replyTimeout->setTimerType(Qt::PreciseTimer);
    connect(m_guard, &QTimer::timeout, this, [this] {
        if (m_loop)
            m_loop->quit();
    });
    // The echo's own time-out is an outcome, but the attempt runs on until
    // its guard ends it.
    connect(m_replyTimeout, &QTimer::timeout, this, [this] {
        // Only an attempt still without an outcome turns into TimeOut, so a reply or unreachable
        // outcome already recorded is kept.
        if (m_outcome == Outcome::None) {
            m_outcome = Outcome::TimeOut;
            report(outcomeText(m_outcome));
        }
    });
}

TKvPing::~TKvPing()
{
    // cancel quits any attempt loop still running before the notifier and descriptor are released.
    cancel();
    closeSocket();
}

void TKvPing::setSocketKind(SocketKind kind)
{
    // Changing the kind closes the open socket so the next run opens one of the new kind; setting
    // the same kind keeps it open.
    if (kind != m_kind)
        closeSocket();
    m_kind = kind;
}

void TKvPing::closeSocket()
{
    // The notifier goes before the descriptor is closed, so it never watches a closed descriptor.
    delete m_notifier;
    m_notifier = nullptr;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    // Automatic in m_kindInUse stands for no socket open.
    m_kindInUse = SocketKind::Automatic;
}

bool TKvPing::openSocket()
{
    if (m_fd >= 0)
        return true;
    // Automatic and Datagram try the datagram socket; Automatic falls back to raw when that fails,
    // and Raw tries only raw.
    if (m_kind != SocketKind::Raw) {
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
        if (m_fd >= 0) {
            m_kindInUse = SocketKind::Datagram;
            // ICMP errors (unreachable) reach a datagram socket only this way.
            const int on = 1;
            ::setsockopt(m_fd, IPPROTO_IP, IP_RECVERR, &on, sizeof on);
        }
    }
    if (m_fd < 0 && m_kind != SocketKind::Datagram) {
        m_fd = ::socket(AF_INET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
        if (m_fd >= 0)
            m_kindInUse = SocketKind::Raw;
    }
    if (m_fd < 0) {
        qCWarning(lcPing) << "no ICMP socket:" << strerror(errno);
        return false;
    }
    const int ttl = 255;
    ::setsockopt(m_fd, IPPROTO_IP, IP_TTL, &ttl, sizeof ttl);
    m_notifier = new QSocketNotifier(qintptr(m_fd), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TKvPing::onReadable);
    // The identifier tells our echoes from those of other programs on a raw
    // socket; the datagram socket sets its own.
    m_id = quint16(QRandomGenerator::global()->bounded(1, 0xFFFF));
    return true;
}

void TKvPing::cancel()
{
    // run reads the flag between attempts, and quitting the loop ends the current attempt now.
    m_cancelled = true;
    if (m_loop)
        m_loop->quit();
}

void TKvPing::report(const QString &text)
{
    const QString line = m_target + QStringLiteral(" -> ") + text;
    qCDebug(lcPing).noquote() << line;
    emit diagnostic(line);
}

void TKvPing::finishAttempt(Outcome outcome)
{
    m_outcome = outcome;
    m_guard->stop();
    m_replyTimeout->stop();
    if (m_loop)
        m_loop->quit();
}

bool TKvPing::run()
{
    m_outcome = Outcome::None;
    m_error.clear();
    m_cancelled = false;

    std::array<quint8, 4> dotted{};
    if (ModuleProtocol::parseDotted(m_target, &dotted)) {
        m_address = quint32(dotted[0] << 24 | dotted[1] << 16 | dotted[2] << 8 | dotted[3]);
    } else {
        const QHostInfo info = QHostInfo::fromName(m_target);
        m_address = 0;
        for (const QHostAddress &a : info.addresses())
            if (a.protocol() == QAbstractSocket::IPv4Protocol) {
                m_address = a.toIPv4Address();
                break;
            }
        // Address 0 means no IPv4 address was found, whether the lookup failed or returned only
        // other families.
        if (m_address == 0) {
            m_outcome = Outcome::HostInvalid;
            report(outcomeText(m_outcome));
            m_error = QStringLiteral("Host lookup failed");
            return false;
        }
    }
    if (!openSocket()) {
        m_error = QStringLiteral("Error initializing ICMP Handle");
        return false;
    }

    const TimingProfile &t = TimingProfile::current();
    for (int attempt = 0; attempt < t.pingAttempts && !m_cancelled; ++attempt) {
        // Pending events run first, so a cancel issued during the previous attempt is seen before
        // another echo goes out.
        QCoreApplication::processEvents();
        if (m_cancelled)
            break;
        // The outcome is reset per attempt, so a TimeOut or Unreachable leads to another attempt
        // and only the last attempt's outcome is returned.
        m_outcome = Outcome::None;
        m_guard->start(t.pingGuardMs);
        m_replyTimeout->start(t.pingTimeoutMs);
        sendEcho();
        QEventLoop loop;
        m_loop = &loop;
        // sendEcho may already have finished the attempt as unreachable and stopped the guard;
        // then the loop is not entered.
        if (m_guard->isActive() && !m_cancelled)
            loop.exec();
        m_loop = nullptr;
        m_guard->stop();
        m_replyTimeout->stop();
        if (m_outcome == Outcome::Reply)
            break;
    }
    // A cancel before any reply returns false with m_error left empty.
    return m_outcome == Outcome::Reply;
}

void TKvPing::sendEcho()
{
    // An 8-byte header and DataSize copies of DataByte; the checksum is computed while bytes 2-3
    // are still zero, then stored big-endian.
    quint8 packet[IcmpHeader + DataSize] = {};
    // The sequence rises with every echo, so late replies to earlier attempts fail the sequence
    // check in onReadable.
    ++m_sequence;
    packet[0] = ICMP_ECHO;
    packet[4] = quint8(m_id >> 8);
    packet[5] = quint8(m_id);
    packet[6] = quint8(m_sequence >> 8);
    packet[7] = quint8(m_sequence);
    std::memset(packet + IcmpHeader, DataByte, DataSize);
    const quint16 sum = internetChecksum(packet, sizeof packet);
    packet[2] = quint8(sum >> 8);
    packet[3] = quint8(sum);

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(m_address);
    // The clock starts before sendto, so the reported time includes the send itself.
    m_sentAt.start();
    if (::sendto(m_fd, packet, sizeof packet, 0, reinterpret_cast<sockaddr *>(&to), sizeof to) < 0) {
        const int error = errno;
        // Only these errors end the attempt at once as unreachable.
        if (error == ENETUNREACH || error == EHOSTUNREACH || error == EHOSTDOWN) {
            report(outcomeText(Outcome::Unreachable));
            finishAttempt(Outcome::Unreachable);
        } else {
            // Refused for another reason (no permission to reach the address,
            // a full buffer): the attempt runs out as without an answer.
            qCWarning(lcPing) << "echo to" << m_target << "not sent:" << strerror(error);
        }
    }
}

bool TKvPing::readErrorQueue()
{
    quint8 data[MaxPacket];
    char control[512];
    sockaddr_in from{};
    iovec iov{data, sizeof data};
    msghdr msg{};
    msg.msg_name = &from;
    msg.msg_namelen = sizeof from;
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    // MSG_DONTWAIT makes this return false once the queue is empty, which ends onReadable's
    // draining loop.
    if (::recvmsg(m_fd, &msg, MSG_ERRQUEUE | MSG_DONTWAIT) < 0)
        return false;
    for (cmsghdr *c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
        if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_RECVERR)
            continue;
        sock_extended_err err;
        std::memcpy(&err, CMSG_DATA(c), sizeof err);
        // The error queue only holds errors of our own echoes; a "port"
        // unreachable of a datagram socket means nobody is there either.
        if (err.ee_origin == SO_EE_ORIGIN_ICMP && err.ee_type == ICMP_DEST_UNREACH
            && ntohl(from.sin_addr.s_addr) == m_address && m_outcome != Outcome::Reply) {
            report(outcomeText(Outcome::Unreachable));
            finishAttempt(Outcome::Unreachable);
        }
    }
    return true;
}

void TKvPing::onReadable()
{
    // On a datagram socket every queued error is read before the normal receive loop.
    if (m_kindInUse == SocketKind::Datagram)
        while (readErrorQueue()) {
        }

    quint8 buffer[MaxPacket];
    // Reads until the socket has nothing more, so one notification handles every queued packet,
    // skipping those meant for others.
    for (;;) {
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t n =
            ::recvfrom(m_fd, buffer, sizeof buffer, MSG_DONTWAIT, reinterpret_cast<sockaddr *>(&from), &fromLength);
        if (n < 0)
            return;
        const quint8 *icmp = buffer;
        qsizetype length = n;
        if (m_kindInUse == SocketKind::Raw) {
            // A raw socket sees every ICMP message of the machine, IP header first.
            if (length < qsizetype(sizeof(iphdr)))
                continue;
            // The low nibble counts 32-bit words: 5 gives the minimal 20-byte header, 6 a 24-byte
            // one with options.
            const int headerLength = (buffer[0] & 0x0F) * 4;
            if (headerLength < 20 || length < headerLength + IcmpHeader)
                continue;
            icmp += headerLength;
            length -= headerLength;
        }
        if (length < IcmpHeader)
            continue;
        const quint32 source = ntohl(from.sin_addr.s_addr);
        // Read before the type is known, but used only for echo replies.
        const quint16 sequence = quint16(icmp[6] << 8 | icmp[7]);
        if (icmp[0] == ICMP_DEST_UNREACH && m_kindInUse == SocketKind::Raw) {
            // The unreachable message quotes our echo: IP header, then its ICMP header.
            const quint8 *quoted = icmp + IcmpHeader;
            const qsizetype quotedLength = length - IcmpHeader;
            if (quotedLength < 20)
                continue;
            const int quotedHeader = (quoted[0] & 0x0F) * 4;
            if (quotedHeader < 20 || quotedLength < quotedHeader + IcmpHeader)
                continue;
            const quint8 *echo = quoted + quotedHeader;
            // Bytes 16-19 of the quoted IP header are its destination, the address our echo was
            // sent to.
            const quint32 quotedTarget = quint32(quoted[16] << 24 | quoted[17] << 16 | quoted[18] << 8 | quoted[19]);
            // Type, identifier, sequence and destination must all match the current echo, so
            // unreachables for other programs or earlier attempts are ignored.
            if (echo[0] == ICMP_ECHO && quint16(echo[4] << 8 | echo[5]) == m_id
                && quint16(echo[6] << 8 | echo[7]) == m_sequence && quotedTarget == m_address
                && m_outcome != Outcome::Reply) {
                report(outcomeText(Outcome::Unreachable));
                finishAttempt(Outcome::Unreachable);
            }
            continue;
        }
        if (icmp[0] != ICMP_ECHOREPLY || source != m_address || sequence != m_sequence)
            continue;
        // Only a raw socket compares the identifier; on a datagram socket it is not m_id.
        if (m_kindInUse == SocketKind::Raw && quint16(icmp[4] << 8 | icmp[5]) != m_id)
            continue;
        const qsizetype size = length - IcmpHeader;
        // The payload must be exactly as large as the one sent.
        if (size != DataSize)
            continue;
        if (m_outcome != Outcome::None || !m_guard->isActive())
            continue; // late: the echo already timed out
        const QString host = QHostAddress(source).toString();
        report(QStringLiteral("Reply from %1: size=%2 time=%3ms").arg(host).arg(size).arg(m_sentAt.elapsed()));
        report(QStringLiteral("ping ok"));
        finishAttempt(Outcome::Reply);
    }
}
