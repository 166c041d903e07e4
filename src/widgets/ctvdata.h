#pragma once

#include "checktreeview.h"

class Prompts;

// The board tree control: owns its BoardTree (one node data record per node,
// freed with its node) and offers the editing operations.
class TCTVData : public TCheckTreeview {
    Q_OBJECT
public:
    explicit TCTVData(QWidget *parent = nullptr);

    BoardTree &tree() { return *m_data; }
    const BoardTree &tree() const { return *m_data; }

    BoardNode *AddItem(Prompts &prompts);
    BoardNode *AddSubItem(Prompts &prompts);
    bool DeleteItem(Prompts &prompts);

private:
    BoardTree *m_data;
};

// The same tree without check boxes (product information).
class TCTVDataPI : public TCTVData {
    Q_OBJECT
public:
    explicit TCTVDataPI(QWidget *parent = nullptr);
};
