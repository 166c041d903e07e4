#pragma once

#include <QString>

// True when a file can be created in the folder. The probe name is padded with
// random capitals to 240 characters (folder included) plus ".tmp", so that the
// test also fails where long paths cannot be created.
bool FolderIsWritable(const QString &folder);

// The probe name FolderIsWritable tries first (exposed for tests).
QString writableProbeName(const QString &folder);
