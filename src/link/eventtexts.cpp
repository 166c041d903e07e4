/*
 * Maps a link event to the one status line the window shows. The link's current control mode picks
 * COM or TCP wording, and any other event gives an empty string.
 */
#include "eventtexts.h"

#include "kvcomcontrol.h"

QString linkEventStatusText(const LinkEvent &event, const TKvCOMControl &link)
{
    const bool com = link.ControlMode() == TKvCOMControl::cmCOM;
    switch (event.id) {
    case LinkEventId::LinkTimeout:
        return QStringLiteral("Time out!");
    case LinkEventId::LinkDataInvalid:
        return QStringLiteral("Data invalid!");
    case LinkEventId::LinkAccessFailed:
        return com ? QStringLiteral("COM access failed!") : QStringLiteral("TCP control failed!");
    case LinkEventId::LinkSendFailed:
        return QStringLiteral("Send data failed!");
    case LinkEventId::LinkCloseFailed: {
        // wParam is the link's state after the failed open or close.
        const bool connected = event.wParam != 0;
        // Example: in COM mode on ttyUSB0 with wParam 0 (still closed after an open) this yields
        // "Open COM [ttyUSB0] failed". In LAN mode with wParam 1 it yields "Disconnect " plus
        // DeviceIP plus " failed".
        if (com)
            return (connected ? QStringLiteral("Close") : QStringLiteral("Open")) + QStringLiteral(" COM [")
                + link.ComPort() + QStringLiteral("] failed");
        return (connected ? QStringLiteral("Disconnect") : QStringLiteral("Connect")) + QLatin1Char(' ')
            + link.DeviceIP() + QStringLiteral(" failed");
    }
    default:
        return {};
    }
}
