// The indicators one chart shows: their names in the order added, which of them take a pane of their own and
// which run together over the bars of the price pane, and the template file that keeps the names.
#pragma once

#include <string>
#include <vector>

class TIndicators;

// What a chart compiles after a change of its names or of the library.
struct TIndicatorPlan
{
    // The price pane plus one per pane indicator.
    int Windows = 1;
    // The program of window 1, 2, ... in order.
    std::vector<std::string> PaneTexts;
    // Every overlay's program, in the order of the names; each runs on its own over the bars of the price pane.
    std::vector<std::string> OverlayTexts;
};

class TGPIndicators
{
public:
    // Names are added from the menus while fewer windows than this show.
    static constexpr int MaxAddWindows = 4;

    // Not owned; may be null (then no name has an entry).
    void SetLibrary(const TIndicators* Library) { FLibrary = Library; }
    const TIndicators* Library() const { return FLibrary; }

    // The names, upper-cased, without duplicates (ignoring case).
    const std::vector<std::string>& Names() const { return FNames; }
    std::vector<std::string>& Names() { return FNames; }

    // Appends the upper-cased name unless it is held or TechWindows has reached MaxAddWindows; true when added.
    bool Add(const std::string& Name, int TechWindows);
    // Names without a library entry take nothing. At most WindowLimit windows are planned: pane indicators
    // beyond them get none.
    TIndicatorPlan Plan(int WindowLimit) const;

private:
    const TIndicators* FLibrary = nullptr;
    std::vector<std::string> FNames;
};

// Removes, from the last to the first, every name whose Keep flag is false (missing flags keep); true when one
// was removed.
bool RemoveUnkept(std::vector<std::string>& Names, const std::vector<bool>& Keep);

// The template's name in the program folder.
inline constexpr const char* IndicatorTemplateName = "chartind.dat";

// The names of the template file, one a line (blank lines skipped); "MA" alone when the file is missing, empty or
// cannot be read (that is logged).
std::vector<std::string> ReadIndicatorTemplate(const std::string& FileName);
// Writes the names one a line, each ended by CR LF, through a temporary file that replaces the old one; false
// with Error (the old file left whole) when that fails.
bool SaveIndicatorTemplate(const std::string& FileName, const std::vector<std::string>& Names, std::string& Error);
