#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class DeviceModel;
class VirtualMatrix;

// The routing side of the virtual matrix as its console shows it.
namespace SimRouting {

// "routes (output<-input): 1<-1 2<-2 ..." for the matrix's outputs.
QString statusLine(const DeviceModel &model);
// Console lines this area adds to help.
QString helpLines();
// "route OUTPUT INPUT" sets a route as the front panel would (any byte, to try
// strange answers); nothing when the line is not a routing command.
std::optional<QString> console(VirtualMatrix &sim, const QStringList &words);

} // namespace SimRouting
