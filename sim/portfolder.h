#pragma once

#include <QString>

// The folder where running virtual matrices publish their serial lines as
// symbolic links to their pseudo-terminals; the tool's port list shows them.
namespace PortFolder {

constexpr const char *NamePrefix = "ttyVM";
constexpr int MaxNameLength = 64;

QString folder();
// A line name must be a plain file name: letters, digits, '.', '_', '-'.
bool isValidName(const QString &name);
// Removes the links whose target no longer exists (left by a matrix that was
// killed); returns how many went.
int removeStaleLinks(const QString &folder);
// Creates folder/name -> target. An empty name takes the first free ttyVM<n>.
// Returns the link's path, or empty with the reason in *error.
QString publish(const QString &folder, const QString &target, const QString &name, QString *error);
// Points an existing link at a new target in one step.
bool repoint(const QString &linkPath, const QString &target, QString *error);
// Removes the link if it still points at target (another matrix may have
// taken the name since).
void unpublish(const QString &linkPath, const QString &target);

} // namespace PortFolder
