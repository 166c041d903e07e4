/*
 * Holds the simulated matrix's state and connects it to its transports. The TCP, serial and UDP
 * module endpoints are created on first use and share the model, fault plans and frame log kept
 * here. The endpoints call record() for each received frame and notify() for notices, and both
 * leave as signals. A reboot sets a flag for the outage, and a single-shot timer clears it. Module
 * frames get their answers from the NetModule, altered by the planned module faults, and an answer
 * that moved the module's address is followed by moving the endpoints.
 */
#include "virtualmatrix.h"

#include "moduleendpoint.h"
#include "serialline.h"
#include "tcpendpoint.h"

// The timer is a child so that it follows moveToThread().
VirtualMatrix::VirtualMatrix(QObject *parent) : QObject(parent), m_rebootTimer(this)
{
    // Registered so that LoggedFrame can travel through queued connections when the signals cross
    // threads.
    qRegisterMetaType<LoggedFrame>();
    m_clock.start();
    m_rebootTimer.setSingleShot(true);
    connect(&m_rebootTimer, &QTimer::timeout, this, &VirtualMatrix::onRebootDone);
}

VirtualMatrix::~VirtualMatrix()
{
    // The endpoints first: their sessions still refer to the device.
    delete m_serial;
    delete m_tcp;
    delete m_moduleEndpoint;
}

bool VirtualMatrix::listenTcp(const QHostAddress &address, quint16 port)
{
    if (!m_tcp)
        m_tcp = new TcpEndpoint(this);
    // Cleared on each attempt, so errorString() tells of this call only.
    m_error.clear();
    return m_tcp->listen(address, port, &m_error);
}

void VirtualMatrix::closeTcp()
{
    if (m_tcp)
        m_tcp->close();
}

QString VirtualMatrix::tcpEndpoint() const
{
    return m_tcp ? m_tcp->name() : QString();
}

QString VirtualMatrix::openSerialLine(const QString &name)
{
    if (!m_serial)
        m_serial = new SerialLine(this);
    // The stored rate is handed over before opening, so a line created here starts at the rate set
    // earlier.
    m_serial->setBaud(m_baud);
    m_error.clear();
    if (!m_serial->open(name, &m_error))
        return {};
    return m_serial->linkPath();
}

void VirtualMatrix::closeSerialLine()
{
    if (m_serial)
        m_serial->close();
}

QString VirtualMatrix::serialLinkPath() const
{
    return m_serial ? m_serial->linkPath() : QString();
}

QString VirtualMatrix::serialDevicePath() const
{
    return m_serial ? m_serial->devicePath() : QString();
}

void VirtualMatrix::setBaud(int baud)
{
    m_baud = baud;
    if (m_serial)
        m_serial->setBaud(baud);
}

void VirtualMatrix::reboot(int ms)
{
    if (ms < 0)
        ms = m_model.rebootOutageMs;
    m_rebooting = true;
    notify(QStringLiteral("rebooting, silent for %1 ms").arg(ms));
    emit rebootStarted(ms);
    // Starting the running timer again restarts it, so a second reboot lengthens the outage from
    // its own call.
    m_rebootTimer.start(ms);
}

void VirtualMatrix::onRebootDone()
{
    m_rebooting = false;
    // Slave boards held in their boot code start their application again.
    for (SimBoard &b : m_model.boards)
        if (b.pcbType != 0)
            b.bcRunning = b.runningAfterRestart();
    notify(QStringLiteral("reboot done"));
    emit rebootFinished();
}

void VirtualMatrix::hangUp()
{
    if (m_tcp)
        m_tcp->hangUp();
    if (m_serial)
        m_serial->hangUp();
}

void VirtualMatrix::record(LoggedFrame frame)
{
    frame.ms = m_clock.elapsed();
    frame.time = QTime::currentTime();
    m_log.append(frame);
    emit frameLogged(frame);
}

void VirtualMatrix::notify(const QString &text)
{
    emit notice(text);
}

