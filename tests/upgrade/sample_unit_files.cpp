// Writes firmware files that fit the virtual matrix's default unit, so that the
// upgrade can be tried by hand without real board images:
//   unit.bif + image1.bin ... image7.bin   open in Merge Firmware, or "matrixcli merge unit.bif"
//   legacy.fw                               every slot of a legacy file, cards one block each
// The images are made-up bytes; only the boards' identities are real.
#include "legacyfw.h"
#include "unitpackage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 1 || args.first().startsWith(QLatin1Char('-'))) {
        err << "usage: sample_unit_files FOLDER\n"
               "writes unit.bif with its images and legacy.fw, fitting matrixsim's default unit\n";
        return 2;
    }
    QDir dir(args.first());
    if (!dir.mkpath(QStringLiteral("."))) {
        err << "cannot make " << args.first() << Qt::endl;
        return 1;
    }
    // Sizes of a few dozen chunks each: a serial upgrade of the whole unit takes
    // about a minute instead of the ten a real package needs.
    const QString bif = dir.absoluteFilePath(QStringLiteral("unit.bif"));
    const QString error = writeUnitBif(defaultUnitItems(16384, 4096, 8192, 8192), bif);
    if (!error.isEmpty()) {
        err << error << Qt::endl;
        return 1;
    }

    QByteArray legacy;
    int seed = 100;
    for (int slot = LegacyFw::Main; slot < LegacyFw::SlotCount; ++slot) {
        const bool cards = slot == LegacyFw::InputCard || slot == LegacyFw::OutputCard;
        for (int card = cards ? 1 : 0; card <= (cards ? LegacyFw::CardCount : 0); ++card)
            legacy += LegacyFw::makeBlock(slot, card, 2, quint8(slot), testImage(cards ? 4096 : 8192, seed++));
    }
    QFile fw(dir.absoluteFilePath(QStringLiteral("legacy.fw")));
    if (!fw.open(QIODevice::WriteOnly) || fw.write(legacy) != legacy.size()) {
        err << "cannot write " << fw.fileName() << Qt::endl;
        return 1;
    }
    QTextStream(stdout) << bif << Qt::endl << fw.fileName() << Qt::endl;
    return 0;
}
