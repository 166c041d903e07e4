/*
 * Support for the firmware tests. Fixture bytes come from hex text files under FW_FIXTURES.
 * buildSampleTree creates a two-board BoardTree and writes the firmware images, generated by
 * sampleImage, into a given folder. Each leaf item's FWFile names the file written for it.
 */
#include "fwfixtures.h"

#include "boardtree.h"
#include "hex.h"

#include <QFile>

QByteArray fixtureBytes(const QString &name)
{
    // A missing fixture aborts the run with qFatal. Lines starting with '#' are skipped, and the
    // rest are joined with spaces before fromHex.
    QFile f(QStringLiteral(FW_FIXTURES "/") + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("fixture %s missing", qPrintable(name));
    QString hex;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (!line.startsWith('#'))
            hex += QString::fromLatin1(line) + QLatin1Char(' ');
    return fromHex(hex);
}

BoardNode *addNode(BoardTree &tree, BoardNode *parent, const QString &name, bool checked)
{
    BoardNode *n = tree.appendNode(parent);
    n->data.name = name.toLatin1();
    n->caption = name;
    n->checked = checked;
    return n;
}

QByteArray sampleImage(int size, int seed)
{
    QByteArray b(size, '\0');
    // The output depends only on size and seed, and the i >> 5 term shifts the pattern by one
    // every 32 bytes: with seed 1, byte 0 is 13 and byte 32 is 238.
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 7 + seed * 13 + (i >> 5)) & 0xFF);
    return b;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // True only when the file opens and every byte is written.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

SampleTree buildSampleTree(BoardTree &tree, const QString &folder)
{
    SampleTree s;
    // The main board (quantity 1) holds an ARM node with one item and a 300-byte image. The input
    // board (quantity 2) holds an MCU51 node with one item and a 1000-byte image.
    s.mainBoard = addNode(tree, nullptr, QStringLiteral("Main"));
    s.mainBoard->data.PCBType = 0;
    s.mainBoard->data.Quantity = 1;
    s.arm = addNode(tree, s.mainBoard, QStringLiteral("ARM"));
    s.arm->data.MCUType = 3;
    s.mainItem = addNode(tree, s.arm, QStringLiteral("Main"));
    BoardNodeData &m = s.mainItem->data;
    m.Solution = 0x1A;
    m.PCBVersion = 'B';
    m.PCB_Ver_From = 'A';
    m.PCB_Ver_To = 'C';
    m.Ver1 = 1;
    m.Ver2 = 5;
    m.IncludeBI = 1;
    m.DefaultFW = 1;
    m.SpecialCode = QByteArray::fromHex("00A11F00");
    m.FWFile = folder + QStringLiteral("/main.bin");
    writeFile(m.FWFile, sampleImage(300, 1));

    s.inputBoard = addNode(tree, nullptr, QStringLiteral("Input"));
    s.inputBoard->data.PCBType = 5;
    s.inputBoard->data.Quantity = 2;
    s.mcu51 = addNode(tree, s.inputBoard, QStringLiteral("MCU51"));
    s.mcu51->data.MCUType = 2;
    s.inputItem = addNode(tree, s.mcu51, QStringLiteral("Input"));
    BoardNodeData &i = s.inputItem->data;
    i.Solution = 0x03;
    i.PCBVersion = 'A';
    i.PCB_Ver_From = 'A';
    i.PCB_Ver_To = 'A';
    i.Ver1 = 2;
    i.Ver2 = 12;
    i.OverwriteSC = 1;
    i.SpecialCode.clear();
    i.FWFile = folder + QStringLiteral("/input.bin");
    writeFile(i.FWFile, sampleImage(1000, 2));
    return s;
}
