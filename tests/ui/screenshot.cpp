// Renders the main window to PNG files, for the README and for a look at the
// layout: screenshot OUTDIR [--tcp 127.0.0.x] [--caption] [--service-pages] [PAGE ...]. With a
// virtual matrix address it connects and reads the status first; --caption
// draws the window's caption above it.
#include "boardinfoform.h"
#include "edidpage.h"
#include "mainwindow.h"
#include "pagecontrol.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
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
    // --service-pages: every hidden page and group shown, as View > Service Pages does.
    const bool servicePages = args.removeAll(QStringLiteral("--service-pages")) > 0;
    // --board-form: the Merge Firmware page's form filled as for a board item.
    const bool boardForm = args.removeAll(QStringLiteral("--board-form")) > 0;
    // --read-edid N / --compare-edid N: the EDID page reads output N into its
    // table, then compares it with output N (needs --tcp).
    auto number = [&args](const QString &option) {
        const int at = int(args.indexOf(option));
        if (at < 0 || at + 1 >= args.size())
            return 0;
        const int n = args[at + 1].toInt();
        args.remove(at, 2);
        return n;
    };
    const int readEdid = number(QStringLiteral("--read-edid"));
    // --show-edid FILE: the EDID page's table shows FILE as an open would.
    QString showEdid;
    if (const int at = int(args.indexOf(QStringLiteral("--show-edid"))); at >= 0 && at + 1 < args.size()) {
        showEdid = args[at + 1];
        args.remove(at, 2);
    }
    const int compareEdid = number(QStringLiteral("--compare-edid"));
    // --hold N: keep the window on screen N seconds at the end, for a capture
    // of the whole screen with the window manager's frame.
    const int hold = number(QStringLiteral("--hold"));
    // --fail-connect ADDRESS: connect to an address where nothing answers (the
    // status panel ends red), then press Read on the EDID page with no output
    // chosen (the message panel says so): a failure and a message side by side.
    QString failConnect;
    if (const int at = int(args.indexOf(QStringLiteral("--fail-connect"))); at >= 0 && at + 1 < args.size()) {
        failConnect = args[at + 1];
        args.remove(at, 2);
    }
    QDir().mkpath(out);
    QTemporaryDir folder;
    TForm1 window(folder.path());
    window.setServicePages(servicePages);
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
        EdidPage *edid = window.edidPage();
        if (!showEdid.isEmpty()) {
            QFile file(showEdid);
            if (file.open(QIODevice::ReadOnly))
                edid->ShowEdid(file.readAll());
        }
        if (readEdid > 0) {
            edid->cbReadEDIDDataOutput->setCurrentIndex(readEdid);
            edid->btnReadEDIDDataClick();
        }
        if (compareEdid > 0) {
            edid->cbCompareEDID->setCurrentIndex(compareEdid);
            edid->btnCompareEDIDClick();
        }
    }
    if (!failConnect.isEmpty()) {
        GeneralPage *g = window.general();
        g->cbLANDevice->setCurrentIndex(g->addDeviceEntry(
            QStringLiteral("[Matrix] - [Static IP] - [%1] - [0.0.0.0] - [255.0.0.0] - [00-1C-91-03-A2-11] - "
                           "[Same Subnet]")
                .arg(failConnect)));
        g->cbLANDeviceChange();
        g->btnConnectClick();
        window.edidPage()->btnReadEDIDDataClick();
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
    if (hold > 0) {
        QTimer::singleShot(hold * 1000, &app, &QApplication::quit);
        app.exec();
    }
    return 0;
}