bool VirtualMatrix::openModule(const QHostAddress &address)
{
    if (!m_moduleEndpoint)
        m_moduleEndpoint = new ModuleEndpoint(this);
    m_error.clear();
    if (!m_moduleEndpoint->open(address, &m_error))
        return false;
    const quint32 v4 = address.toIPv4Address();
    const NetModule::Address bytes{quint8(v4 >> 24), quint8(v4 >> 16), quint8(v4 >> 8), quint8(v4)};
    m_module.ip = bytes;
    m_module.lease = bytes;
    m_module.gateway = {127, 0, 0, 1};
    m_module.mask = {255, 0, 0, 0};
    if (!moduleMacSet)
        m_module.identifyBy(bytes);
    return true;
}

void VirtualMatrix::closeModule()
{
    if (m_moduleEndpoint)
        m_moduleEndpoint->close();
}

QString VirtualMatrix::moduleEndpoint() const
{
    return m_moduleEndpoint ? m_moduleEndpoint->name() : QString();
}

QList<VirtualMatrix::ModuleSend> VirtualMatrix::moduleFrameReplies(const QByteArray &frame, QString *note)
{
    const ModuleFaultSet faults(m_moduleFaults.take(ModuleTarget::Frame));
    const QString faultNotes = faults.notes.join(QStringLiteral("; "));
    if (faults.silence) {
        *note = faultNotes;
        return {};
    }
    bool moved = false;
    QByteArray answer = m_module.frameAnswer(frame, note, &moved);
    if (!faultNotes.isEmpty())
        *note += QStringLiteral("; ") + faultNotes;
    if (answer.isEmpty())
        return {};
    // A refused answer gets its byte 30 set and byte 31 summed again over the first 31 bytes, so
    // the refusal itself carries a sound sum; the checksum fault below comes after and spoils even
    // that.
    if (faults.refuse) {
        answer[30] = char(0xFF);
        answer[31] = char(NetModule::plainSum(answer.constData(), 31));
    }
    if (faults.checksum)
        answer[31] = char(quint8(answer[31]) + 1);
    // Deferred to the event loop, so the endpoints move only after the handling of this frame has
    // returned.
    if (moved)
        QTimer::singleShot(0, this, &VirtualMatrix::followModuleAddress);
    QList<ModuleSend> out{{answer, faults.delayMs}};
    if (faults.twice)
        out.append({answer, faults.delayMs});
    return out;
}

void VirtualMatrix::followModuleAddress()
{
    const NetModule::Address &a = m_module.ip;
    const QHostAddress target(quint32(a[0] << 24 | a[1] << 16 | a[2] << 8 | a[3]));
    if (a[0] != 127 || target == QHostAddress(QHostAddress::LocalHost))
        return; // the module left the loopback network: nothing to follow there
    // TCP first: its listen fails where another matrix already lives.
    if (m_tcp && m_tcp->isListening() && m_tcp->address() != target) {
        const QHostAddress old = m_tcp->address();
        const quint16 port = m_tcp->port();
        QString why;
        // listen() closes before it tries, so on failure the endpoint is opened again at the old
        // address and port, and the module endpoint is left where it is.
        if (!m_tcp->listen(target, port, &why)) {
            notify(QStringLiteral("tcp endpoint stays at %1: %2").arg(old.toString(), why));
            m_tcp->listen(old, port, &why);
            return;
        }
        notify(QStringLiteral("tcp endpoint moved to %1").arg(m_tcp->name()));
    }
    if (m_moduleEndpoint && m_moduleEndpoint->isOpen() && m_moduleEndpoint->address() != target) {
        const QHostAddress old = m_moduleEndpoint->address();
        QString why;
        if (!m_moduleEndpoint->open(target, &why)) {
            notify(QStringLiteral("network module stays at %1: %2").arg(old.toString(), why));
            m_moduleEndpoint->open(old, &why);
            return;
        }
        notify(QStringLiteral("network module moved to %1").arg(m_moduleEndpoint->name()));
    }
}
