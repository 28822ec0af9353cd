#include "objects/ObjectDataFile.h"

#include "data/TextHelpers.h"

namespace tsukimi {

bool TZanObjectDataFile::SaveToStream(TMemoryStream& stream) const
{
    WriteString(stream, reader_.FileName());
    return true;
}

bool TZanObjectDataFile::LoadFromStream(TMemoryStream& stream)
{
    const std::string name = ReadString(stream);
    // Without its file the reader keeps the name, so that the next save
    // still names it.
    if (name.empty() || !reader_.Load(source_, name)) reader_.KeepNameOnly(name);
    return true;
}

} // namespace tsukimi
