/*
 * Puts every page change made by the user through the optional canChange guard. A replacement tab
 * bar sends left-clicks on another tab to requestPage, and it swallows arrow, Home and End keys
 * and wheel turns when the guard refuses. The tab widget swallows Ctrl+Tab, Ctrl+Backtab and
 * Ctrl+PageUp/PageDown in the same way. An unset guard allows every change.
 */
#include "pagecontrol.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabBar>
#include <QWheelEvent>

namespace {

// Tab bar that asks the page control before it lets the user move.
class GuardedTabBar : public QTabBar {
public:
    explicit GuardedTabBar(PageControl *owner)
        : QTabBar(owner)
        , m_owner(owner)
    {
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        const int index = tabAt(event->position().toPoint());
        // Only a left click on a different tab is redirected. The event is accepted even when the
        // guard refuses, so QTabBar never moves on its own.
        if (index >= 0 && index != currentIndex() && event->button() == Qt::LeftButton) {
            m_owner->requestPage(index);
            event->accept();
            return;
        }
        QTabBar::mousePressEvent(event);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right || event->key() == Qt::Key_Home
            || event->key() == Qt::Key_End) {
            // An empty std::function counts as allowing the change.
            if (m_owner->canChange && !m_owner->canChange()) {
                event->accept();
                return;
            }
        }
        QTabBar::keyPressEvent(event);
    }
    void wheelEvent(QWheelEvent *event) override
    {
        if (m_owner->canChange && !m_owner->canChange()) {
            event->accept();
            return;
        }
        QTabBar::wheelEvent(event);
    }

private:
    PageControl *m_owner;
};

} // namespace

PageControl::PageControl(QWidget *parent)
    : QTabWidget(parent)
{
    setObjectName(QStringLiteral("pcContainer"));
    setTabBar(new GuardedTabBar(this));
    setTabPosition(QTabWidget::South);
    tabBar()->setExpanding(false);
}

bool PageControl::requestPage(int index)
{
    // Asking for the page already shown succeeds without calling the guard.
    if (index == currentIndex())
        return true;
    // Out-of-range and hidden tabs are refused before the guard is asked.
    if (index < 0 || index >= count() || !isTabVisible(index))
        return false;
    if (canChange && !canChange())
        return false;
    setCurrentIndex(index);
    return true;
}

int PageControl::indexOfPage(const QString &objectName) const
{
    for (int i = 0; i < count(); ++i)
        if (widget(i)->objectName() == objectName)
            return i;
    // -1 when no page has that object name.
    return -1;
}

void PageControl::keyPressEvent(QKeyEvent *event)
{
    // Ctrl+Tab and Ctrl+PageUp/Down switch pages too.
    const bool switching = (event->modifiers() & Qt::ControlModifier)
        && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab
            || event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown);
    if (switching && canChange && !canChange()) {
        event->accept();
        return;
    }
    QTabWidget::keyPressEvent(event);
}
