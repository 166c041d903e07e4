#include "mainwindow.h"

#include <QApplication>
#include <QDir>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("matrixtool"));
    // No display name: the platform would append it to the caption, which must
    // read exactly as the window sets it.

    TForm1 window(QCoreApplication::applicationDirPath());
    if (window.neverShow())
        return 0;
    // Service staff reach the pages this edition hides.
    if (app.arguments().contains(QLatin1String("--service-pages")))
        window.setServicePages(true);
    window.show();
    return app.exec();
}
