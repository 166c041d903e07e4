#include "constants.h"

#include <QDir>
#include <unistd.h>

QString Constants::virtualPortFolder()
{
    // Per user, so that two users on one machine do not see each other's lines.
    return QDir::tempPath() + QStringLiteral("/matrixsim-ports-") + QString::number(::getuid());
}
