/*
 * Starts a virtual matrix, optionally reshaped by a unit file's JSON, listening on a loopback
 * address, then connects a FakeShell to it; error tells which step failed. Two helpers read the
 * power state into a flag and list a board tree's captions.
 */
#include "unitfixture.h"

#include "boardtree.h"
#include "devicequeries.h"
#include "simunit.h"

// Each call replaces any earlier simulator. A JSON that SimUnit::parse refuses returns false with
// error set by the parser.
bool UnitFixture::start(const QHostAddress &address, const QString &unitJson)
{
    sim = std::make_unique<VirtualMatrix>();
    if (!unitJson.isEmpty()) {
        const std::optional<SimUnit::Unit> unit = SimUnit::parse(unitJson.toUtf8(), &error);
        if (!unit)
            return false;
        SimUnit::apply(*unit, sim->model());
    }
    if (!sim->listenTcp(address)) {
        error = sim->errorString();
        return false;
    }
    shell = std::make_unique<FakeShell>();
    if (!shell->connectTcp(address.toString())) {
        error = QStringLiteral("cannot connect to the virtual matrix");
        return false;
    }
    return true;
}

bool queryPowerInto(FakeShell &shell, bool &destination)
{
    const DeviceQueries::Power power = DeviceQueries::queryPower(shell);
    // destination is false both for Off and for NoReply; only the return value tells them apart.
    destination = power == DeviceQueries::Power::On;
    return power != DeviceQueries::Power::NoReply;
}

QStringList captions(const BoardTree &tree)
{
    QStringList out;
    for (const BoardNode *n : tree.nodes())
        out << (n->parent ? QStringLiteral("  ") : QString()) + n->caption;
    return out;
}
