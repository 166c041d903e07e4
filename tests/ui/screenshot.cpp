// Renders the main window to PNG files, for the README and for a look at the
// layout: screenshot OUTDIR [--tcp 127.0.0.x] [--caption] [PAGE ...]. With a
// virtual matrix address it connects and reads the status first; --caption
// draws the window's caption above it.
#include "boardinfoform.h"
#include "mainwindow.h"
#include "pagecontrol.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPainter>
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
    const bool caption = args.removeAll(QStringLiteral("--caption")) > 0;
    // --board-form: the Merge Firmware page's form filled as for a board item.
    const bool boardForm = args.removeAll(QStringLiteral("--board-form")) > 0;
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
    if (boardForm) {
        BoardForm f;
        f.includeBI = true;
        f.name = QStringLiteral("Output board (gyp) Qj");
        f.pcbType = 12;
        f.mcuType = 3;
        f.solution = QStringLiteral("A7");
        f.quantity = 2;
        f.pcbVersion = 7;
        f.overwriteSC = true;
        f.specialCode = QStringLiteral("0102;A0B0;FFFF");
        f.verFrom = 1;
        f.verTo = 26;
        f.fwFile = QStringLiteral("/home/user/firmware/output_board_v1.07.bin");
        f.ver1 = QStringLiteral("1");
        f.ver2 = QStringLiteral("07");
        f.defaultFW = true;
        window.findChild<BoardInfoForm *>()->showValues(f, 2);
    }
    if (caption) {
        // A plain title bar with the window's own caption over the window, as a
        // desktop would frame it (headless servers have no window manager).
        const QPixmap body = window.grab();
        const int bar = 30;
        QPixmap framed(body.width() + 2, body.height() + bar + 1);
        framed.fill(QColor(60, 60, 60));
        QPainter p(&framed);
        p.fillRect(QRect(1, 1, body.width(), bar - 1), QColor(220, 226, 235));
        QFont f = QApplication::font();
        f.setPixelSize(15);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(QRect(10, 1, body.width() - 20, bar - 1), Qt::AlignVCenter | Qt::AlignLeft, window.windowTitle());
        p.drawPixmap(1, bar, body);
        p.end();
        framed.save(out + QStringLiteral("/window.png"));
    } else {
        window.grab().save(out + QStringLiteral("/window.png"));
    }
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
