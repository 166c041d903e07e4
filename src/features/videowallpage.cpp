/*
 * Builds the video-wall page and turns its clicks into Presentation calls on the shell: three
 * exclusive layout buttons, a SourceSelector, and four spin boxes per output for outputs 1-4. Each
 * control carries a tag that its handler decodes into the layout, the source, or the output and
 * side to send. A refused send puts the control back to what the matrix last accepted.
 * RefreshVideoWall reads the matrix back into the controls. The border handler sends nothing
 * unless ControlsLive is set, so filling the boxes from a read need not echo values back.
 */
#include "videowallpage.h"

#include "borderspinedit.h"
#include "settingspagekit.h"
#include "shellservices.h"
#include "sourceselector.h"

#include "prompts.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace SettingsPageKit;
using Presentation::VideoWall;

namespace {
constexpr int SourcePreviousTag = 70;
constexpr int DefaultSource = 4;
// Border box tags are TagStep × output + side, so output 3, Right (side 1) gets 31, and the
// handler recovers 31 / 10 = 3 and 31 % 10 = 1; this works only while Sides stays below TagStep.
constexpr int TagStep = 10;
constexpr int LayoutButtonWidth = 96;
constexpr int LayoutButtonHeight = 40;
// Indexed by the same side number that the border handler casts to Presentation::Side, so this
// order sets the labels, the object names and the side digit of each tag.
const char *const SideNames[] = {"Left", "Right", "Top", "Bottom"};
} // namespace

