/*
 * Runs the upgrade from a legacy ".fw". run checks the path, the file and the ticks, and over LAN
 * asks for confirmation. It then starts a PartSender, reads the file again and walks it. Each
 * ticked slot, in the order of order(), is matched to its first block, and any miss or damage
 * refuses the whole run. The collected parts are then sent inside a Busy scope, with declined
 * parts retried. Abort or failure stops the sending, and the reboot is requested only if every
 * part was done. The verdict goes to Result, the view and the status panel.
 */
#include "legacyupgrade.h"

#include "kvcomcontrol.h"
#include "legacyfw.h"
#include "partsender.h"
#include "prompts.h"
#include "upgrade.h"

#include <QFile>
#include <QFileInfo>

const QString LegacyUpgrade::InvalidFile = QStringLiteral("Get firmware part(s) error, invalid firmware file!");

namespace {
// Retries count from 0 up to this value, so a part can be sent up to six times.
constexpr int DeclineRetries = 5;
} // namespace

QList<LegacyUpgrade::Slot> LegacyUpgrade::order()
{
    QList<Slot> out{{LegacyFw::Main, 0}};
    for (int card = 1; card <= LegacyFw::CardCount; ++card)
        out.append({LegacyFw::InputCard, card});
    for (int card = 1; card <= LegacyFw::CardCount; ++card)
        out.append({LegacyFw::OutputCard, card});
    out.append({LegacyFw::FrontPanel, 0});
    out.append({LegacyFw::IrMatrix, 0});
    out.append({LegacyFw::Slave, 0});
    out.append({LegacyFw::Idir, 0});
    return out;
}

LegacyUpgrade::LegacyUpgrade(UpgradeHost &host, UpgradeView &view) : m_host(host), m_view(view) {}

LegacyUpgrade::Result LegacyUpgrade::run(const QString &path, const QList<Slot> &ticked,
                                         const std::function<void(const Slot &, bool)> &slotDone)
{
    Result result;
    Prompts &prompts = m_host.prompts();
    if (path.isEmpty()) {
        prompts.information(QStringLiteral("Please open firmware file first."));
        return result;
    }
    if (!QFileInfo(path).isFile()) {
        prompts.information(QStringLiteral("Firmware file:\r\n") + path + QStringLiteral("\r\n") + QStringLiteral("does not exist."));
        return result;
    }
    if (ticked.isEmpty()) {
        prompts.information(QStringLiteral("Please select firmware part(s) to upgrade."));
        return result;
    }
    // Declining the TCP/IP question returns with ran still false.
    if (m_host.link().ControlMode() == TKvCOMControl::cmLAN && !prompts.confirm(FirmwareUpgrade::TcpQuestion))
        return result;
    PartSender sender(m_host, m_view);
    // If the sender cannot start, nothing is sent and ran stays false.
    if (!sender.begin())
        return result;

    // The file is read again: it may have changed since it was opened. A file
    // damaged anywhere is refused as a whole.
    QFile file(path);
    // An unreadable file gives empty bytes, and the checks below refuse it.
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    const LegacyFw::Walk walk = LegacyFw::walk(bytes);
    QList<QPair<Slot, LegacyFw::Block>> collected;
    for (const Slot &s : order()) {
        if (!ticked.contains(s))
            continue;
        const LegacyFw::Block *found = nullptr;
        // The first matching block wins. When the ticked slot has card 0, the block's card is not
        // compared.
        for (const LegacyFw::Block &b : walk.blocks)
            if (b.slot() == s.slot && (s.card == 0 || b.card() == s.card)) {
                found = &b;
                break;
            }
        // Any damage refuses the run, even if every ticked block sits before the damaged point.
        if (!found || walk.damaged || bytes.isEmpty()) {
            prompts.error(InvalidFile);
            return result;
        }
        collected.append({s, *found});
    }

    result.ran = true;
    bool failed = false;
    {
        // Busy covers only the sending, so it has ended before the reboot wait.
        PartSender::Busy busy(m_host.flags());
        for (const auto &[slot, block] : std::as_const(collected)) {
            const QString label = PartSender::label(block.header);
            result.where = QStringLiteral("upgrading ") + label;
            // The image is unscrambled from the same bytes the walk ran on, so the block offsets
            // fit.
            const QByteArray image = block.plainImage(bytes);
            PartSender::Result sent = PartSender::Result::Declined;
            // For example, a part declined six times goes through retries 0 to 5 and leaves the
            // loop still Declined.
            for (int retry = 0; retry <= DeclineRetries && sent == PartSender::Result::Declined; ++retry) {
                sent = sender.send(block.header, image, retry);
                if (sent == PartSender::Result::Aborted)
                    break;
                if (sent == PartSender::Result::Done) {
                    m_view.addLine(label + QStringLiteral(" upgrading complete"));
                    m_host.ShowStatus(Panel::Status, QStringLiteral("Done"));
                    slotDone(slot, true);
                    break;
                }
                if (sent == PartSender::Result::Failed)
                    m_view.addLine(QStringLiteral("Upgrading ") + label + QStringLiteral(" failed"));
                // Reached for Declined and Failed alike. A part declined twice and then done
                // reports false twice to slotDone, then true.
                sender.showFailure(sent, label);
                slotDone(slot, false);
            }
            // An abort skips the remaining parts and the reboot.
            if (sent == PartSender::Result::Aborted) {
                result.aborted = true;
                break;
            }
            // A declined part is passed over, but its board did not get its
            // image: no reboot and no success at the end. A part that failed
            // on the way ends the upgrade at once.
            if (sent != PartSender::Result::Done)
                failed = true;
            if (sent == PartSender::Result::Failed)
                break;
        }
    }
    // The reboot is requested only when every collected part came back Done.
    if (!failed && !result.aborted) {
        result.where = QStringLiteral("waiting for the matrix to reboot");
        failed = !sender.reboot();
    }
    // An abort flagged on the host, e.g. during the reboot wait, also counts as stopped.
    result.aborted = result.aborted || m_host.flags().AbortRequested;
    if (result.aborted) {
        result.status = QStringLiteral("Firmware upgrade stopped");
        m_view.addLine(result.status + QStringLiteral(" while ") + result.where);
    } else if (failed) {
        result.status = QStringLiteral("Firmware upgrade failed");
        m_host.ShowStatus(Panel::Status, result.status, true);
    } else {
        result.succeeded = true;
        result.status = FirmwareUpgrade::SuccessStatus;
        m_view.addLine(result.status + QLatin1Char('!'));
        m_host.ShowStatus(Panel::Status, result.status);
    }
    // The message panel is cleared whatever the verdict.
    m_host.ShowStatus(Panel::Message, QString());
    return result;
}
