#pragma once

#include "faults.h"
#include "netmodule.h"
#include "randomfaults.h"
#include "simunit.h"

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class VirtualMatrix;

// What matrixsim was asked for on its command line.
struct SimOptions {
    bool help = false;
    bool tcp = true;
    QHostAddress tcpAddress{QHostAddress::LocalHost};
    quint16 port = 8000;
    bool serial = false;
    QString serialName; // empty: first free ttyVM<n>
    int baud = 0;       // 0: follow the tool
    std::optional<int> deviceType;
    int inputs = 8;
    int outputs = 8;
    int versionMajor = 1;
    int versionMinor = 5;
    bool versionGiven = false;
    bool power = true;
    std::optional<int> rebootMs;
    QList<Fault> faults;
    // The network module (at the TCP address).
    bool module = true;
    std::optional<std::array<quint8, 6>> moduleMac;
    std::optional<QByteArray> moduleTag;
    int moduleMajor = 1;
    int moduleMinor = 2;
    QList<ModuleFault> moduleFaults;
    RandomRates randomRates;
    quint32 seed = 0; // 0: drawn at start and printed
    std::optional<SimUnit::Unit> unit;
    QString unitFile;
    QString dumpFile;
    QString logFile;
    bool quiet = false;
    bool console = true;

    // Arguments without the program name. Nothing on error, with the reason.
    static std::optional<SimOptions> parse(const QStringList &arguments, QString *error);
    static QString helpText();
    // Sets the device state and faults (not the endpoints) on a virtual matrix.
    void applyTo(VirtualMatrix &sim) const;
};