VideoWallPage::VideoWallPage(ShellServices &shell, QWidget *parent)
    : QWidget(parent)
    , m_shell(shell)
{
    setObjectName(QStringLiteral("tsVW"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(8, 8, 8, 8);

    gbVWLayout = named(new QGroupBox(QStringLiteral("Video-Wall Layout Selection")), QStringLiteral("gbVWLayout"));
    auto *layouts = new QHBoxLayout(gbVWLayout);
    // The group is exclusive, so checking one layout button unchecks the others; pressLayout
    // relies on this to move the selection.
    auto *group = new QButtonGroup(this);
    for (int i = 0; i < Layouts; ++i) {
        auto *b = tagged(new QToolButton, QStringLiteral("sbVWLayout%1").arg(i + 1), i);
        b->setText(QStringLiteral("Layout %1").arg(i + 1));
        b->setCheckable(true);
        b->setFixedSize(LayoutButtonWidth, LayoutButtonHeight);
        group->addButton(b);
        layouts->addWidget(b);
        sbVWLayout[size_t(i)] = b;
        connect(b, &QToolButton::clicked, this, [this, b] { sbVWLayout1Click(b); });
    }
    layouts->addStretch(1);
    page->addWidget(gbVWLayout);

    source = new SourceSelector(QStringLiteral("Source Selection"), QStringLiteral("sbVWSource"),
                                QStringLiteral("ledVWSource"), SourcePreviousTag, false);
    source->setObjectName(QStringLiteral("gbVWSource"));
    page->addWidget(source);
    connect(source, &SourceSelector::clicked, this, &VideoWallPage::sbVWSource1Click);

    auto *borders = new QHBoxLayout;
    for (int n = 1; n <= BorderOutputs; ++n)
        borders->addWidget(buildBorders(n));
    borders->addStretch(1);
    page->addLayout(borders);

    btnResetBorderSettings = named(new QPushButton(QStringLiteral("&Reset Border Settings")),
                                   QStringLiteral("btnResetBorderSettings"));
    auto *reset = new QHBoxLayout;
    reset->addWidget(btnResetBorderSettings);
    reset->addStretch(1);
    page->addLayout(reset);
    page->addStretch(1);
    connect(btnResetBorderSettings, &QPushButton::clicked, this, &VideoWallPage::btnResetBorderSettingsClick);

    // Form defaults: layout 1, source 4, every border 0.
    pressLayout(0);
    source->select(DefaultSource);
}

QGroupBox *VideoWallPage::buildBorders(int output)
{
    auto *box = named(new QGroupBox(QStringLiteral("Border Adjust of Output %1").arg(output)),
                      QStringLiteral("gbVWBorder%1").arg(output));
    auto *grid = new QGridLayout(box);
    for (int side = 0; side < Sides; ++side) {
        auto *edit = tagged(new BorderSpinEdit,
                            QStringLiteral("seVWBorder%1%2").arg(QLatin1String(SideNames[side])).arg(output),
                            TagStep * output + side);
        seVWBorder[size_t(output - 1)][size_t(side)] = edit;
        grid->addWidget(new QLabel(QLatin1String(SideNames[side])), side, 0);
        grid->addWidget(edit, side, 1);
        // Fires on every value change, including setValue from RefreshVideoWall and from the
        // reset; the handler decides whether to send.
        connect(edit, &QSpinBox::valueChanged, this, [this, edit] { seVWBorderLeft1Change(edit); });
    }
    return box;
}

// Gives the 0-based tag of the checked button, falling back to the last accepted layout when none
// is checked.
int VideoWallPage::layoutDown() const
{
    for (QToolButton *b : sbVWLayout)
        if (b->isChecked())
            return tagOf(b);
    return rememberedLayout - 1;
}

void VideoWallPage::pressLayout(int layout)
{
    // Out-of-range numbers are ignored, leaving the current button checked.
    if (layout >= 0 && layout < Layouts)
        sbVWLayout[size_t(layout)]->setChecked(true);
}

void VideoWallPage::sbVWLayout1Click(QToolButton *sender)
{
    const int layout = tagOf(sender);
    // On refusal the previously accepted button is checked again; on success the whole page is
    // reread from the matrix.
    if (Presentation::setLayout(m_shell, VideoWall, layout)) {
        rememberedLayout = layout + 1;
        RefreshVideoWall();
    } else {
        pressLayout(rememberedLayout - 1);
    }
}

void VideoWallPage::sbVWSource1Click(QToolButton *sender)
{
    // Switches into video-wall first when needed, with layoutDown supplying the layout to use.
    Presentation::ensureMode(m_shell, VideoWall, [this] { return layoutDown(); });
    const int current = source->shown();
    int target = tagOf(sender);
    // Previous and next step from the source currently shown rather than using their own tags.
    if (sender == source->previous())
        target = SourceSelector::before(current);
    else if (sender == source->next())
        target = SourceSelector::after(current);
    // The selector shows the target before the send and goes back to current if the matrix refuses
    // it.
    source->select(target);
    if (!Presentation::setVideoWallSource(m_shell, target))
        source->select(current);
}

void VideoWallPage::seVWBorderLeft1Change(BorderSpinEdit *sender)
{
    // Set to true first so a change that sends nothing reads as accepted; the reset loop reads
    // this after each setValue.
    BorderSendOk = true;
    if (!m_shell.state().ControlsLive)
        return;
    const int tag = tagOf(sender);
    // Output and side come from the tag, e.g. 42 gives output 4, Top.
    BorderSendOk = Presentation::setBorder(m_shell, tag / TagStep, Presentation::Side(tag % TagStep), sender->value());
}

void VideoWallPage::btnResetBorderSettingsClick()
{
    if (!m_shell.prompts().confirm(QStringLiteral("Sure to reset Video-Wall border settings?")))
        return;
    // A box already at 0 sends nothing; an earlier failed send must not stop
    // the reset before it has sent anything.
    BorderSendOk = true;
    // setValue runs the change handler at once, so BorderSendOk reflects that box's send; the
    // first refusal stops the loop and leaves later boxes untouched.
    for (auto &output : seVWBorder) {
        for (BorderSpinEdit *edit : output) {
            edit->setValue(0);
            if (!BorderSendOk)
                return;
        }
    }
}

bool VideoWallPage::RefreshVideoWall()
{
    // The setValue calls below fire the border handler, which sends nothing unless ControlsLive is
    // set.
    ControlsPaused paused(m_shell.state());
    const auto wall = Presentation::readVideoWall(m_shell);
    if (!wall)
        return false;
    // Answers out of range leave their controls as they are.
    if (Presentation::validLayout(VideoWall, wall->layout))
        pressLayout(wall->layout);
    if (Presentation::validSource(wall->source))
        source->select(wall->source);
    // All outputs up to Presentation::BorderOutputs are read even though only 1-4 have boxes, so a
    // missing reply from any of them returns false, while boxes already filled keep their new
    // values.
    for (int n = 1; n <= Presentation::BorderOutputs; ++n) {
        const auto border = Presentation::readBorder(m_shell, n);
        if (!border)
            return false;
        if (n > BorderOutputs)
            continue; // no boxes for outputs 5-8
        for (int side = 0; side < Sides; ++side)
            if (border->side[side] <= BorderSpinEdit::Max)
                seVWBorder[size_t(n - 1)][size_t(side)]->setValue(border->side[side]);
    }
    return true;
}

void VideoWallPage::tsVWShow()
{
    // Reads the matrix only while the shell reports power on; otherwise the controls keep their
    // last values.
    if (m_shell.state().PowerOn)
        RefreshVideoWall();
}
