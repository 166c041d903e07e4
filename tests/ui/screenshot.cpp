// Renders the main window offscreen to PNG files, for the README and for a
// look at the layout: screenshot OUTDIR [PAGE ...]. With a virtual matrix
// address (--tcp 127.0.0.x) it connects and reads the status first.
#include "mainwindow.h"
#include "pagecontrol.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        fprintf(stderr, "usage: screenshot OUTDIR [--tcp ADDRESS] [PAGE ...]\n");
        return 2;
    }
    const QString out = args.takeFirst();
    QString tcp;
    if (args.size() >= 2 && args[0] == QLatin1String("--tcp")) {
        tcp = args[1];
        args = args.mid(2);
    }
    QDir().mkpath(out);
    QTemporaryDir folder;
    TForm1 window(folder.path());
    window.show();
    QApplication::processEvents();
    if (!tcp.isEmpty()) {
        GeneralPage *g = window.general();
        g->addDeviceEntry(QStringLiteral("[Virtual matrix] - [Static IP] - [%1] - [0.0.0.0] - [255.0.0.0] - "
                                         "[00-00-00-00-00-01] - [Same Subnet]")
                              .arg(tcp));
        g->cbLANDevice->setCurrentIndex(0);
        g->cbLANDeviceChange();
        g->btnConnectClick();
        g->btnGetDevStatusClick();
    }
    window.grab().save(out + QStringLiteral("/window.png"));
    for (const QString &page : args) {
        const int index = window.pages()->indexOfPage(page);
        if (index < 0) {
            fprintf(stderr, "no page %s\n", qPrintable(page));
            continue;
        }
        window.pages()->setCurrentIndex(index);
        QApplication::processEvents();
        window.grab().save(out + QLatin1Char('/') + page + QStringLiteral(".png"));
    }
    return 0;
}
