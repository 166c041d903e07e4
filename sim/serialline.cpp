/*
 * Acts as the matrix's end of a serial line: it opens a pseudo-terminal pair, publishes the
 * slave's path in the port folder, and paces bytes in both directions the way a UART at the chosen
 * baud rate would. Each byte read from the master, and each byte written back, is queued with the
 * time it would finish crossing the wire. schedule arms a single-shot precise timer for the
 * earliest such time; pump sleeps out the last stretch, hands the due bytes to the tool or to the
 * Session, and reschedules. hangUp replaces the pty pair but re-points the same link, so the tool
 * keeps the name.
 */
#include "serialline.h"

#include "portfolder.h"
#include "session.h"
#include "virtualmatrix.h"

#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <time.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr qint64 NsPerSecond = 1000000000;
constexpr qint64 MaxNapNs = 2000000; // the longest exact sleep of one pump
constexpr int ReadBlock = 4096;

struct Rate {
    speed_t speed;
    int baud;
};

// Only these rates are known: baudOf gives 0 for any other termios speed, and speedOf falls back
// to B57600 for any other number.
constexpr Rate Rates[] = {
    {B1200, 1200},     {B2400, 2400},     {B4800, 4800},     {B9600, 9600},       {B19200, 19200},
    {B38400, 38400},   {B57600, 57600},   {B115200, 115200}, {B230400, 230400},   {B460800, 460800},
    {B921600, 921600}, {B1000000, 1000000}, {B2000000, 2000000}, {B4000000, 4000000},
};

int baudOf(speed_t speed)
{
    for (const Rate &r : Rates)
        if (r.speed == speed)
            return r.baud;
    return 0;
}

speed_t speedOf(int baud)
{
    for (const Rate &r : Rates)
        if (r.baud == baud)
            return r.speed;
    return B57600;
}

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

// Every due time is measured in nanoseconds on m_clock, which starts here.
SerialLine::SerialLine(VirtualMatrix *device) : QObject(device), m_device(device), m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &SerialLine::pump);
    m_clock.start();
}

SerialLine::~SerialLine()
{
    close();
}

QString SerialLine::name() const
{
    return QFileInfo(m_linkPath).fileName();
}

bool SerialLine::open(const QString &name, QString *error)
{
    // Opening again first closes and unpublishes any earlier line.
    close();
    const QString folder = PortFolder::folder();
    if (!name.isEmpty() && !PortFolder::isValidName(name)) {
        *error = QStringLiteral("\"%1\" is not a usable line name (letters, digits, '.', '_', '-')").arg(name);
        return false;
    }
    // The name is checked before the pty is made, so a bad name costs nothing. The pty comes
    // before publish because the link needs the slave path as its target.
    if (!openPty(error))
        return false;
    // Stale links are cleared first so that numbered names left by killed matrices can be reused.
    if (const int stale = PortFolder::removeStaleLinks(folder))
        m_device->notify(QStringLiteral("removed %1 stale line link(s) from %2").arg(stale).arg(folder));
    m_linkPath = PortFolder::publish(folder, m_devicePath, name, error);
    if (m_linkPath.isEmpty()) {
        closePty();
        return false;
    }
    startSession();
    return true;
}

bool SerialLine::openPty(QString *error)
{
    // This process reads and writes the master; the tool opens the slave through the published
    // link.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) {
        *error = QStringLiteral("cannot open a pseudo-terminal: %1").arg(errnoText());
        return false;
    }
    const char *slaveName = nullptr;
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0 || !(slaveName = ::ptsname(master))) {
        *error = QStringLiteral("cannot prepare the pseudo-terminal: %1").arg(errnoText());
        ::close(master);
        return false;
    }
    const QString devicePath = QString::fromLocal8Bit(slaveName);
    // Keeping the slave open in this process prevents master reads from failing with EIO while the
    // tool has the line closed.
    const int slave = ::open(slaveName, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (slave < 0) {
        *error = QStringLiteral("cannot open %1: %2").arg(devicePath, errnoText());
        ::close(master);
        return false;
    }
    // Raw, so that nothing the matrix sends is echoed back or translated.
    termios tio{};
    ::tcgetattr(slave, &tio);
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, speedOf(DefaultLineBaud));
    ::cfsetospeed(&tio, speedOf(DefaultLineBaud));
    ::tcsetattr(slave, TCSANOW, &tio);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);

    m_master = master;
    m_slave = slave;
    m_devicePath = devicePath;
    m_notifier = new QSocketNotifier(master, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SerialLine::onReadable);
    return true;
}

