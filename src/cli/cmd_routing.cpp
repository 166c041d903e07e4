/*
 * Implements the route and preset commands through a MatrixRouting built on the session. With no
 * arguments, route reads back the input of every output; with two, it routes one output or all
 * outputs. Preset list loads the presets from a settings file and prints them, and preset apply
 * sends one preset's inputs to the matrix. reportRoutes installs a callback that prints each route
 * the matrix takes and records the first refused output, which routeFailed then reports. Argument
 * checks come before requirePower, so a bad command exits with usage before requirePower is
 * reached.
 */
#include "cmd_routing.h"

#include "clisession.h"
#include "constants.h"
#include "inifile.h"
#include "matrixrouting.h"
#include "presetstore.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

constexpr int Ports = MatrixRouting::Ports;

const char *const RouteUsage = "usage: route                  the input routed to each output\n"
                               "       route OUTPUT INPUT     OUTPUT 1-8 or all, INPUT 1-8";
const char *const PresetUsage = "usage: preset list [--settings FILE]\n"
                                "       preset apply N [--settings FILE]   N 1-8\n"
                                "Settings.ini beside matrixcli unless --settings names another file.";

// An optional reason line comes before the usage text; the result is the usage status 2.
int usage(CliSession &s, const char *text, const QString &why = QString())
{
    if (!why.isEmpty())
        s.err << why << "\n";
    s.err << text << Qt::endl;
    return 2;
}

// A port number 1-8, or 0.
int portNumber(const QString &text)
{
    bool ok = false;
    const int n = text.toInt(&ok, 10);
    // 0 doubles as the error value. For example, "3" gives 3, while "abc" fails toInt and gives 0,
    // as does any number validPort rejects.
    return ok && MatrixRouting::validPort(n) ? n : 0;
}

QString routeLine(int output, int input)
{
    return QStringLiteral("Output %1: Input %2").arg(output).arg(input);
}

// Prints each route as the matrix takes it; remembers the first it refused.
void reportRoutes(CliSession &s, MatrixRouting &routing, int *refusedOutput)
{
    // Captures the session by reference and the caller's counter by pointer. Both live in the
    // caller beside the routing, so the callback must not run after they are gone. Only the first
    // refusal is kept.
    routing.routeFinished = [&s, refusedOutput](int output, int input, bool done) {
        if (done)
            s.out << routeLine(output, input) << Qt::endl;
        else if (*refusedOutput == 0)
            *refusedOutput = output;
    };
}

int routeFailed(CliSession &s, int output)
{
    const QString status = s.failureText();
    s.err << "Output " << output << " was not routed" << (status.isEmpty() ? QString() : QStringLiteral(": ") + status)
          << Qt::endl;
    return 1;
}

int readRoutes(CliSession &s)
{
    if (!s.requirePower())
        return 1;
    MatrixRouting routing(s);
    // Zero-filled before the read-back; complete reports whether the whole read-back succeeded.
    std::array<int, Ports> answers{};
    const bool complete = routing.readBack(&answers);
    int status = 0;
    for (int n = 1; n <= Ports; ++n) {
        const int input = answers[size_t(n - 1)];
        // A negative answer means that output got no reply, and the command stops at once through
        // s.fail.
        if (input < 0)
            return s.fail(QStringLiteral("No reply to the route query of Output %1").arg(n));
        // An answer outside 1-8 goes to stderr and sets status 1, but the remaining outputs are
        // still printed.
        if (MatrixRouting::validPort(input)) {
            s.out << routeLine(n, input) << Qt::endl;
        } else {
            s.err << "Output " << n << ": the matrix answered input " << input << ", which is no input 1-8"
                  << Qt::endl;
            status = 1;
        }
    }
    // An incomplete read-back exits 1 even when every line was printed.
    return complete ? status : 1;
}

