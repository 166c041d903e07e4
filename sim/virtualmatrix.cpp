#include "virtualmatrix.h"

#include "serialline.h"
#include "tcpendpoint.h"

// The timer is a child so that it follows moveToThread().
VirtualMatrix::VirtualMatrix(QObject *parent) : QObject(parent), m_rebootTimer(this)
{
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
}

bool VirtualMatrix::listenTcp(const QHostAddress &address, quint16 port)
{
    if (!m_tcp)
        m_tcp = new TcpEndpoint(this);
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
