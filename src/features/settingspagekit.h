#pragma once

#include "shellservices.h"

#include <QComboBox>
#include <QObject>
#include <QString>
#include <QStringList>

// Small pieces the settings pages share.
namespace SettingsPageKit {

// "All ports" for the read-backs that take a port or all of them.
constexpr int AllPorts = 0;

template <typename T>
T *named(T *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

// The control's Tag, as the handlers find their port by it.
inline int tagOf(const QObject *control)
{
    return control->property("Tag").toInt();
}

template <typename T>
T *tagged(T *widget, const QString &name, int tag)
{
    widget->setObjectName(name);
    widget->setProperty("Tag", tag);
    return widget;
}

QComboBox *list(const QStringList &items, const QString &name, int tag, int current = 0);

// Holds ControlsLive false while a read-back or a mass update fills controls,
// and gives back what was there before.
class ControlsPaused {
public:
    explicit ControlsPaused(ShellState &state)
        : m_state(state)
        , m_before(state.ControlsLive)
    {
        m_state.ControlsLive = false;
    }
    ~ControlsPaused() { m_state.ControlsLive = m_before; }
    ControlsPaused(const ControlsPaused &) = delete;
    ControlsPaused &operator=(const ControlsPaused &) = delete;

private:
    ShellState &m_state;
    bool m_before;
};

// Selects item i of a list when it exists; false (and the list unchanged)
// when a read-back answered out of range.
bool selectIfValid(QComboBox *list, int i);

} // namespace SettingsPageKit
