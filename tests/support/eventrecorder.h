#pragma once

#include "linkevents.h"

#include <QList>

// A link event sink that keeps every event, for tests to assert against.
class EventRecorder : public LinkEventSink {
public:
    void linkEvent(const LinkEvent &event) override
    {
        events.append(event);
        if (onEvent)
            onEvent(event);
    }
    bool wantsTrace() const override { return trace; }

    int count(LinkEventId id) const
    {
        int n = 0;
        for (const LinkEvent &e : events)
            n += e.id == id;
        return n;
    }
    // Events other than the traces and byte counts, in order.
    QList<LinkEventId> outcomes() const
    {
        QList<LinkEventId> out;
        for (const LinkEvent &e : events)
            if (e.id != LinkEventId::LinkRxBytes && e.id != LinkEventId::LinkTraceFrame
                && e.id != LinkEventId::LinkTraceText)
                out << e.id;
        return out;
    }
    void clear() { events.clear(); }

    QList<LinkEvent> events;
    bool trace = false;
    std::function<void(const LinkEvent &)> onEvent;
};
