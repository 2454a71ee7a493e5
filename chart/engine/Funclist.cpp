/*
 * Registers formula functions under lower-cased names; one slot index is shared by FNames, FTexts
 * and FHandlers, and FIndex maps a name to it.
 */
#include "Funclist.h"

#include "FormulaText.h"
#include "UDbcs.h"

void TFunclist::AddFunc(std::string_view Name, std::string Text, TFuncHandler Handler)
{
    std::string name = AnsiLowerCase(Name);
    // A second registration of a name, in any letter case, is refused and reported; the first one
    // stays.
    if (FIndex.count(name) != 0) {
        if (OnMessage) {
            OnMessage(FormulaText(TFormulaText::FuncExists) + std::string(Name));
        }
        return;
    }
    // Registrations past Capacity are dropped without a message.
    if (int(FNames.size()) >= Capacity) {
        return;
    }
    FHandlers[FNames.size()] = std::move(Handler);
    FIndex.emplace(name, FNames.size());
    FNames.push_back(std::move(name));
    FTexts.push_back(std::move(Text));
}

const TFuncHandler* TFunclist::FindFunc(std::string_view Name) const
{
    if (Name.empty()) {
        return nullptr;
    }
    const auto it = FIndex.find(AnsiLowerCase(Name));
    return it == FIndex.end() ? nullptr : &FHandlers[it->second];
}

void TFunclist::GetNames(std::vector<std::string>* List) const
{
    if (List) {
        *List = FNames;
    }
}
