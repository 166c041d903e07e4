// Legacy ".fw" files: the walk takes intact blocks back to back from the start
// and names the offset where it stops; the upgrade tree lists only what the
// walk found; the legacy preparation finds a block for every board of the tree
// and builds a stream that the transfer reads whole ("Bad FW file!" never
// shows); without a matrix nothing is reported as upgraded.
#include "boardtree.h"
#include "fuzzsupport.h"
#include "kvcomcontrol.h"
#include "legacyfw.h"
#include "prompts.h"
#include "upgrade.h"
#include "upgradetree.h"

namespace {

// A window without a matrix: the serial port is never opened.
class OfflineHost : public UpgradeHost, public UpgradeView, public Prompts, public LinkEventSink {
public:
    // The link is built on m_flags and on this host as its event sink; m_flags is declared before
    // m_link, so the flags exist before the link gets their address.
    OfflineHost() : m_link(&m_flags, this) { m_link.setControlMode(TKvCOMControl::cmCOM); }

    // Every command gets an empty reply record, as no matrix ever answers.
    ReplyRecord SendCommand(const QString &, quint8, quint8, quint16, quint16, quint16, quint16) override { return {}; }
    ReplyRecord SendPoweredCommand(const QString &, quint8, quint8, quint16, quint16, quint16, quint16) override
    {
        return {};
    }
    void ShowStatus(int, const QString &, bool) override {}
    // Connecting always fails, so an upgrade can prepare its stream but never reach a device.
    bool ensureConnected() override { return false; }
    TKvCOMControl &link() override { return m_link; }
    LinkFlags &flags() override { return m_flags; }
    void setQuietStatus(bool) override {}
    Prompts &prompts() override { return *this; }

    void information(const QString &, const QString &) override {}
    void warning(const QString &, const QString &) override {}
    void error(const QString &, const QString &) override {}
    // Every question is answered yes, so the upgrade goes on past its prompts to preparation.
    bool confirm(const QString &, const QString &) override { return true; }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &, const QString &) override { return {}; }

    // The pane keeps every line the upgrade shows, so the checks below can look for "Bad FW file!"
    // and put the lines into their messages.
    void addLine(const QString &line) override { pane << line; }
    void clearPane() override { pane.clear(); }
    void setGaugeCaption(const QString &) override {}
    void setGaugePosition(int) override {}
    void forgetPartPercent() override {}

    void linkEvent(const LinkEvent &) override {}

    QStringList pane;

private:
    // Must stay declared before m_link.
    LinkFlags m_flags;
    TKvCOMControl m_link;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::needApp();
    Fuzz::quietMessages();
    const QByteArray file(reinterpret_cast<const char *>(data), qsizetype(size));

    const LegacyFw::Walk walk = LegacyFw::walk(file);
    // Where the next intact block has to begin, since the walk takes blocks back to back from
    // offset 0.
    qsizetype at = 0;
    for (const LegacyFw::Block &b : walk.blocks) {
        FUZZ_PROMISE(b.offset == at, QStringLiteral("a block at %1, expected at %2").arg(b.offset).arg(at));
        FUZZ_PROMISE(headerChecksumOk(QByteArrayView(file).sliced(at, PartLayout::HeaderSize)),
                     QStringLiteral("a block with a wrong header checksum at %1").arg(at));
        FUZZ_PROMISE(b.imageOffset == at + PartLayout::HeaderSize, QStringLiteral("image offset"));
        // The next block starts right after this one's image: a block at 0 with a 100-byte image
        // puts the next at HeaderSize + 100.
        at = b.imageOffset + qsizetype(b.imageLength);
        FUZZ_PROMISE(at <= file.size(), QStringLiteral("an image past the end of the file"));
        // Scrambling the plain image must give back the exact bytes stored in the file.
        FUZZ_PROMISE(ScrambleImage(b.plainImage(file)) == file.mid(b.imageOffset, b.imageLength),
                     QStringLiteral("scrambling does not restore the image at %1").arg(b.imageOffset));
    }
    // A damaged walk must stop exactly at the end of the last intact block and say why.
    if (walk.damaged) {
        FUZZ_PROMISE(walk.damagedAt == at, walk.fault);
        FUZZ_PROMISE(!walk.fault.isEmpty(), QStringLiteral("damage without a message"));
    } else {
        FUZZ_PROMISE(at == file.size(), QStringLiteral("%1 of %2 bytes walked").arg(at).arg(file.size()));
    }

    // One host serves every input; its flags are reset so that nothing from the last input carries
    // over.
    static OfflineHost host;
    host.flags() = LinkFlags{};
    BoardTree tree;
    FirmwareUpgrade upgrade(host, host, tree);
    const FirmwareUpgrade::Opened opened = upgrade.openBytes(QStringLiteral("fuzz.fw"), file);
    FUZZ_PROMISE(opened.ok, opened.error);
    FUZZ_PROMISE(opened.damaged == walk.damaged, opened.damage);
    FUZZ_PROMISE(upgrade.savedCaptions().size() == tree.count(), QStringLiteral("captions not saved"));
    int leaves = 0;
    // Boards are the nodes without children; there can be no more of them than the walk found
    // blocks.
    for (const BoardNode *n : tree.nodes())
        leaves += n->hasChildren() ? 0 : 1;
    FUZZ_PROMISE(leaves <= walk.blocks.size(), QStringLiteral("%1 boards from %2 blocks").arg(leaves).arg(walk.blocks.size()));

    // Runs with default options, answering yes to every prompt; with no connection it must not
    // succeed.
    const UpgradeOutcome out = upgrade.upgrade(UpgradeOptions{});
    FUZZ_PROMISE(!out.succeeded(), QStringLiteral("an upgrade without a matrix succeeded"));
    FUZZ_PROMISE(!host.pane.contains(QStringLiteral("Bad FW file!")), QStringLiteral("the prepared stream is broken"));
    // An empty tree has to end as NothingSelected and prepares no stream to check.
    if (tree.isEmpty()) {
        FUZZ_PROMISE(out.ended == UpgradeOutcome::Ended::NothingSelected, QStringLiteral("an empty tree upgraded"));
        return 0;
    }
    FUZZ_PROMISE(out.preparationOk, QStringLiteral("a board of the tree found no block: ") + host.pane.join(QLatin1Char('|')));
    int headers = 0;
    const QByteArray &stream = upgrade.upgradeStream();
    // Walks the prepared stream header by header, each step HeaderSize plus the image length its
    // header gives, and counts headers as it goes.
    for (qsizetype s = 0; s < stream.size(); ++headers) {
        FUZZ_PROMISE(headerChecksumOk(QByteArrayView(stream).sliced(s)), QStringLiteral("stream header at %1").arg(s));
        s += PartLayout::HeaderSize + qsizetype(PartHeader::decode(QByteArrayView(stream).sliced(s)).imageLength);
        FUZZ_PROMISE(s <= stream.size(), QStringLiteral("stream runs past its end"));
    }
    // The stream must hold exactly one part for each board of the tree.
    FUZZ_PROMISE(headers == leaves, QStringLiteral("%1 parts prepared for %2 boards").arg(headers).arg(leaves));
    return 0;
}
