#pragma once

#include "frame.h"

#include <QString>

// A firmware part as the window names it: the identity and version words that
// travel with PartProgress, PartWriteFailed and LinkTransferDone, packed from
// the part header, and the texts built from them.
namespace PartIdentity {

// Low byte: low byte of p1 (part number); second byte: the command byte; top
// byte: low byte of p2 (board instance), kept only for the direct form.
quint32 identity(const Frame::Bytes13 &header, bool withInstance);
// Low byte: low byte of p4; second byte: low byte of p3.
quint32 version(const Frame::Bytes13 &header);

// "Write to Part_2.5.3 ver1.7 failed"
QString writeFailedLine(qint64 identity, qint64 version);
// "Upgrading Part_2.5.3", the caption of the upgrade gauge
QString progressCaption(qint64 identity);

} // namespace PartIdentity
