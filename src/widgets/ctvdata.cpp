/*
 * Wraps the check tree view around a BoardTree created as this widget's child and forwards the
 * add, sub-add and delete operations to it. The PI variant switches check boxes off.
 */
#include "ctvdata.h"

#include "boardtree.h"

TCTVData::TCTVData(QWidget *parent) : TCheckTreeview(parent), m_data(new BoardTree(this))
{
    setBoardTree(m_data);
}

BoardNode *TCTVData::AddItem(Prompts &prompts)
{
    return m_data->AddItem(prompts);
}

BoardNode *TCTVData::AddSubItem(Prompts &prompts)
{
    return m_data->AddSubItem(prompts);
}

bool TCTVData::DeleteItem(Prompts &prompts)
{
    return m_data->DeleteItem(prompts);
}

TCTVDataPI::TCTVDataPI(QWidget *parent) : TCTVData(parent)
{
    tree().setCheckable(false);
}
