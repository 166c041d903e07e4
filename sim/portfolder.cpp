/*
 * Keeps the folder of line links that the tool's port list reads. publish creates a symbolic link
 * to a pseudo-terminal, under a requested name or under the first free ttyVM<n>. repoint swaps an
 * existing link's target by renaming a hidden temporary link over it, and unpublish removes a link
 * only while it still points at the caller's target. removeStaleLinks clears links whose target
 * has vanished, so that names held by killed matrices become free again. All of it uses raw POSIX
 * calls on names encoded with QFile::encodeName.
 */
#include "portfolder.h"

#include "constants.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace PortFolder {

namespace {
// Upper bound on the numbered names publish tries: ttyVM0 up to ttyVM999.
constexpr int MaxLinks = 1000;

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

QString readLink(const QString &path)
{
    char buffer[4096];
    // readlink does not terminate the text, so the result is built from the returned length n; any
    // failure, such as the path not being a link, gives an empty string.
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buffer, sizeof buffer - 1);
    return n < 0 ? QString() : QFile::decodeName(QByteArray(buffer, int(n)));
}
} // namespace

QString folder()
{
    return Constants::virtualPortFolder();
}

bool isValidName(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.-]*$"));
    return name.size() <= MaxNameLength && re.match(name).hasMatch();
}

int removeStaleLinks(const QString &dir)
{
    int removed = 0;
    // QDir::System is included so that dangling links, which Files alone does not list, are seen
    // as well.
    const QStringList names = QDir(dir).entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const QByteArray path = QFile::encodeName(dir + QLatin1Char('/') + name);
        struct stat link {};
        struct stat target {};
        // lstat examines the link itself, so regular files and anything else in the folder are
        // passed over.
        if (::lstat(path.constData(), &link) != 0 || !S_ISLNK(link.st_mode))
            continue;
        // stat follows the link, and the link is removed only when that fails with ENOENT, that
        // is, its target is gone; a live target or any other error, such as a permission failure,
        // keeps the link.
        if (::stat(path.constData(), &target) == 0 || errno != ENOENT)
            continue;
        if (::unlink(path.constData()) == 0)
            ++removed;
    }
    return removed;
}

// The folder is created on demand; mkpath also succeeds when it already exists.
QString publish(const QString &dir, const QString &target, const QString &name, QString *error)
{
    if (!QDir().mkpath(dir)) {
        *error = QStringLiteral("cannot create the folder %1").arg(dir);
        return {};
    }
    const QByteArray targetBytes = QFile::encodeName(target);
    // On failure, tryName sets *taken for EEXIST and writes *error only for other errors, so the
    // numbered search can pass names in use without leaving a message behind.
    auto tryName = [&](const QString &candidate, bool *taken) -> QString {
        const QString path = dir + QLatin1Char('/') + candidate;
        if (::symlink(targetBytes.constData(), QFile::encodeName(path).constData()) == 0)
            return path;
        *taken = errno == EEXIST;
        if (!*taken)
            *error = QStringLiteral("cannot create %1: %2").arg(path, errnoText());
        return {};
    };

    if (!name.isEmpty()) {
        if (!isValidName(name)) {
            *error = QStringLiteral("\"%1\" is not a usable line name (letters, digits, '.', '_', '-')").arg(name);
            return {};
        }
        bool taken = false;
        const QString path = tryName(name, &taken);
        // A requested name is never replaced by a numbered one: if it already exists, the call
        // fails with this reason.
        if (path.isEmpty() && taken)
            *error = QStringLiteral("%1/%2 is in use by another virtual matrix").arg(dir, name);
        return path;
    }
    for (int n = 0; n < MaxLinks; ++n) {
        bool taken = false;
        const QString path = tryName(QLatin1String(NamePrefix) + QString::number(n), &taken);
        // Stops at the first link made, or at the first error other than EEXIST, whose reason
        // tryName has already set; e.g. with ttyVM0 and ttyVM1 present, ttyVM2 is created.
        if (!path.isEmpty() || !taken)
            return path;
    }
    *error = QStringLiteral("no free line name in %1").arg(dir);
    return {};
}

bool repoint(const QString &linkPath, const QString &target, QString *error)
{
    // A hidden name, so that a port list read meanwhile does not show it.
    const QFileInfo link(linkPath);
    // e.g. /folder/ttyVM0 is built as /folder/.ttyVM0.new beside it.
    const QString temporary = link.path() + QStringLiteral("/.") + link.fileName() + QStringLiteral(".new");
    const QByteArray tmp = QFile::encodeName(temporary);
    ::unlink(tmp.constData());
    // rename replaces the old link in one step, so a reader sees either the old target or the new
    // one, never a missing link.
    if (::symlink(QFile::encodeName(target).constData(), tmp.constData()) != 0
        || ::rename(tmp.constData(), QFile::encodeName(linkPath).constData()) != 0) {
        *error = QStringLiteral("cannot re-point %1: %2").arg(linkPath, errnoText());
        ::unlink(tmp.constData());
        return false;
    }
    return true;
}

void unpublish(const QString &linkPath, const QString &target)
{
    // An empty path, as left after a failed publish or a close, is skipped.
    if (!linkPath.isEmpty() && readLink(linkPath) == target)
        ::unlink(QFile::encodeName(linkPath).constData());
}

} // namespace PortFolder
