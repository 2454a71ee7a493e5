// The indicator library: named indicator programs with their parameters, title, menu group and note, their
// text form, and the library file "Chart.ind" (XML) that keeps them.
#pragma once

#include "USerializer.h"

#include <string>
#include <string_view>

// One INPUT parameter; the numbers are kept as the texts the user typed.
class TIndPara : public TCollectionItemEx
{
public:
    std::string Value;
    std::string VRangeS;
    std::string VRangeE;
    std::string SName;
    std::string STitle;
    std::string VDefault;
    std::string Remark;

    const TPropTable& GetPropTable() const override;
    const char* ClassName() const override { return "TIndPara"; }

    // "NAME:=INPUT(min,max,default,value);"
    std::string ToInputLine() const;
    void ParseInputLine(const std::string& Line);
    // Whether Line reads as a parameter whose line is Line again (blanks and a missing last ";" aside), which the
    // compiler reads as that one INPUT under that name, with whole numbers and a value ValueError takes; a line
    // holding CR or LF never does, since the break makes it two lines.
    static bool ReadsBack(const std::string& Line);
    // The message refusing Typed as this parameter's value, with the reason, or empty when it is one: a plain
    // whole number within the parameter's own minimum and maximum (as the compiler reads them).
    std::string ValueError(const std::string& Typed) const;
};

class TIndParas : public TCollectionExT<TIndPara>
{
public:
    const char* ClassName() const override { return "TIndParas"; }
    TIndPara* GetItem(int Index) const { return Items(Index); }
    // The first parameter of that name (ignoring case), or null.
    TIndPara* Find(std::string_view Name) const;
};

// One output series description: kept, copied and stored, read by nothing else.
class TIndSerie : public TCollectionItemEx
{
public:
    std::string SName;
    std::string STitle;
    std::string SProgram;
    std::string Remark;

    const TPropTable& GetPropTable() const override;
    const char* ClassName() const override { return "TIndSerie"; }
};

class TIndSeries : public TCollectionExT<TIndSerie>
{
public:
    const char* ClassName() const override { return "TIndSeries"; }
    TIndSerie* GetItem(int Index) const { return Items(Index); }
};

class TIndicator : public TCollectionItemEx
{
public:
    // True: drawn over the price pane; false: a pane of its own.
    bool MainWin = false;
    std::string GroupName;
    std::string STitle;
    // The library's key (compared ignoring case).
    std::string SName;
    // The remark lines, each followed by CR LF.
    std::string Remark;
    TIndSeries Serieses;
    TIndParas Parameters;
    // The program lines, each followed by CR LF.
    std::string SProgram;

    const TPropTable& GetPropTable() const override;
    const char* ClassName() const override { return "TIndicator"; }
    // The texts and the flag, then copies of the parameters and series (a TIndicator Dest only for those).
    void AssignTo(TRecordObject& Dest) const override;

    // The whole indicator as text: the TECH lines, the INPUT lines, the program and the remark.
    std::string GetFullText() const;
    // What a chart compiles: TECHNAME, TECHTITLE, the INPUT lines and the program.
    std::string GetProgramText() const;
    // Reads a text of the GetFullText form; name, title, group and placement keep their values unless set.
    void SetText(const std::string& Text);
    // False, with a message naming the line, when SetText would take a line of Text as a parameter that
    // does not write back as typed (its values changed or lost) or that the compiler reads otherwise (under
    // another name, without its value, as more than one statement).
    static bool CheckText(const std::string& Text, std::string& Error);
    // The message for a parameter's line that would not read back as that parameter, with the reason; empty
    // when it does.
    static std::string ParameterLineError(const std::string& Line);
};

class TIndicators : public TCollectionExT<TIndicator>
{
public:
    const char* ClassName() const override { return "TIndicators"; }
    TIndicator* GetItem(int Index) const { return Items(Index); }
    using TCollectionEx::IndexOf;
    // The first indicator of that name (ignoring case): its position or -1, or itself or null.
    int IndexOf(std::string_view Name) const;
    TIndicator* Find(std::string_view Name) const;
    TIndicator* AddIndicator(const std::string& Name, const std::string& Text);
    // Replaces the whole content by copies of Source's indicators (the file name stays).
    void Assign(const TIndicators& Source);

    // An empty name means the stored file name; another is stored. A missing file leaves the library as it
    // is. A damaged file leaves the indicators that read whole, one that cannot be read none; either writes a
    // log line, marks the library Damaged and gives false.
    bool LoadFromFile(const std::string& Name);
    // An empty name means the stored one (a given name is not stored). The file is written beside itself
    // and renamed over the old one, so a failed save (false, with a log line) leaves the old file whole. A
    // save to the stored name clears Damaged.
    bool SaveToFile(const std::string& Name);
    // The file as it is written.
    std::string SaveToText() const;
    // The library's content from a file's bytes. Damaged bytes give false and Error, and the library holds
    // the indicators that read whole (none when the damage comes before the list).
    bool LoadFromText(std::string_view Bytes, std::string& Error);
    // The last LoadFromFile could not read the whole file: saving would replace what it did not read.
    bool Damaged() const { return FDamaged; }
    // The stored file copied to BackupName() (replacing an older copy); true when there is no file.
    bool BackUpFile() const;
    std::string BackupName() const { return FileName + ".bak"; }

    void LoadFromFile() override { LoadFromFile(std::string()); }
    bool SaveToFile() override { return SaveToFile(std::string()); }

private:
    bool FDamaged = false;
};
