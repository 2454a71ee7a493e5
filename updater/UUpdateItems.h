#pragma once
// The update list: one entry per program file on the update server, read from the server's list file.

#include "USerializer.h"

#include <cstdint>
#include <string>

class TUpdateItem : public TCollectionItemEx
{
public:
    const TPropTable& GetPropTable() const override;
    const char* ClassName() const override { return "TUpdateItem"; }

    std::string CheckSum; // MD5 of the file, 32 hex digits in either case
    std::string DesPath; // folder below the program folder, may be empty
    std::string FileName;
    int32_t FileSize = 0; // carried, not used
    int32_t NeedRestart = 0; // carried, not used
    std::string SourcePath; // folder on the update server
    std::string Version; // carried, not used
};

class TUpdateItems : public TCollectionExT<TUpdateItem>
{
public:
    // A list of this many items is the most WriteToBuf writes.
    static constexpr size_t MaxWriteItems = 10000;

    TUpdateItems();
    const char* ClassName() const override { return "TUpdateItems"; }

    // Appends the records of Stream up to the first that cannot be read: those before it stay, so a damaged
    // tail costs only the entries it holds. False when a record was bad.
    bool LoadFromStream(const TMemoryStream& Stream) override;
};
