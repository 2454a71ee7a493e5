/*
 * Gives update-list entries the property table the serializer uses, and reads a list from a memory
 * buffer one record at a time. Each record fills a new item, the items gather in a local vector,
 * and all of them are appended in one AddItems call, even when a bad record stopped the reading.
 */
#include "UUpdateItems.h"

#include <memory>
#include <vector>

const TPropTable& TUpdateItem::GetPropTable() const
{
    // Static, so it is built on the first call and shared by every entry.
    static const TPropTable Table {
        Prop("CheckSum", &TUpdateItem::CheckSum),       Prop("DesPath", &TUpdateItem::DesPath),
        Prop("FileName", &TUpdateItem::FileName),       Prop("FileSize", &TUpdateItem::FileSize),
        Prop("NeedRestart", &TUpdateItem::NeedRestart), Prop("SourcePath", &TUpdateItem::SourcePath),
        Prop("Version", &TUpdateItem::Version),
    };
    return Table;
}

TUpdateItems::TUpdateItems()
{
    SetWriteItemLimit(MaxWriteItems);
}

bool TUpdateItems::LoadFromStream(const TMemoryStream& Stream)
{
    std::vector<std::unique_ptr<TCollectionItemEx>> Items;
    const char* Data = Stream.Data();
    const size_t Size = Stream.Size();
    size_t Offset = 0;
    bool Ok = true;
    while (Offset < Size) {
        // A new item for each record, so a failed read adds no half-filled entry.
        std::unique_ptr<TCollectionItemEx> Item = NewItem();
        size_t Used = 0;
        // Every record takes at least its int32 fields, so a read that succeeds always moves on.
        if (!Item->ReadObjectFromBuf(Data + Offset, Size - Offset, Used) || Used == 0) {
            Ok = false;
            break;
        }
        Offset += Used;
        Items.push_back(std::move(Item));
    }
    AddItems(std::move(Items));
    return Ok;
}
