#pragma once

#include <QString>

// True when a file can be created in the folder. The probe name is padded with
// random capitals to 240 characters (folder included) plus ".tmp", so that the
// test also fails where long paths cannot be created.
bool FolderIsWritable(const QString &folder);

// The probe name FolderIsWritable tries first (exposed for tests).
QString writableProbeName(const QString &folder);

// Where the tool keeps Settings.ini. Run from where it was built or copied to,
// that is the program's own folder. Installed (the program in <prefix>/bin
// beside <prefix>/share/matrixtool, as the package lays it out) its folder is
// the system's and not writable: each user's settings live in the per-user
// data folder ($XDG_DATA_HOME/matrixtool, ~/.local/share/matrixtool), which is
// created here.
QString settingsFolderFor(const QString &programDir);
