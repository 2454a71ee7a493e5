#pragma once
// The language texts: one keyed list of every caption, column title, message and error text the terminal
// shows, built with the Chinese defaults, replaceable from a .lng file and learning every key looked up.

#include "USerializer.h"

#include <cstdint>
#include <string>

// One text: section (a window's name, or empty for the global texts), key, and the text in the code page.
class TResItem : public TCollectionItemEx
{
public:
    std::string ClassId;
    std::string ResID;
    std::string Resource;

    const TPropTable& GetPropTable() const override;
    const char* ClassName() const override { return "TResItem"; }
};

class TSYSResources : public TCollectionExT<TResItem>
{
public:
    TSYSResources();
    const char* ClassName() const override { return "TSYSResources"; }

    TResItem* GetItem(int Index) const;

    // The text of a key (section and key ignoring case); a missing key is learned with Default as its text.
    std::string GetRes(const std::string& ClassId, const std::string& ResID, const std::string& Default);
    std::string GetResById(const std::string& ClassId, int32_t Code, const std::string& Default);
    // Adds a key, or replaces its text when it exists and Overwrite is set.
    void AddRes(const std::string& ClassId, const std::string& ResID, const std::string& Text, bool Overwrite);
    void AddResById(const std::string& ClassId, int32_t Code, const std::string& Text, bool Overwrite);
    // The built-in texts, never replacing a text already present.
    void AddDefaults();

    // Replaces the list with the language file's texts plus the built-in ones, sorted; a missing file gives
    // the built-in texts only. A damaged file leaves the list as it was and gives false.
    bool LoadLanguageFile();
    // LoadLanguageFile for callers that need no answer (the list base's operation).
    void LoadFromFile() override;
    void SortItems();
    // 1 simplified Chinese, 0 English, 2 anything else, from the language file's name.
    int GetLanguage() const;

    // Byte-wise, case-sensitive order of (ClassId, ResID).
    static int CompareResItems(const TResItem& A, const TResItem& B);

private:
    TResItem* FindRes(const std::string& ClassId, const std::string& ResID) const;
};
