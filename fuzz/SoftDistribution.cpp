// Distribution.dst with its two title pictures, read as both programs read it at start.

#include "USoftDistribution.h"

#include "FuzzSupport.h"

TARNVALE_FUZZ_TARGET(SoftDistribution)
{
    FuzzSupport::EnsureApp(); // the picture plugins
    TSoftDistribution Distribution;
    try {
        Distribution.LoadFromFile(FuzzSupport::WriteInput("Distribution.dst", Data, Size));
    } catch (const EDistributionError&) {
    } catch (const EReadError&) {
    }
    return 0;
}
