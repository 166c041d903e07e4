#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One firmware item of a package for a test unit: a board type, its processor
// and the values the merge writes into its part.
struct UnitItem {
    QByteArray board;       // board name, also the item's name in its board entry
    quint8 pcbType = 0;
    quint8 quantity = 1;
    quint8 mcu = 1;
    quint8 solution = 0x01;
    quint8 version = 'A';
    quint8 from = 'A';
    quint8 to = 'A';
    quint8 ver1 = 1;
    quint8 ver2 = 7;
    quint8 includeBI = 1;
    quint8 overwriteSC = 0;
    quint8 defaultFW = 1;
    QByteArray specialCode; // bytes, two per code
    QByteArray image;       // plain; empty: a part without an image
};

// The items of the virtual matrix's default unit (main board, slave, IR
// matrix, front panel, IDIR, eight input and eight output cards), with images
// of the given sizes: main, each of the four single boards, input card,
// output card.
QList<UnitItem> defaultUnitItems(int mainSize, int singleSize, int inputSize, int outputSize);

QByteArray testImage(int size, int seed);

struct BuiltPackage {
    bool ok = false;
    QString path;
    QByteArray bytes;
    QString error;
};

// Writes the images into folder, builds the merge tree of the items (every
// node checked) and merges it with the merge procedure into folder.
BuiltPackage mergeUnitPackage(const QList<UnitItem> &items, const QString &folder);
