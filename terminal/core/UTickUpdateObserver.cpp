/*
 * Passes each tick to OnTickUpdateEvent under this list's own lock, and does nothing when no
 * handler is set.
 */
#include "UTickUpdateObserver.h"

#include "USerializer.h"

TTickUpdateObserver::TTickUpdateObserver()
    : TVeskCollection(TVeskItemClass {})
{
}

void TTickUpdateObserver::OnTickUpdate(const TTickRec& Tick, bool&)
{
    if (!OnTickUpdateEvent)
        return;
    const TListLock<TVeskCollection> Guard(*this);
    OnTickUpdateEvent(this, Tick);
}
