// The function table of a formula engine: lower-case names, a text per name and a handler slot per name.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The argument texts of one call; the slots after the last argument are empty.
using TFuncArgs = std::array<std::string, 20>;
// Produces the series (or parameter) Name; false stops the run.
using TFuncHandler = std::function<bool(std::string& Name, std::string& FuncName, TFuncArgs& Args)>;
// Where formula errors go: the windows show them in a plain message box.
using TOnFormulaMessage = std::function<void(const std::string& Text)>;

class TFunclist
{
public:
    static constexpr int SlotCount = 400;
    static constexpr int Capacity = 396;

    // A registration with an empty handler is a reserved word: usable as a name, never as a call.
    void AddFunc(std::string_view Name, std::string Text, TFuncHandler Handler);
    // Null for an empty or unknown name; else the name's slot (empty for a reserved word).
    const TFuncHandler* FindFunc(std::string_view Name) const;
    void GetNames(std::vector<std::string>* List) const;
    const std::vector<std::string>& Names() const { return FNames; }
    const std::vector<std::string>& Texts() const { return FTexts; }

    TOnFormulaMessage OnMessage;

private:
    std::vector<std::string> FNames;
    std::vector<std::string> FTexts;
    std::array<TFuncHandler, SlotCount> FHandlers;
    std::unordered_map<std::string, std::size_t> FIndex;
};
