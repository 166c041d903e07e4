#pragma once

#include "fakeshell.h"
#include "virtualmatrix.h"

#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <memory>

class BoardTree;

// A virtual matrix described by a unit file's JSON, and a window stand-in
// connected to it over TCP loopback.
struct UnitFixture {
    std::unique_ptr<VirtualMatrix> sim;
    std::unique_ptr<FakeShell> shell;
    QString error;

    // Nothing started (error set) when the address is taken or the JSON refused.
    bool start(const QHostAddress &address, const QString &unitJson = QString());
};

// The General page's power query on a window stand-in: true with a valid reply.
bool queryPowerInto(FakeShell &shell, bool &destination);

// The tree's captions in display order, children indented by two blanks.
QStringList captions(const BoardTree &tree);
