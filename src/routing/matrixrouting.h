#pragma once

#include "commandchannel.h"

#include <QList>
#include <array>
#include <optional>
#include <functional>

// Which input each output of the matrix shows, and the exchanges that change
// and read it. The matrix control page draws what this holds; matrixcli
// prints it. Both send exactly the same frames.
class MatrixRouting {
public:
    static constexpr int Ports = 8;
    // Tags of the routing pop-up's items: 1-7 outputs from the button's
    // output on, all outputs, and input k to output k.
    static constexpr int AllOutputs = 8;
    static constexpr int PortToPort = 100;

    explicit MatrixRouting(CommandChannel &channel);

    // The input shown for output 1-8 (1-8; input n for output n until the
    // matrix says otherwise).
    int shown(int output) const;
    // Set when a route fails; routing several outputs stops on it. Set at start.
    bool failed() const { return m_failed; }

    // Told whenever the input shown for an output changes: (output, input).
    std::function<void(int, int)> shownChanged;
    // Told when a route command has run: (output, input, whether it was made).
    std::function<void(int, int, bool)> routeFinished;

    // Routes input to output: matrix mode first when the matrix is in another
    // work mode, then the route. The output shows the new input while the
    // command runs and its previous one again when it fails, which also sets
    // the failure flag.
    bool route(int output, int input);
    // The previous (direction -1) or next (+1) input of an output, wrapping
    // between 1 and 8.
    bool step(int output, int direction);
    static int stepped(int input, int direction);

    // The outputs a pop-up item acts on from the button of output, in order.
    static QList<int> menuOutputs(int tag, int output);
    // Runs a pop-up item from the button (output, input): each of its outputs
    // from input (from its own input for "Port to Port"), stopping at the
    // first that fails. True when every route was made.
    bool routeFromMenu(int tag, int output, int input);
    // Routes output n from inputs[n - 1] for n = 1-8, stopping at the first
    // that fails.
    bool applyPreset(const QList<int> &inputs);

    // The input a matrix reports for an output; nothing when it did not answer.
    std::optional<int> readRoute(int output);
    // Reads every output's route and shows it, stopping at the first that is
    // not answered. An answer that is no input 1-8 leaves its output as it
    // was. answers (optional) receives what each output answered, -1 where
    // nothing was read. False when a read failed.
    bool readBack(std::array<int, Ports> *answers = nullptr);

    static bool validPort(int n) { return n >= 1 && n <= Ports; }

private:
    void show(int output, int input);

    CommandChannel &m_channel;
    std::array<int, Ports> m_shown{};
    bool m_failed = true;
};
