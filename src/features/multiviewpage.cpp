/*
 * Builds the multi-view page from a row of checkable layout buttons and two SourceSelector boxes,
 * one for the main picture and one for the audio. Each click handler first moves the controls,
 * then asks Presentation to send the change through the shell. When the matrix refuses, the
 * handler puts the controls back to what they showed before. rememberedLayout keeps the last
 * layout the matrix accepted (1-based) and is the fallback for both restoring the buttons and
 * layoutDown. RefreshMultiView copies the matrix's answers into the controls, and tsMVShow calls
 * it only while the shell's PowerOn flag is set.
 */
#include "multiviewpage.h"

#include "settingspagekit.h"
#include "shellservices.h"
#include "sourceselector.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace SettingsPageKit;
using Presentation::MultiView;

namespace {
constexpr int MainPreviousTag = 50;
constexpr int AudioPreviousTag = 60;
constexpr int DefaultSource = 4;
constexpr int LayoutButtonWidth = 96;
constexpr int LayoutButtonHeight = 40;
} // namespace

MultiViewPage::MultiViewPage(ShellServices &shell, QWidget *parent)
    : QWidget(parent)
    , m_shell(shell)
{
    setObjectName(QStringLiteral("tsMV"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(8, 8, 8, 8);

    gbMVLayout = named(new QGroupBox(QStringLiteral("Multi-View Layout Selection")), QStringLiteral("gbMVLayout"));
    auto *layouts = new QHBoxLayout(gbMVLayout);
    // A QButtonGroup is exclusive by default, so checking one layout button unchecks the others;
    // pressLayout relies on this to move the checked state.
    auto *group = new QButtonGroup(this);
    for (int i = 0; i < Layouts; ++i) {
        // The tag is 0-based (0..Layouts-1) and handlers read it back with tagOf; the object name
        // and caption are 1-based.
        auto *b = tagged(new QToolButton, QStringLiteral("sbMVLayout%1").arg(i + 1), i);
        b->setText(QStringLiteral("Layout %1").arg(i + 1));
        b->setCheckable(true);
        b->setFixedSize(LayoutButtonWidth, LayoutButtonHeight);
        group->addButton(b);
        layouts->addWidget(b);
        sbMVLayout[size_t(i)] = b;
        // The lambda hands over the button itself, so one handler serves every layout button.
        connect(b, &QToolButton::clicked, this, [this, b] { sbMVLayout1Click(b); });
    }
    layouts->addStretch(1);
    page->addWidget(gbMVLayout);

    mainPicture = new SourceSelector(QStringLiteral("Main Picture From Source"),
                                     QStringLiteral("sbMVMainPictureSource"), QStringLiteral("ledMVMainPicture"),
                                     MainPreviousTag, false);
    mainPicture->setObjectName(QStringLiteral("gbMVMainPicture"));
    audio = new SourceSelector(QStringLiteral("Audio From Source"), QStringLiteral("sbMVAudioSource"),
                               QStringLiteral("ledMVAudioSource"), AudioPreviousTag, true);
    audio->setObjectName(QStringLiteral("gbMVAudioSource"));
    page->addWidget(mainPicture);
    page->addWidget(audio);
    page->addStretch(1);
    connect(mainPicture, &SourceSelector::clicked, this, &MultiViewPage::sbMVMainPictureSource1Click);
    connect(audio, &SourceSelector::clicked, this, &MultiViewPage::sbMVAudioSource1Click);

    // Form defaults: layout 1, main picture 4, audio "A".
    pressLayout(0);
    mainPicture->select(DefaultSource);
    audio->select(Presentation::AudioA);
}

// Returns the checked button's 0-based tag; with no button checked it falls back to the remembered
// layout, e.g. rememberedLayout 3 gives 2.
int MultiViewPage::layoutDown() const
{
    for (QToolButton *b : sbMVLayout)
        if (b->isChecked())
            return tagOf(b);
    return rememberedLayout - 1;
}

// Layouts outside 0..Layouts-1, such as the -1 layoutDown can yield, are ignored and leave the
// buttons as they are.
void MultiViewPage::pressLayout(int layout)
{
    if (layout >= 0 && layout < Layouts)
        sbMVLayout[size_t(layout)]->setChecked(true);
}

// The clicked button is already checked by the group; on refusal the remembered button is checked
// again, which moves the check back.
void MultiViewPage::sbMVLayout1Click(QToolButton *sender)
{
    const int layout = tagOf(sender);
    if (Presentation::setLayout(m_shell, MultiView, layout))
        rememberedLayout = layout + 1;
    else
        pressLayout(rememberedLayout - 1);
}

void MultiViewPage::sbMVMainPictureSource1Click(QToolButton *sender)
{
    // Per the class comment, this switches the matrix into multi-view when needed, using the
    // pressed layout; its result is not checked and the source change proceeds anyway.
    Presentation::ensureMode(m_shell, MultiView, [this] { return layoutDown(); });
    const int current = mainPicture->shown();
    const int tag = tagOf(sender);
    // Direct source buttons carry their source number as the tag; only the previous and next
    // buttons step from the source currently shown.
    int target = tag;
    if (sender == mainPicture->previous())
        target = SourceSelector::before(current);
    else if (sender == mainPicture->next())
        target = SourceSelector::after(current);
    // The selector shows the target before sending, and on refusal shows the source it had before.
    mainPicture->select(target);
    if (!Presentation::setMultiViewMain(m_shell, target))
        mainPicture->select(current);
}

void MultiViewPage::sbMVAudioSource1Click(QToolButton *sender)
{
    Presentation::ensureMode(m_shell, MultiView, [this] { return layoutDown(); });
    const int former = audio->shown();
    // With "A" shown, stepping starts from the main picture's source.
    const int current = former == Presentation::AudioA ? mainPicture->shown() : former;
    int target = tagOf(sender);
    if (sender == audio->previous())
        target = SourceSelector::before(current);
    else if (sender == audio->next())
        target = SourceSelector::after(current);
    audio->select(target);
    // On refusal the former value is restored, not current, so a shown "A" comes back instead of
    // the main picture's source.
    if (!Presentation::setMultiViewAudio(m_shell, target))
        audio->select(former);
}

// When the first read fails nothing changes; when only the audio read fails, layout and main
// picture may already be updated but false is still returned.
bool MultiViewPage::RefreshMultiView()
{
    const auto view = Presentation::readMultiView(m_shell);
    if (!view)
        return false;
    // Answers out of range leave their controls as they are.
    if (Presentation::validLayout(MultiView, view->layout))
        pressLayout(view->layout);
    if (Presentation::validSource(view->source))
        mainPicture->select(view->source);
    const auto source = Presentation::readMultiViewAudio(m_shell);
    if (!source)
        return false;
    if (Presentation::validAudio(*source))
        audio->select(*source);
    return true;
}

void MultiViewPage::tsMVShow()
{
    // The refresh result is ignored; with the power flag off the controls keep whatever they
    // showed.
    if (m_shell.state().PowerOn)
        RefreshMultiView();
}
