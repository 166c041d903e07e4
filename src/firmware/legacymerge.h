#pragma once

#include "legacyfw.h"

#include <QString>
#include <array>

class MessagePane;
class Prompts;

// The hidden legacy merge page without its widgets: one image file per
// processor slot (the card images go to all eight cards), merged into a ".fw".
namespace LegacyMerge {

struct SlotFields {
    QString path;   // trimmed by the merge
    QString ver1;   // rewritten with the byte the merge used
    QString ver2;
    QString mcuPcb; // the "MCU&,PCB" text, shown in the file name
    QString folder; // the folder the slot's open button last used
};

struct Fields {
    std::array<SlotFields, LegacyFw::SlotCount> bySlot; // by LegacyFw::Slot
    QString productName;
    QString dateStamp;
    QString programFolder; // ends with "/"
};

struct Outcome {
    enum Status { NothingMerged, Cancelled, Saved, Failed };
    Status status = NothingMerged;
    QString path;
};

// A version field as a byte: empty or not a number is 0, only the first three
// characters count, 256 and more is 255.
quint8 versionByte(const QString &field);

// Merges the slots in the order main, slave, IR matrix, front panel, IDIR,
// input cards, output cards; reports each step to the pane and asks before
// replacing a file. The fields are rewritten as the merge used them.
Outcome merge(Fields &fields, Prompts &prompts, MessagePane &pane);

} // namespace LegacyMerge