void SerialLine::startSession()
{
    // Replies go through write, so they are paced like any other output, and the session's hang-up
    // request comes back as hangUp.
    m_session = new Session(
        m_device, QStringLiteral("serial ") + name(), [this](const QByteArray &bytes) { write(bytes); },
        [this] { hangUp(); }, this);
}

void SerialLine::closePty()
{
    // The notifier is deleted before the descriptors close so it never watches a closed
    // descriptor. The queues are emptied so no byte from one connection reaches the next.
    delete m_session;
    m_session = nullptr;
    delete m_notifier;
    m_notifier = nullptr;
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
    m_master = m_slave = -1;
    m_rxBytes.clear();
    m_rxDue.clear();
    m_txBytes.clear();
    m_txDue.clear();
    m_rxFree = m_txFree = 0;
    m_timer->stop();
}

void SerialLine::close()
{
    if (!isOpen())
        return;
    // Runs before m_devicePath is cleared, because unpublish matches the link against it.
    PortFolder::unpublish(m_linkPath, m_devicePath);
    closePty();
    m_linkPath.clear();
    m_devicePath.clear();
}

void SerialLine::hangUp()
{
    if (!isOpen())
        return;
    const QString link = m_linkPath;
    closePty();
    QString error;
    // The new pty has a new slave path, so the link is re-pointed. On failure, unpublish compares
    // against m_devicePath, which is still the old slave path when openPty failed and the new one
    // when repoint failed.
    if (!openPty(&error) || !PortFolder::repoint(link, m_devicePath, &error)) {
        m_device->notify(QStringLiteral("serial %1: line lost after the hang-up: %2").arg(QFileInfo(link).fileName(), error));
        PortFolder::unpublish(link, m_devicePath);
        closePty();
        m_linkPath.clear();
        m_devicePath.clear();
        return;
    }
    startSession();
    m_device->notify(QStringLiteral("serial %1: hung up; the line is back as %2").arg(name(), m_devicePath));
}

int SerialLine::lineRate() const
{
    termios tio{};
    // Read through the master, so this is the rate the tool set on its side; 0 when closed or for
    // an unlisted speed.
    if (m_master < 0 || ::tcgetattr(m_master, &tio) != 0)
        return 0;
    return baudOf(::cfgetospeed(&tio));
}

int SerialLine::pacingRate() const
{
    // A fixed baud paces at that rate. AutoBaud follows the tool, falling back to DefaultLineBaud
    // when the tool's speed is unknown.
    if (m_baud != AutoBaud)
        return m_baud;
    const int rate = lineRate();
    return rate > 0 ? rate : DefaultLineBaud;
}

qint64 SerialLine::byteNs(int rate) const
{
    return BitsPerByte * NsPerSecond / rate;
}

void SerialLine::onReadable()
{
    QByteArray bytes;
    char buffer[ReadBlock];
    // Drains everything readable now; the loop ends when read reports an error or no data.
    for (;;) {
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n < 0 && errno == EIO) {
            // Only when no slave side is open, which our own descriptor prevents;
            // stop listening rather than spin.
            m_notifier->setEnabled(false);
            m_device->notify(QStringLiteral("serial %1: line lost: %2").arg(name(), errnoText()));
            break;
        }
        if (n <= 0)
            break;
        bytes.append(buffer, int(n));
    }
    if (bytes.isEmpty())
        return;

    // With a fixed baud, bytes from a tool at any other rate are logged as noise and never
    // delivered.
    const int toolRate = lineRate();
    if (m_baud != AutoBaud && toolRate != m_baud) {
        // At another rate the bytes arrive as garbage; a real UART drops them.
        m_session->logNoise(bytes, QStringLiteral("line noise: the tool is at %1 baud, the matrix at %2")
                                       .arg(toolRate)
                                       .arg(m_baud));
        return;
    }
    const qint64 ns = byteNs(pacingRate());
    // Each byte becomes due one byte time after the one before, starting now or when the line is
    // next free, whichever is later; e.g. three bytes arriving at time t on a free line are due at
    // t+ns, t+2ns and t+3ns, and m_rxFree becomes t+3ns for the next burst.
    qint64 due = std::max(m_clock.nsecsElapsed(), m_rxFree);
    for (char c : bytes) {
        due += ns;
        m_rxBytes.append(c);
        m_rxDue.append(due);
    }
    m_rxFree = due;
    schedule();
}

