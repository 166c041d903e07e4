#pragma once

#include "boardreads.h"
#include "messagepane.h"

#include <QList>
#include <QString>
#include <QStringList>

class BoardTree;
struct BoardNode;
class Prompts;
class UnitHost;

// Where a product-information read shows itself: the pane (mmoPI), the gauge
// (tsgPI) and the controls that stay disabled while it runs.
class ProductInfoView : public MessagePane {
public:
    virtual void clearPane() = 0;
    virtual void setProgress(int percent) = 0;
    virtual int progress() const = 0;
    virtual void setCaption(const QString &caption) = 0;
    virtual void setBusy(bool busy) = 0;
};

// What one board answered, kept for the service report.
struct BoardReport {
    quint8 pcbType = 0;
    quint8 subIndex = 0;
    QString listedName;              // the name it was asked under
    std::optional<BootCodeInfo> bootCode;
    bool boardInfoAsked = false;     // boot code answered with valid board information
    BoardReads::BoardInfoRead info;  // as received
    QString fault;                   // why the received block was refused
    bool ok = false;                 // board information read and sound
    BoardEntry own;                  // the first board entry of its own block (ok only)
    bool probed = false;             // asked because the main board could not list the unit
    const BoardNode *node = nullptr; // the node that shows it

    // "read", "no answer", "no board information", "read failed", "damaged".
    QString state() const;
};

// "&Read Information" of the Product Information page, after its
// confirmation: reads the main board, decides the scope, reads every board the
// main board lists (or probes the usual ones) and builds the board tree.
class ProductInfoReader {
public:
    enum class Scope { AllBoards, MainOnly, Nothing };

    static const QString ConfirmText;

    ProductInfoReader(UnitHost &host, Prompts &prompts, BoardTree &tree, ProductInfoView &view);

    // One whole run; true when it ends with "Done".
    bool read();
    bool reading() const { return m_reading; }
    bool failed() const { return m_failed; }
    Scope scope() const { return m_scope; }
    // Every status-panel text the run set, in order; the last is the verdict.
    const QStringList &statusTexts() const { return m_statusTexts; }
    const QList<BoardReport> &boards() const { return m_boards; }
    // The power state the run found: on, off, or nothing (not asked or no reply).
    std::optional<bool> power() const { return m_power; }

    // The fixed name of a board type: "MAIN", "SLAVE", ..., "OUTPUT"; empty
    // for types without one.
    static QString fixedName(quint8 pcbType);

private:
    BoardReport ReadBoardPI(quint8 pcbType, quint8 subIndex);
    void AddBoardNode(const QString &name, quint8 pcbType, BoardReport &board, int quantity, quint8 subIndex);
    void fillBoard(BoardNode *node, const BoardReport &board, quint8 pcbType, int quantity);
    void status(const QString &text, bool blink);
    void readListedBoards(const BoardReport &main);
    void probeUsualBoards();

    UnitHost &m_host;
    Prompts &m_prompts;
    BoardTree &m_tree;
    ProductInfoView &m_view;
    bool m_reading = false;
    bool m_failed = false;
    Scope m_scope = Scope::Nothing;
    std::optional<bool> m_power;
    QStringList m_statusTexts;
    QList<BoardReport> m_boards;
};
