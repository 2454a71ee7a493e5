#pragma once
// A tick observer for windows: an empty list whose tick hook raises OnTickUpdateEvent.

#include "UVeskCollection.h"

#include <functional>

class TTickUpdateObserver : public TVeskCollection
{
public:
    TTickUpdateObserver();
    const char* ClassName() const override { return "TTickUpdateObserver"; }

    std::function<void(TTickUpdateObserver* Sender, const TTickRec& Tick)> OnTickUpdateEvent;

    void OnTickUpdate(const TTickRec& Tick, bool& Changed) override;
};
