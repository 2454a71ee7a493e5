/*
 * Keeps a chart's indicator names and turns them into a plan by looking each one up in a library
 * that may be absent. Overlay programs always go in, pane programs only while the window limit
 * allows. Free functions remove names by flags and read or write the template file of names, one a
 * line, falling back to "MA" when nothing is read.
 */
#include "GPIndicators.h"

#include "FuncStr.h"
#include "SysUtils.h"
#include "UDbcs.h"
#include "USysDebugLog.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>

bool TGPIndicators::Add(const std::string& Name, int TechWindows)
{
    // The match ignores case, so "ma" is refused while "MA" is held; either refusal leaves the
    // names unchanged.
    const bool held
        = std::any_of(FNames.begin(), FNames.end(), [&](const std::string& N) { return SameText(N, Name); });
    if (held || TechWindows >= MaxAddWindows) {
        return false;
    }
    FNames.push_back(AnsiUpperCase(Name));
    return true;
}

TIndicatorPlan TGPIndicators::Plan(int WindowLimit) const
{
    TIndicatorPlan plan;
    if (!FLibrary) {
        return plan;
    }
    for (const std::string& name : FNames) {
        const TIndicator* entry = FLibrary->Find(name);
        if (!entry) {
            continue;
        }
        if (entry->MainWin) {
            plan.OverlayTexts.push_back(entry->GetProgramText());
        } else if (plan.Windows < WindowLimit) {
            plan.PaneTexts.push_back(entry->GetProgramText());
            ++plan.Windows;
        }
    }
    return plan;
}

bool RemoveUnkept(std::vector<std::string>& Names, const std::vector<bool>& Keep)
{
    bool removed = false;
    // Walking backwards keeps the indices still to visit valid after each erase; names past the
    // end of Keep are never visited, so they stay.
    for (size_t i = std::min(Names.size(), Keep.size()); i-- > 0;) {
        if (!Keep[i]) {
            Names.erase(Names.begin() + std::ptrdiff_t(i));
            removed = true;
        }
    }
    return removed;
}

std::vector<std::string> ReadIndicatorTemplate(const std::string& FileName)
{
    std::vector<std::string> names;
    QFile file(QString::fromStdString(FileName));
    if (file.exists()) {
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            for (const QByteArray& line : bytes.split('\n')) {
                std::string name = Trim(std::string_view(line.constData(), size_t(line.size())));
                if (!name.empty()) {
                    names.push_back(std::move(name));
                }
            }
        } else {
            USysDebugLog::LogMsg("Indicator template " + FileName + " unreadable: " + file.errorString().toStdString());
        }
    }
    // A readable file holding only blank lines also ends here.
    if (names.empty()) {
        names.emplace_back("MA");
    }
    return names;
}

bool SaveIndicatorTemplate(const std::string& FileName, const std::vector<std::string>& Names, std::string& Error)
{
    std::string text;
    for (const std::string& name : Names) {
        text += name + "\r\n";
    }
    QSaveFile file(QString::fromStdString(FileName));
    // Stops at the first failure: the open, a short write, or the commit that puts the temporary
    // file in place; an uncommitted QSaveFile leaves the old file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), qint64(text.size())) != qint64(text.size())
        || !file.commit()) {
        Error = file.errorString().toStdString();
        USysDebugLog::LogMsg("Indicator template " + FileName + " not saved: " + Error);
        return false;
    }
    return true;
}
