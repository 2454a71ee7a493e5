// The language file: read as the terminal reads it at start, then looked up; a damaged file leaves the texts.

#include "USYSResources.h"

#include "FuzzSupport.h"

#include <cstdlib>

TARNVALE_FUZZ_TARGET(SYSResources)
{
    TSYSResources Texts;
    Texts.FileName = FuzzSupport::WriteInput("Simplified.lng", Data, Size);
    const int Before = Texts.GetCount();
    if (!Texts.LoadLanguageFile()) {
        if (Texts.GetCount() != Before)
            std::abort();
        return 0;
    }
    // A key the file holds is found, never learned again.
    const int Count = Texts.GetCount();
    for (int I = 0; I < Count; ++I) {
        const TResItem& Item = *Texts.GetItem(I);
        Texts.GetRes(Item.ClassId, Item.ResID, "missing");
    }
    if (Texts.GetCount() != Count)
        std::abort();
    Texts.GetResById("", 10001, "");
    Texts.GetLanguage();
    return 0;
}
