// The update list as the updater reads it, and the names of its entries: a local name the list accepts
// always lies strictly inside the program folder.

#include "UUpdateItems.h"
#include "UUpdatePaths.h"

#include "FuzzSupport.h"

#include <QDir>

#include <cstdlib>

TARNVALE_FUZZ_TARGET(UpdateItems)
{
    FuzzSupport::EnsureApp();
    const std::string AppDir = FuzzSupport::WorkFolder();
    const QString Inside = QDir::cleanPath(QString::fromStdString(AppDir)) + '/';
    TUpdateItems Items;
    Items.LoadFromStream(TMemoryStream(std::string(FuzzSupport::Text(Data, Size))));
    for (int I = 0; I < Items.GetCount(); ++I) {
        const TUpdateItem& Item = *Items.Items(I);
        UUpdatePaths::RemoteFileName(Item.SourcePath, Item.FileName);
        QString Local;
        if (!UUpdatePaths::LocalFileName(AppDir, Item.DesPath, Item.FileName, Local))
            continue;
        const QString Clean = QDir::cleanPath(Local);
        if (!Clean.startsWith(Inside) || Clean.size() == Inside.size())
            std::abort();
    }
    return 0;
}
