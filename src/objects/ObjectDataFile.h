#pragma once
// "file": the file reader's record. Its save block is the game-data name
// of the loaded file; loading a save reads that file again (silently
// empty when it can no longer be read).
#include "objects/FileIOLib.h"
#include "objects/ZanObjectDataCustom.h"

namespace tsukimi {

class TScriptSource;

class TZanObjectDataFile final : public TZanObjectDataCustom
{
public:
    // `source` is where the file is read again after a load (may be null).
    TZanObjectDataFile(std::string name, uint8_t kind, uint8_t group, TScriptSource* source)
        : TZanObjectDataCustom(std::move(name), kind, group), source_(source)
    {}
    TFileIOLib& Reader() { return reader_; }
    TScriptSource* Source() const { return source_; }
    std::string Describe() const override { return "file(" + reader_.FileName() + ")"; }
    bool SaveToStream(TMemoryStream& stream) const override;
    bool LoadFromStream(TMemoryStream& stream) override;

private:
    TFileIOLib reader_;
    TScriptSource* source_;
};

} // namespace tsukimi