// The presets of --settings FILE, or of Settings.ini beside the program (its
// defaults when there is none, as the tool shows them). 0 when loaded, else
// the exit status, with the reason on stderr.
int loadPresets(CliSession &s, const QString &named, QList<RoutingPreset> &presets)
{
    QString path = named;
    // A named file must exist and be readable. Without one, Settings.ini beside the program is
    // used, and its absence is only reported before loading goes on.
    if (!path.isEmpty()) {
        const QFileInfo info(path);
        if (!info.isFile() || !info.isReadable()) {
            s.err << "Cannot read " << path << Qt::endl;
            return 1;
        }
    } else {
        path = QCoreApplication::applicationDirPath() + QLatin1Char('/') + Constants::SettingsFileName;
        if (!QFileInfo::exists(path))
            s.err << "No " << path << ": the default presets" << Qt::endl;
    }
    IniFile ini(path);
    ini.load();
    presets = PresetStore::load(ini);
    return 0;
}

QString presetTitle(int n, const RoutingPreset &p)
{
    return QStringLiteral("Preset %1 [%2]").arg(n).arg(p.name);
}

} // namespace

int runRoute(CliSession &s, const QStringList &args)
{
    if (args.isEmpty())
        return readRoutes(s);
    if (args.size() != 2)
        return usage(s, RouteUsage);
    const bool all = args[0] == QLatin1String("all");
    // "all" sets output to 1 so the zero check passes; the route is then sent for all outputs
    // through routeFromMenu.
    const int output = all ? 1 : portNumber(args[0]);
    const int input = portNumber(args[1]);
    if (output == 0)
        return usage(s, RouteUsage, QStringLiteral("route: no output ") + args[0]);
    if (input == 0)
        return usage(s, RouteUsage, QStringLiteral("route: no input ") + args[1]);
    if (!s.requirePower())
        return 1;
    MatrixRouting routing(s);
    int refused = 0;
    reportRoutes(s, routing, &refused);
    const bool done = all ? routing.routeFromMenu(MatrixRouting::AllOutputs, output, input)
                          : routing.route(output, input);
    return done ? 0 : routeFailed(s, refused);
}

int runPreset(CliSession &s, const QStringList &arguments)
{
    QStringList args = arguments;
    QString file;
    // --settings is removed with its file from wherever it appears, so "preset --settings F list"
    // works too.
    const int at = int(args.indexOf(QStringLiteral("--settings")));
    if (at >= 0) {
        if (at + 1 >= args.size())
            return usage(s, PresetUsage, QStringLiteral("--settings needs a file"));
        file = args[at + 1];
        args.remove(at, 2);
    }
    const bool list = args.size() == 1 && args[0] == QLatin1String("list");
    // Accepts exactly "list" or "apply N", once --settings is removed.
    if (!list && (args.size() != 2 || args[0] != QLatin1String("apply")))
        return usage(s, PresetUsage);
    // Preset numbers use portNumber, so they share the 1-8 port range.
    const int n = list ? 0 : portNumber(args[1]);
    if (!list && n == 0)
        return usage(s, PresetUsage, QStringLiteral("preset: no preset ") + args[1]);
    // Listing needs no connection; applying does, and its absence is a usage error.
    if (!list && !s.hasConnection()) {
        s.err << "preset apply needs --serial PORT or --tcp HOST" << Qt::endl;
        return 2;
    }
    QList<RoutingPreset> presets;
    if (const int status = loadPresets(s, file, presets))
        return status;

    if (list) {
        // presets must hold at least PresetStore::Count entries, each with up to Ports values.
        // Preset k is at index k-1, and its first Ports values are joined with commas.
        for (int k = 1; k <= PresetStore::Count; ++k)
            s.out << presetTitle(k, presets[k - 1]) << ": " << presets[k - 1].values.mid(0, Ports).join(QLatin1Char(','))
                  << Qt::endl;
        return 0;
    }
    if (!s.requirePower())
        return 1;
    const RoutingPreset &preset = presets[n - 1];
    s.out << presetTitle(n, preset) << Qt::endl;
    MatrixRouting routing(s);
    int refused = 0;
    reportRoutes(s, routing, &refused);
    // The preset's inputs() are sent in one applyPreset call, and a refusal is reported for the
    // first output the callback recorded.
    return routing.applyPreset(preset.inputs()) ? 0 : routeFailed(s, refused);
}
