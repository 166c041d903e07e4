/*
 * Drives the serial line to the matrix through a QSerialPort fixed at 57600 baud, 8 data bits, no
 * parity, one stop bit and no flow control. The port name is turned into a device path when
 * opened, each write first discards what the driver holds, and each readyRead hands the whole
 * block on through received. A resource, read or permission error closes the port and emits lost
 * only if it was open.
 */
#include "transports.h"

#include "constants.h"

#include <QFileInfo>

SerialTransport::SerialTransport(QObject *parent)
    : QObject(parent)
{
    m_port.setBaudRate(QSerialPort::Baud57600);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    connect(&m_port, &QSerialPort::readyRead, this, &SerialTransport::onReadyRead);
    connect(&m_port, &QSerialPort::errorOccurred, this, &SerialTransport::onError);
}

QString SerialTransport::systemLocation(const QString &name)
{
    // A name containing a slash is used unchanged; otherwise /dev is tried before the virtual port
    // folder.
    if (name.contains(QLatin1Char('/')))
        return name;
    const QString dev = QStringLiteral("/dev/") + name;
    if (QFileInfo::exists(dev))
        return dev;
    const QString virtualLine = Constants::virtualPortFolder() + QLatin1Char('/') + name;
    if (QFileInfo::exists(virtualLine))
        return virtualLine;
    // When neither exists the /dev path is still returned, so the open fails with the system's own
    // error text.
    return dev;
}

bool SerialTransport::open(QString *failure)
{
    if (m_port.isOpen())
        return true;
    if (m_name.isEmpty()) {
        if (failure)
            *failure = QStringLiteral("No serial port selected");
        return false;
    }
    m_port.setPortName(systemLocation(m_name));
    if (!m_port.open(QIODevice::ReadWrite)) {
        if (failure)
            *failure = m_port.errorString();
        // The text was already copied out; clearing the error leaves the port ready for the next
        // attempt.
        m_port.clearError();
        return false;
    }
    m_port.clear(QSerialPort::AllDirections);
    return true;
}

bool SerialTransport::close(QString *failure)
{
    if (!m_port.isOpen())
        return true;
    m_port.close();
    if (m_port.isOpen()) {
        if (failure)
            *failure = m_port.errorString();
        return false;
    }
    m_port.clearError();
    return true;
}

void SerialTransport::forceClosed()
{
    if (m_port.isOpen())
        m_port.close();
    m_port.clearError();
}

bool SerialTransport::purgeAndWrite(const QByteArray &bytes, QString *failure)
{
    if (!m_port.isOpen()) {
        if (failure)
            *failure = QStringLiteral("Port not open");
        return false;
    }
    m_port.clear(QSerialPort::AllDirections);
    if (m_port.write(bytes) != bytes.size()) {
        if (failure)
            *failure = m_port.errorString();
        return false;
    }
    // Hand the bytes to the driver now rather than at the next event loop turn.
    m_port.flush();
    return true;
}

void SerialTransport::onReadyRead()
{
    const QByteArray bytes = m_port.readAll();
    if (!bytes.isEmpty())
        emit received(bytes);
}

void SerialTransport::onError(QSerialPort::SerialPortError error)
{
    // A port that disappears or hangs up (adapter pulled, virtual line ended)
    // cannot recover, and an open port would report the same error on every
    // turn of the event loop: close it and say so once.
    if (error == QSerialPort::ResourceError || error == QSerialPort::ReadError
        || error == QSerialPort::PermissionError) {
        const bool wasOpen = m_port.isOpen();
        forceClosed();
        // forceClosed clears the error, so the state read before it decides whether lost is
        // emitted.
        if (wasOpen)
            emit lost();
    }
}
