/*
 * Opens a pack archive together with an optional name index and turns entry names into entry data.
 * Each constructor loads the index first and only then opens the pack. A failure at either step
 * writes a message to error_ and stops construction, and IndexOf then answers -1 for every name.
 * When an index is loaded, names are looked up in it and its two-byte value gives the entry
 * number; without one, the pack's own name lookup is used.
 */
#include "data/HashFilePack.h"

namespace tsukimi {

// A missing ".hash" file is skipped, but one that exists and cannot be read or parsed ends
// construction before the pack is opened.
THashFilePack::THashFilePack(platform::FileSystem& files, std::string_view baseName)
{
    const std::string hashName = std::string(baseName) + ".hash";
    const std::string packName = std::string(baseName) + ".pack";
    if (files.Exists(hashName)) {
        auto bytes = files.ReadAll(hashName);
        if (!bytes) {
            error_ = hashName + ": cannot be read";
            return;
        }
        LoadIndex(*bytes, hashName);
        if (Bad()) return;
    }
    if (!files.Exists(packName)) {
        error_ = packName + ": not found";
        return;
    }
    pack_ = std::make_unique<TFilePack>(files.OpenRead(packName));
    CheckPack(packName);
}

// Follows the same order as the file-based constructor; its error messages use "index" and "pack"
// in place of file names.
THashFilePack::THashFilePack(std::unique_ptr<platform::RandomAccessFile> pack,
                             std::optional<std::span<const uint8_t>> hashBytes)
{
    if (hashBytes) {
        LoadIndex(*hashBytes, "index");
        if (Bad()) return;
    }
    pack_ = std::make_unique<TFilePack>(std::move(pack));
    CheckPack("pack");
}

void THashFilePack::LoadIndex(std::span<const uint8_t> bytes, std::string_view fileName)
{
    TMemoryStream stream(bytes.data(), bytes.size());
    // When the data cannot be loaded, index_ is reset after the message is taken from it, so no
    // half-loaded table is kept.
    index_.emplace(pack::ExternalIndexBuckets);
    if (!index_->LoadFromStream(stream)) {
        error_ = std::string(fileName) + ": the name index " + index_->LoadError();
        index_.reset();
    }
}

void THashFilePack::CheckPack(std::string_view fileName)
{
    if (pack_->Bad()) error_ = std::string(fileName) + ": " + pack_->Error();
}

int THashFilePack::IndexOf(std::string_view name)
{
    if (Bad()) return -1;
    if (!index_) return pack_->IndexOf(name);
    uint8_t value[2];
    if (!index_->Find(name, value, sizeof value)) return -1;
    // The value is a little-endian entry number: bytes {0x05, 0x01} give 0x0105 = 261, which is
    // accepted only when the pack has more than 261 entries.
    const size_t index = size_t{value[0]} | (size_t{value[1]} << 8);
    return index < pack_->Count() ? static_cast<int>(index) : -1;
}

std::optional<TMemoryStream> THashFilePack::Load(std::string_view name)
{
    const int index = IndexOf(name);
    if (index < 0) return std::nullopt;
    return pack_->LoadEntry(static_cast<size_t>(index));
}

void THashFilePack::SetCrcCheck(bool on)
{
    // pack_ is null when construction stopped at the index, so the setting is then dropped.
    if (pack_) pack_->SetCrcCheck(on);
}

void THashFilePack::SetCrcFailure(TFilePack::CrcFailure callback)
{
    if (pack_) pack_->SetCrcFailure(std::move(callback));
}

} // namespace tsukimi
