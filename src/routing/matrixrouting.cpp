/*
 * Keeps the input shown for each output and sends route commands through the command channel.
 * route shows the new input before sending and restores the old one if the command fails, setting
 * m_failed, which routeFromMenu and applyPreset use to stop at the first failure. readBack asks
 * the matrix for each output's input and shows the valid answers.
 */
#include "matrixrouting.h"

#include "presentation.h"

namespace {
constexpr int RouteByte = 6;
} // namespace

MatrixRouting::MatrixRouting(CommandChannel &channel)
    : m_channel(channel)
{
    // Until a read-back, each output shows the input of its own number, e.g. output 3 shows input
    // 3.
    for (int n = 1; n <= Ports; ++n)
        m_shown[size_t(n - 1)] = n;
}

int MatrixRouting::shown(int output) const
{
    return validPort(output) ? m_shown[size_t(output - 1)] : 0;
}

void MatrixRouting::show(int output, int input)
{
    m_shown[size_t(output - 1)] = input;
    if (shownChanged)
        shownChanged(output, input);
}

bool MatrixRouting::route(int output, int input)
{
    if (!validPort(output) || !validPort(input)) {
        m_failed = true;
        return false;
    }
    // Routes only take in matrix mode; the route is tried whatever the switch answers.
    Presentation::ensureMode(m_channel, Presentation::MatrixMode, [] { return 0; });
    const int previous = shown(output);
    // The view changes at once; the previous input comes back only if the command fails.
    show(output, input);
    const bool done
        = m_channel.SendPoweredCommand(QStringLiteral("Setting..."), CmdSetRoute, quint16(input), quint16(output)).done;
    if (!done) {
        show(output, previous);
        m_failed = true;
    }
    if (routeFinished)
        routeFinished(output, input, done);
    return done;
}

int MatrixRouting::stepped(int input, int direction)
{
    if (direction < 0)
        return input <= 1 ? Ports : input - 1;
    return input >= Ports ? 1 : input + 1;
}

bool MatrixRouting::step(int output, int direction)
{
    return route(output, stepped(shown(output), direction));
}

QList<int> MatrixRouting::menuOutputs(int tag, int output)
{
    int first = 1;
    int last = Ports;
    if (tag != AllOutputs && tag != PortToPort) {
        first = output;
        // A numeric tag is a run length: tag 4 at output 3 covers outputs 3 to 6, cut at Ports.
        last = std::min(output + tag - 1, Ports);
    }
    QList<int> outputs;
    for (int k = std::max(first, 1); k <= last; ++k)
        outputs << k;
    return outputs;
}

bool MatrixRouting::routeFromMenu(int tag, int output, int input)
{
    m_failed = false;
    for (int k : menuOutputs(tag, output)) {
        route(k, tag == PortToPort ? k : input);
        if (m_failed)
            return false;
    }
    return true;
}

bool MatrixRouting::applyPreset(const QList<int> &inputs)
{
    m_failed = false;
    for (int n = 1; n <= Ports; ++n) {
        // Outputs beyond the end of the list get the input of their own number.
        route(n, inputs.value(n - 1, n));
        if (m_failed)
            return false;
    }
    return true;
}

std::optional<int> MatrixRouting::readRoute(int output)
{
    const ReplyRecord r = m_channel.SendPoweredCommand(QStringLiteral("Getting Output%1 ...").arg(output),
                                                       CmdGetRoute, quint16(output));
    if (!r.done)
        return std::nullopt;
    return int(r.at(RouteByte));
}

bool MatrixRouting::readBack(std::array<int, Ports> *answers)
{
    if (answers)
        answers->fill(-1);
    for (int n = 1; n <= Ports; ++n) {
        const std::optional<int> input = readRoute(n);
        if (!input)
            return false;
        if (answers)
            (*answers)[size_t(n - 1)] = *input;
        // Out-of-range answers are recorded but not shown; a failed read stops at once, leaving
        // later entries at -1.
        if (validPort(*input))
            show(n, *input);
    }
    return true;
}