void SerialLine::write(const QByteArray &bytes)
{
    if (!isOpen())
        return;
    const qint64 ns = byteNs(pacingRate());
    // Same pacing toward the tool, kept on its own queue and its own free time.
    qint64 due = std::max(m_clock.nsecsElapsed(), m_txFree);
    for (char c : bytes) {
        due += ns;
        m_txBytes.append(c);
        m_txDue.append(due);
    }
    m_txFree = due;
    schedule();
}

void SerialLine::pump()
{
    // Timers wake in whole milliseconds, and early (see schedule): the last
    // stretch is slept exactly, up to the end of what falls due within the
    // next MaxNapNs, so that a frame's last byte is handed over when the wire
    // would deliver it, never before and not a millisecond after.
    qint64 now = m_clock.nsecsElapsed();
    qint64 target = -1;
    // Both queues are in due order, so each scan stops at the first byte beyond the nap window;
    // target is the latest due time inside it.
    for (const QList<qint64> *due : {&m_rxDue, &m_txDue})
        for (qint64 d : *due) {
            if (d > now + MaxNapNs)
                break;
            target = std::max(target, d);
        }
    // e.g. now 10.0 ms, bytes due at 10.3, 11.5 and 13 ms: target is 11.5 ms, the nap lasts 1.5
    // ms, and the first two bytes are handed over, while the 13 ms byte waits for the next timer.
    if (target > now) {
        const qint64 napNs = target - now;
        const timespec nap{time_t(napNs / NsPerSecond), long(napNs % NsPerSecond)};
        ::nanosleep(&nap, nullptr);
        now = m_clock.nsecsElapsed();
    }

    qsizetype n = 0;
    while (n < m_txDue.size() && m_txDue[n] <= now)
        ++n;
    if (n > 0) {
        // The due bytes go out in one call. The master is nonblocking, so whatever the pty cannot
        // take while the tool is not reading is dropped, not retried.
        const ssize_t written = ::write(m_master, m_txBytes.constData(), size_t(n));
        if (written < n)
            m_device->notify(QStringLiteral("serial %1: nobody reads the line, %2 byte(s) dropped")
                                 .arg(name())
                                 .arg(n - std::max<ssize_t>(written, 0)));
        m_txBytes.remove(0, n);
        m_txDue.remove(0, n);
    }

    n = 0;
    while (n < m_rxDue.size() && m_rxDue[n] <= now)
        ++n;
    if (n > 0) {
        // Due bytes leave the queue before the session sees them, so anything the session queues
        // in reply lands behind what is already pending.
        const QByteArray arrived = m_rxBytes.left(n);
        m_rxBytes.remove(0, n);
        m_rxDue.remove(0, n);
        if (m_session)
            m_session->receive(arrived); // may queue a reply and reschedule
    }
    schedule();
}

void SerialLine::schedule()
{
    qint64 next = -1;
    if (!m_rxDue.isEmpty())
        next = m_rxDue.first();
    if (!m_txDue.isEmpty())
        next = next < 0 ? m_txDue.first() : std::min(next, m_txDue.first());
    if (next < 0) {
        m_timer->stop();
        return;
    }
    // Rounded down: pump sleeps the rest.
    const qint64 waitNs = next - m_clock.nsecsElapsed();
    // Rounded down to whole milliseconds so the timer never fires late; e.g. 2.7 ms waits 2 ms,
    // and pump sleeps the remaining 0.7 ms.
    const int waitMs = waitNs <= 0 ? 0 : int(waitNs / 1000000);
    // A running timer is kept unless it would fire later than the new earliest due time, in which
    // case start rearms it.
    if (!m_timer->isActive() || m_timer->remainingTime() > waitMs)
        m_timer->start(waitMs);
}
