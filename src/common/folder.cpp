/*
 * Gives two helpers for choosing where settings live. One tests whether a folder is writable by
 * creating and removing a long-named temporary file; the other chooses between the program's own
 * folder and a per-user data folder.
 */
#include "folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

QString writableProbeName(const QString &folder)
{
    QString base = folder;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    // Example: folder "/tmp" becomes "/tmp/" of 5 characters, so 235 random letters follow and
    // ".tmp" makes 244. A base already 240 long or more gets no letters.
    const int pad = qMax(0, 240 - int(base.size()));
    QString name = base;
    name.reserve(240 + 4);
    for (int i = 0; i < pad; ++i)
        name += QChar(QLatin1Char('A' + char(QRandomGenerator::global()->bounded(26))));
    return name + QStringLiteral(".tmp");
}

bool FolderIsWritable(const QString &folder)
{
    QString candidate = writableProbeName(folder);
    // Draws new names until one does not exist; NewOnly also refuses the open if a file appears in
    // between.
    while (QFile::exists(candidate))
        candidate = writableProbeName(folder);
    QFile probe(candidate);
    if (!probe.open(QIODevice::NewOnly | QIODevice::WriteOnly))
        return false;
    probe.close();
    probe.remove();
    return true;
}

QString settingsFolderFor(const QString &programDir)
{
    const QDir bin(programDir);
    // Without a share/matrixtool folder beside the program's parent, the program's own folder is
    // used.
    if (!QFileInfo(bin.absoluteFilePath(QStringLiteral("../share/matrixtool"))).isDir())
        return programDir;
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as is an empty one.
    if (data.isEmpty() || !QDir::isAbsolutePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    const QString folder = data + QStringLiteral("/matrixtool");
    // A folder that cannot be made is refused by the writable-folder test.
    QDir().mkpath(folder);
    return folder;
}
