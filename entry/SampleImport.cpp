#include "entry/SampleImport.h"

#include "core/FileListData.h"
#include "core/WriteScope.h"

namespace kelpo {

SampleImport SampleImport::find(const QString& mid, const QString& sid)
{
    SampleImport imp;
    imp.desc_.SetDBData(mid, sid);
    imp.found_ = !imp.desc_.ST_11001_MID.isEmpty();
    if (!imp.found_ || imp.desc_.ST_11005_FID().isEmpty())
        return imp;
    // The raw file is a series attachment at position "R" under the file id
    // the description keeps.
    TFileListData files;
    if (const auto list = files.getFileList(mid, QString(), QStringLiteral("R")))
        for (const auto& f : *list)
            if (f->mST_2502_FILE_ID == imp.desc_.ST_11005_FID())
                imp.name_ = f->mST_2511_FILENAME;
    return imp;
}

void SampleImport::remove(WriteScope& scope)
{
    if (!found_)
        return;
    desc_.loescheSatzinDB(&scope);
    // Its raw file goes with it: no list reaches an "R" row without its import.
    if (!desc_.ST_11005_FID().isEmpty())
        TFileListData::deleteFileAt(scope, desc_.ST_11001_MID, QStringLiteral("R"), desc_.ST_11005_FID());
}

} // namespace kelpo
