#pragma once

#include <QString>

class BoardTree;
struct BoardNode;
class Prompts;

// The board-information form as values: list positions and edit texts. The page
// copies its controls into this and back; showing and applying are done here so
// that they run without a window.
struct BoardForm {
    // List positions: 0 is "Select". PCB Type lists "0".."32", MCU Type and
    // Quantity "1".."32", the version lists "A".."Z".
    static constexpr int PCBTypeItems = 33;
    static constexpr int MCUTypeItems = 32;
    static constexpr int QuantityItems = 32;
    static constexpr int LetterItems = 26;
    static constexpr int NameMaxLength = 31;
    static constexpr int SolutionMaxLength = 2;
    static constexpr int VerMaxLength = 3;

    bool includeBI = false;
    QString name;
    int pcbType = 0;
    int mcuType = 0;
    QString solution;
    int quantity = 0;
    int pcbVersion = 0;
    bool overwriteSC = false;
    QString specialCode;
    int verFrom = 0;
    int verTo = 0;
    QString fwFile;
    QString ver1;
    QString ver2;
    bool defaultFW = false;
};

// Which controls (with their labels) are enabled for a node of a level.
struct BoardFormEnable {
    bool includeBI = false;
    bool name = false;
    bool pcbType = false;
    bool mcuType = false;
    bool solution = false;
    bool quantity = false;
    bool pcbVersion = false;
    bool overwriteSC = false; // also depends on Include Board Information
    bool specialCode = false;
    bool verRange = false;
    bool firmware = false; // file name, file button, Ver1, Ver2, default firmware
};

BoardFormEnable formEnableFor(int level);
// "Overwrite Special Code" is usable exactly when "Include Board Information" is off.
bool overwriteScEnabled(int level, bool includeBI);

// The form for a node (an empty form for none); also sets the node's caption to
// its name, as showing a node does.
BoardForm showNode(BoardTree &tree, BoardNode *node);

// Stores the form into the node with every check and message of "&Apply".
// Returns true when the name field should take the focus.
bool applyForm(BoardTree &tree, BoardNode *node, const BoardForm &form, Prompts &prompts);

// Letters of the version lists: position 1 is 'A'.
int letterIndex(quint8 code);
quint8 letterCode(int index);
