#pragma once

#include <QString>

namespace Constants {

inline const QString ToolTitle = QStringLiteral("Firmware upgrading w/ VC & EDID control tool");
inline const QString CaptionBase = ToolTitle + QStringLiteral(" - ");
inline const QString VersionText = QStringLiteral("ver4.50");
inline const QString MergeTag = QStringLiteral(" [MERGE]");
inline const QString FactoryCaptionTag = QStringLiteral(" [FACTORY]");

inline const QString NoDeviceMac = QStringLiteral("00-00-00-00-00-00");
inline const QString NoDeviceIp = QStringLiteral("0.0.0.0");

constexpr quint16 MatrixTcpPort = 8000;
constexpr quint16 ModuleSearchPort = 30600;
constexpr quint16 ModuleConfigPort = 30601;

// Factory addressing of the network module.
inline const QString FactoryIp = QStringLiteral("192.168.0.100");
inline const QString FactoryGateway = QStringLiteral("192.168.0.1");
inline const QString FactoryMask = QStringLiteral("255.255.255.0");
inline const QString FactoryTag = QStringLiteral("TCP Module");

inline const QString SettingsFileName = QStringLiteral("Settings.ini");

// Folder where a running virtual matrix publishes the names of its serial lines,
// so that the port list shows them beside the machine's real ports.
QString virtualPortFolder();

} // namespace Constants
