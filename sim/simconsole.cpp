/*
 * Runs lines typed on matrixsim's standard input against a running VirtualMatrix. execute splits a
 * line into words, lowercases the first and compares it with a fixed chain of commands, returning
 * the text to show, or an empty string when there is nothing to show. Power, faults, chance
 * faults, unit files, dumps, the frame log, reboot and hangup act directly on the simulator or its
 * DeviceModel. A word not matched here goes to SimRouting::console, then to the module commands,
 * and only after that is reported as unknown. status gathers one summary from the model, the
 * endpoints, the module, the settings and the fault state.
 */
#include "simconsole.h"

#include "routinghandlers.h"
#include "simunit.h"
#include "virtualmatrix.h"

#include <QStringList>

namespace SimConsole {

namespace {
// The count for "log" without N.
constexpr int DefaultLogLines = 20;
}

QString helpText()
{
    // The routing help lines sit in the middle, so the text lists the commands in roughly the
    // order execute tries them.
    return QStringLiteral("commands:\n"
                          "  status            device state, endpoints, pending faults\n"
                          "  power on|off      switch the matrix\n"
                          "  fault FAULT       add a fault, as --fault (for example: fault silence:2@10.01)\n"
                          "  faults            list pending faults; faults clear drops them\n"
                          "  random [drop=PCT] [corrupt=PCT] [decline=PCT] [seed=N]\n"
                          "                    faults by chance, as --drop, --corrupt, --decline,\n"
                          "                    --seed; alone: the rates and what they hit so far\n"
                          "  random off        no more faults by chance\n"
                          "  boards            the fitted boards and what they report\n"
                          "  unit FILE         take the boards of a unit file (see --help)\n"
                          "  dump FILE         write boards, images and blocks received (see --help)\n"
                          "  received [clear]  images and blocks received, in order; clear forgets them\n"
                          "  log [N]           the last N received frames (default 20)\n"
                          "  clear             empty the frame log\n"
                          "  reboot [MS]       go silent as after a reboot\n")
        + SimRouting::helpLines()
        + QStringLiteral("\n"
                         "  hangup            drop the TCP client and hang up the serial line\n"
                         "  module            the network module's identity and addressing\n"
                         "  module fault F    add a module fault, as --module-fault (module fault twice@search)\n"
                         "  module faults     list pending module faults; module faults clear drops them\n"
                         "  quit              end matrixsim");
}

// Declared ahead because status, defined first, calls it with no arguments to get the module's
// summary line.
static QString moduleCommand(VirtualMatrix &sim, const QStringList &args);

static QString status(VirtualMatrix &sim)
{
    const DeviceModel &m = sim.model();
    QStringList lines;
    // The minor version is padded to two digits, so 1 and 5 show as "1.05".
    lines << QStringLiteral("power %1, device type %2, %3x%4, version %5.%6, work mode %7")
                 .arg(m.power ? QStringLiteral("on") : QStringLiteral("off"))
                 .arg(m.deviceType)
                 .arg(m.inputs)
                 .arg(m.outputs)
                 .arg(m.versionMajor)
                 .arg(m.versionMinor, 2, 10, QLatin1Char('0'))
                 .arg(m.workMode);
    lines << SimRouting::statusLine(m);
    // Each endpoint line appears only when its text is not empty.
    if (!sim.tcpEndpoint().isEmpty())
        lines << QStringLiteral("tcp %1").arg(sim.tcpEndpoint());
    if (!sim.serialLinkPath().isEmpty())
        lines << QStringLiteral("serial %1 -> %2").arg(sim.serialLinkPath(), sim.serialDevicePath());
    // An empty argument list returns the module's identity line, never a usage message.
    lines << moduleCommand(sim, {});
    lines << m.settings.statusLines();
    lines << QStringLiteral("%1 frame(s) logged, %2 fault(s) pending, %3 firmware part(s) received%4")
                 .arg(sim.frameLog().size())
                 .arg(sim.faults().pending().size())
                 .arg(m.parts().size())
                 .arg(sim.isRebooting() ? QStringLiteral(", rebooting") : QString());
    lines << QStringLiteral("%1 board(s), %2 image(s) and block(s) received")
                 .arg(m.boards.size())
                 .arg(m.received().size());
    if (sim.randomFaults().active())
        lines << sim.randomFaults().describe();
    return lines.join(QLatin1Char('\n'));
}

static QString moduleCommand(VirtualMatrix &sim, const QStringList &args)
{
    // With no arguments this gives the identity line. "fault" needs exactly one more word, such as
    // "twice@search"; any other form returns the usage line.
    if (args.isEmpty()) {
        const NetModule &m = sim.module();
        return QStringLiteral("module %1 \"%2\", %3 %4, gateway %5, mask %6, version %7.%8, udp %9")
            .arg(m.macText(), QString::fromLatin1(m.tag), m.dhcp ? QStringLiteral("DHCP") : QStringLiteral("static"),
                 NetModule::addressText(m.ip), NetModule::addressText(m.gateway), NetModule::addressText(m.mask))
            .arg(m.versionMajor)
            .arg(m.versionMinor, 2, 10, QLatin1Char('0'))
            .arg(sim.moduleEndpoint().isEmpty() ? QStringLiteral("closed") : sim.moduleEndpoint());
    }
    if (args[0] == QLatin1String("fault") && args.size() == 2) {
        QString error;
        const std::optional<ModuleFault> f = ModuleFault::parse(args[1], &error);
        if (!f)
            return error;
        sim.moduleFaults().add(*f);
        return QStringLiteral("module fault added: ") + f->toString();
    }
    if (args[0] == QLatin1String("faults")) {
        if (args.value(1) == QLatin1String("clear")) {
            sim.moduleFaults().clear();
            return QStringLiteral("module faults cleared");
        }
        QStringList out;
        for (const ModuleFault &f : sim.moduleFaults().pending())
            out << f.toString();
        return out.isEmpty() ? QStringLiteral("no module faults pending") : out.join(QLatin1Char('\n'));
    }
    return QStringLiteral("module [fault FAULT | faults [clear]]");
}

QString execute(VirtualMatrix &sim, const QString &line, bool *quit)
{
    // simplified collapses runs of whitespace, and only the command word is lowercased. Arguments
    // stay as typed, so "power ON" is rejected.
    const QStringList words = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    const QString command = words[0].toLower();
    // value(1) gives an empty string when the line has one word, so each command can test arg
    // without checking the size.
    const QString arg = words.value(1);

    if (command == QLatin1String("help") || command == QLatin1String("?"))
        return helpText();
    // quit is written without a null check, so the caller must pass a valid pointer.
    if (command == QLatin1String("quit") || command == QLatin1String("exit")) {
        *quit = true;
        return {};
    }
    if (command == QLatin1String("status"))
        return status(sim);
    if (command == QLatin1String("power")) {
        if (arg != QLatin1String("on") && arg != QLatin1String("off"))
            return QStringLiteral("power on|off");
        // Only the model's power flag changes here.
        sim.model().power = arg == QLatin1String("on");
        return QStringLiteral("power ") + arg;
    }
    if (command == QLatin1String("fault")) {
        QString error;
        // Only the second word is parsed; any further words are ignored.
        const std::optional<Fault> f = Fault::parse(arg, &error);
        if (!f)
            return error;
        sim.faults().add(*f);
        return QStringLiteral("fault added: ") + f->toString();
    }
    if (command == QLatin1String("faults")) {
        if (arg == QLatin1String("clear")) {
            sim.faults().clear();
            return QStringLiteral("faults cleared");
        }
        QStringList out;
        for (const Fault &f : sim.faults().pending())
            out << f.toString();
        return out.isEmpty() ? QStringLiteral("no faults pending") : out.join(QLatin1Char('\n'));
    }
    if (command == QLatin1String("random")) {
        RandomFaults &chance = sim.randomFaults();
        if (arg == QLatin1String("off")) {
            chance.off();
            return QStringLiteral("no more faults by chance");
        }
        if (words.size() == 1)
            return chance.describe();
        // Parsing starts from the current rates, so rates not named on the line keep their values.
        RandomRates rates = chance.rates();
        quint32 seed = 0;
        QString error;
        if (!chance.parse(words.mid(1), &rates, &seed, &error))
            return error;
        // A seed left at 0 keeps the current seed, so "random drop=5" changes the rate and keeps
        // the sequence seed.
        chance.set(rates, seed != 0 ? seed : chance.seed());
        return chance.describe();
    }
    if (command == QLatin1String("boards"))
        return SimUnit::describeBoards(sim.model());
    if (command == QLatin1String("unit") || command == QLatin1String("dump")) {
        // The file is the rest of the line after the command, so a path with spaces survives;
        // "unit my unit.json" loads "my unit.json". Runs of spaces are collapsed first.
        const QString file = line.simplified().section(QLatin1Char(' '), 1);
        if (file.isEmpty())
            return command + QStringLiteral(" FILE");
        QString error;
        if (command == QLatin1String("dump")) {
            if (!SimUnit::writeDump(sim.model(), file, &error))
                return error;
            return QStringLiteral("dumped to ") + file;
        }
        // The unit is applied only when loading succeeded; otherwise the load error is shown.
        const std::optional<SimUnit::Unit> unit = SimUnit::load(file, &error);
        if (!unit)
            return error;
        SimUnit::apply(*unit, sim.model());
        return QStringLiteral("unit %1: %2 board(s)").arg(file).arg(sim.model().boards.size());
    }
    if (command == QLatin1String("received")) {
        if (arg == QLatin1String("clear")) {
            sim.model().clearReceived();
            return QStringLiteral("received images and blocks forgotten");
        }
        QStringList out;
        for (const ReceivedItem &r : sim.model().received())
            out << QStringLiteral("%1 %2 for %3.%4, %5 bytes, sha256 %6")
                       .arg(r.seq)
                       .arg(r.kind == ReceivedItem::Kind::Image ? QStringLiteral("image") : QStringLiteral("board info"))
                       .arg(r.pcbType)
                       .arg(r.subIndex)
                       .arg(r.size)
                       .arg(QString::fromLatin1(r.sha256.toHex()));
        return out.isEmpty() ? QStringLiteral("nothing received") : out.join(QLatin1Char('\n'));
    }
    if (command == QLatin1String("log")) {
        bool ok = true;
        // N must be a positive integer; "log 0" or "log x" returns the usage line.
        const int n = arg.isEmpty() ? DefaultLogLines : arg.toInt(&ok);
        if (!ok || n < 1)
            return QStringLiteral("log [N]");
        const QList<LoggedFrame> &frames = sim.frameLog().frames();
        QStringList out;
        // The start index is clamped at 0, so asking for 20 frames with 5 logged prints all 5,
        // oldest first.
        for (qsizetype i = std::max<qsizetype>(0, frames.size() - n); i < frames.size(); ++i)
            out << frames[i].toLine();
        return out.isEmpty() ? QStringLiteral("no frames logged") : out.join(QLatin1Char('\n'));
    }
    if (command == QLatin1String("clear")) {
        sim.frameLog().clear();
        return QStringLiteral("frame log emptied");
    }
    if (command == QLatin1String("reboot")) {
        bool ok = true;
        // -1 stands for "no delay given"; an explicit negative value is rejected, and 0 is
        // accepted.
        const int ms = arg.isEmpty() ? -1 : arg.toInt(&ok);
        if (!ok || (!arg.isEmpty() && ms < 0))
            return QStringLiteral("reboot [MS]");
        sim.reboot(ms);
        return {};
    }
    // Routing is tried before module and hangup with all the words, and returns nothing for a line
    // it does not handle, so a routing command of the same name would be taken first.
    if (const std::optional<QString> routing = SimRouting::console(sim, words))
        return *routing;
    if (command == QLatin1String("module"))
        return moduleCommand(sim, words.mid(1));
    if (command == QLatin1String("hangup")) {
        sim.hangUp();
        return {};
    }
    // Shows the command lowercased, not as typed.
    return QStringLiteral("unknown command \"%1\"; try help").arg(command);
}

} // namespace SimConsole
