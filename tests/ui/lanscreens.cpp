// Renders the network-module dialogs to PNG files for a look at their layout:
// lanscreens OUTDIR. Two virtual matrices on 127.0.12.81 and .82 answer the
// searches; the window's broadcast goes to the first of them only, so nothing
// leaves the loopback network. Not a test.
#include "editlandialog.h"
#include "enteryesdialog.h"
#include "mainwindow.h"
#include "pagecontrol.h"
#include "searchdialog.h"
#include "bytefield.h"
#include "timing.h"
#include "virtualmatrix.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        fprintf(stderr, "usage: lanscreens OUTDIR\n");
        return 2;
    }
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(16);
    QApplication::setFont(font);
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    // Short passes: the pictures, not the waiting.
    TimingProfile::current().moduleTickMs = 20;

    VirtualMatrix b, a;
    b.module().tag = "Hall B";
    a.module().tag = "Meeting room A";
    const QHostAddress addressB(QStringLiteral("127.0.12.81")), addressA(QStringLiteral("127.0.12.82"));
    if (!b.listenTcp(addressB) || !b.openModule(addressB) || !a.listenTcp(addressA) || !a.openModule(addressA)) {
        fprintf(stderr, "lanscreens: cannot start the virtual matrices: %s%s\n", qPrintable(b.errorString()),
                qPrintable(a.errorString()));
        return 1;
    }

    QTemporaryDir folder;
    TForm1 window(folder.path());
    window.link().setUdpBindAddress(QHostAddress(QStringLiteral("127.0.12.80")));
    window.link().setBroadcastAddress(addressB.toString());
    window.show();
    QApplication::processEvents();

    TfrmSearch *search = window.frmSearch();
    // shoot processes pending events first, so text set just before it is painted into the grab;
    // each picture goes to OUTDIR/NAME.png, for example search-2-typed becomes
    // OUTDIR/search-2-typed.png.
    auto shoot = [&](QWidget *w, const QString &name) {
        QApplication::processEvents();
        w->grab().save(out + QLatin1Char('/') + name + QStringLiteral(".png"));
    };
    // Each state once, then on to the next.
    QObject::connect(search, &TfrmSearch::stateShown, search, [&](int state) {
        // Handling is deferred past the signal so the state is drawn before the grab; the
        // Searching state gets 60 ms so the search has run a little before its picture is taken.
        QTimer::singleShot(state == TfrmSearch::Searching ? 60 : 0, search, [&, state] {
            shoot(search, QStringLiteral("search-%1").arg(state));
            switch (state) {
            case TfrmSearch::Found:
                // Declining the found module lets the dialog move on to its later states.
                search->btnNo->click();
                break;
            case TfrmSearch::Manual:
                search->edtIPField[0]->setText(QStringLiteral("127"));
                search->edtIPField[1]->setText(QStringLiteral("0"));
                search->edtIPField[2]->setText(QStringLiteral("12"));
                search->edtIPField[3]->setText(QStringLiteral("82"));
                shoot(search, QStringLiteral("search-2-typed"));
                search->btnGO->click();
                break;
            case TfrmSearch::Complete:
                // Done closes the dialog, which ends this first pass.
                search->btnDone->click();
                break;
            default:
                break;
            }
        });
    });
    // The handler above drives every dialog state; the window's picture is taken once this click
    // returns.
    window.general()->btnSearchDevice->click();
    shoot(&window, QStringLiteral("general-after-search"));

    // The other three panels: cancelled and nothing found.
    QObject::disconnect(search, nullptr, nullptr, nullptr);
    window.link().setBroadcastAddress(QStringLiteral("127.0.12.89"));
    QObject::connect(search, &TfrmSearch::stateShown, search, [&](int state) {
        QTimer::singleShot(0, search, [&, state] {
            if (state == TfrmSearch::Manual) {
                search->edtIPField[0]->setText(QStringLiteral("127"));
                search->edtIPField[1]->setText(QStringLiteral("0"));
                search->edtIPField[2]->setText(QStringLiteral("12"));
                // The manual address is also .89, so the manual try fails too and the NoneFound
                // state is reached.
                search->edtIPField[3]->setText(QStringLiteral("89"));
                search->btnGO->click();
            } else if (state == TfrmSearch::NoneFound) {
                shoot(search, QStringLiteral("search-5"));
                search->btnCloseOfEnd->click();
            }
        });
    });
    window.general()->btnSearchDevice->click();
    // The second pass's handler is dropped first, so only the third pass's handler answers this
    // search.
    QObject::disconnect(search, nullptr, nullptr, nullptr);
    QObject::connect(search, &TfrmSearch::stateShown, search, [&](int state) {
        QTimer::singleShot(0, search, [&, state] {
            // Stop is pressed 200 ms into the search to reach the Cancelled state.
            if (state == TfrmSearch::Searching)
                QTimer::singleShot(200, search, [&] { search->btnStop->click(); });
            else if (state == TfrmSearch::Cancelled) {
                shoot(search, QStringLiteral("search-3"));
                search->btnStopThenClose->click();
            }
        });
    });
    window.general()->btnSearchDevice->click();

    // The configuration dialog, filled from the chosen entry, both ways.
    TfrmEditLAN *edit = window.frmEditLAN();
    // The timer is armed before the dialog opens, so it fires while the dialog is on screen;
    // reject closes it without applying the DHCP choice.
    QTimer::singleShot(50, edit, [&] {
        shoot(edit, QStringLiteral("editlan-static"));
        edit->rbDHCP->click();
        shoot(edit, QStringLiteral("editlan-auto"));
        edit->reject();
    });
    window.btnConfigClick();
    TfrmEnterYes *yes = window.frmEnterYes();
    QTimer::singleShot(50, yes, [&] {
        shoot(yes, QStringLiteral("enteryes"));
        yes->reject();
    });
    // exec runs until the timer above rejects the dialog 50 ms later.
    yes->exec();
    // The service pages are shown so that the tsIR page can be made current.
    window.setServicePages(true);
    window.pages()->setCurrentWidget(window.findChild<QWidget *>(QStringLiteral("tsIR")));
    shoot(&window, QStringLiteral("advanced"));
    window.flags().CommandReady = true;
    window.close();
    printf("lanscreens: pictures in %s\n", qPrintable(out));
    return 0;
}
