// Routing: which input each output shows, set and read back.
#include "routinghandlers.h"

#include "handlers.h"
#include "simcatalogue.h"
#include "virtualmatrix.h"

using namespace SimCatalogue;

namespace {

// Caps a model's port count at DeviceModel::MaxPorts, so routes is never indexed beyond that bound
// even if the model reports more ports.
int portCount(int ports)
{
    return std::min(ports, DeviceModel::MaxPorts);
}

Outcome getRoute(HandlerContext &c, const Request &r)
{
    // Outputs count from 1; the input shown on output n is kept in routes[n-1].
    const int output = r.header.p1;
    if (output < 1 || output > portCount(c.model.outputs))
        return Outcome::refused(r, QStringLiteral("no output %1").arg(output));
    // The answer carries two zero bytes followed by the input byte.
    return Outcome::answer(r, {0x00, 0x00, c.model.routes[size_t(output - 1)]});
}

Outcome setRoute(HandlerContext &c, const Request &r)
{
    // Set takes the input in p1 and the output in p2. The output is checked first, so a request
    // that is wrong in both reports the output; e.g. p1=3, p2=2 stores 3 in routes[1].
    const int input = r.header.p1;
    const int output = r.header.p2;
    if (output < 1 || output > portCount(c.model.outputs))
        return Outcome::refused(r, QStringLiteral("no output %1").arg(output));
    if (input < 1 || input > portCount(c.model.inputs))
        return Outcome::refused(r, QStringLiteral("no input %1").arg(input));
    c.model.routes[size_t(output - 1)] = quint8(input);
    return Outcome::accepted(r, QStringLiteral("output %1 from input %2").arg(output).arg(input));
}

} // namespace

void addRoutingHandlers(HandlerTable &table)
{
    table.add(CmdGetRoute, getRoute);
    table.add(CmdSetRoute, setRoute);
}

namespace SimRouting {

QString statusLine(const DeviceModel &model)
{
    QStringList routes;
    // e.g. two outputs routed from inputs 1 and 2 give "1<-1 2<-2".
    for (int n = 1; n <= portCount(model.outputs); ++n)
        routes << QStringLiteral("%1<-%2").arg(n).arg(model.routes[size_t(n - 1)]);
    return QStringLiteral("routes (output<-input): ") + routes.join(QLatin1Char(' '));
}

QString helpLines()
{
    return QStringLiteral("  route OUT IN      show input IN on output OUT, as the front panel would");
}

std::optional<QString> console(VirtualMatrix &sim, const QStringList &words)
{
    if (words.isEmpty() || words[0].toLower() != QLatin1String("route"))
        return std::nullopt;
    const QString usage = QStringLiteral("route OUT IN (OUT 1-%1, IN 0-255)").arg(portCount(sim.model().outputs));
    if (words.size() != 3)
        return usage;
    bool okOut = false, okIn = false;
    const int output = words[1].toInt(&okOut);
    const int input = words[2].toInt(&okIn);
    // Unlike setRoute, the input is only held to one byte, so 0 and inputs beyond the model's
    // count are accepted here.
    if (!okOut || !okIn || output < 1 || output > portCount(sim.model().outputs) || input < 0 || input > 255)
        return usage;
    sim.model().routes[size_t(output - 1)] = quint8(input);
    return QStringLiteral("output %1 from input %2").arg(output).arg(input);
}

} // namespace SimRouting
