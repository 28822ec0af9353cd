/*
 * Builds a whole pack archive in memory from named entries. Options and entries are checked first.
 * Then each entry is compressed and scrambled, appended in order, and described by a record in an
 * index stream. After the data come the index, then for formats 2 and 3 an embedded name hash
 * table and a footer, and last a trailer of signature, entry count and index position. Format 3
 * derives one key from generated key material and uses it for data, names and footer; formats 1
 * and 2 scramble data with key 0.
 */
#include "data/PackWriter.h"

#include "data/BlockTransforms.h"
#include "data/DataConstants.h"
#include "data/FilePack.h"
#include "data/HashTable.h"
#include "data/MemoryStream.h"
#include "data/PackScrambler.h"
#include "data/TextHelpers.h"

#include <array>
#include <cstring>
#include <limits>
#include <set>

namespace tsukimi {

namespace {

// Entry indices in name indexes are 16-bit.
constexpr size_t MaxIndexedEntries = 65536;
constexpr uint32_t KeyMaterialSeed = 0x7A3D1E55u;

void CheckOptions(const TPackWriteOptions& options)
{
    if (options.format < 1 || options.format > 3)
        throw PackWriteError("pack format must be 1, 2 or 3");
    if (options.scramble > 3) throw PackWriteError("scramble type must be 0, 1, 2 or 3");
}

void CheckEntries(std::span<const TPackSource> entries, const TPackWriteOptions& options)
{
    // Holds names lower-cased in the current LowerText mode, so "A.TXT" and "a.txt" count as
    // duplicates.
    std::set<std::string> seen;
    for (const TPackSource& entry : entries) {
        if (entry.name.empty()) throw PackWriteError("an entry has an empty name");
        // Names are written with a 16-bit length prefix and sizes go into 32-bit index fields,
        // hence these limits.
        if (entry.name.size() > 65535)
            throw PackWriteError("entry name is longer than 65535 bytes: " + entry.name);
        if (entry.data.size() > std::numeric_limits<uint32_t>::max())
            throw PackWriteError("entry is 4 GiB or larger: " + entry.name);
        if (!seen.insert(LowerText(entry.name)).second)
            throw PackWriteError("duplicate entry name: " + entry.name);
    }
    // Only the external index fails here; an embedded index that would be too large is left out in
    // BuildPack instead.
    if (options.externalIndex && entries.size() > MaxIndexedEntries)
        throw PackWriteError("more than 65536 entries cannot have a name index");
}

std::array<uint8_t, pack::KeyMaterialSize> MakeKeyMaterial(size_t entryCount)
{
    TMTRandom random;
    random.Seed(KeyMaterialSeed ^ static_cast<uint32_t>(entryCount));
    std::array<uint8_t, pack::KeyMaterialSize> material{};
    // Each generated 32-bit word fills four bytes, lowest first: a word 0x11223344 gives 44 33 22
    // 11.
    for (size_t i = 0; i < material.size(); i += 4) {
        const uint32_t word = random.NextWord();
        for (int j = 0; j < 4; ++j)
            material[i + j] = static_cast<uint8_t>(word >> (8 * j));
    }
    return material;
}

std::vector<uint8_t> StoredBytes(const TPackSource& entry, const TPackWriteOptions& options,
                                 uint32_t key, TMTRandom& random, bool& compressed)
{
    std::vector<uint8_t> bytes = entry.data;
    compressed = false;
    // With Auto the compressed form is kept only when strictly smaller, so 100 bytes packing to
    // 100 stay raw; with All it is kept even when larger.
    if (options.compression != PackCompression::None) {
        std::vector<uint8_t> packed = PackCompress(entry.data);
        if (options.compression == PackCompression::All || packed.size() < bytes.size()) {
            bytes = std::move(packed);
            compressed = true;
        }
    }
    // Scrambling runs after compression, on the bytes as stored; types 2 and 3 also take the entry
    // name and the generator shared by all entries of the pack.
    if (options.scramble == 2 || options.scramble == 3)
        PackScramble(bytes, options.scramble, entry.name, key, false, random);
    else if (options.scramble == 1)
        BlockScramble(bytes, false, key);
    return bytes;
}

std::vector<uint8_t> SaveTable(const THashTable& table)
{
    TMemoryStream stream;
    table.SaveToStream(stream);
    return stream.TakeBytes();
}

// Maps each name to its position in `entries` as two bytes, low first: entry 300 stores 2C 01,
// which is why callers keep the count at 65536 or below.
std::vector<uint8_t> NameIndex(std::span<const TPackSource> entries, uint32_t buckets)
{
    THashTable table(buckets);
    for (size_t i = 0; i < entries.size(); ++i) {
        const uint8_t value[2] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8)};
        // A false result means the name's bucket is full, and the pack is then rejected.
        if (!table.Add(entries[i].name, value, sizeof value))
            throw PackWriteError("name index bucket overflow at: " + entries[i].name);
    }
    return SaveTable(table);
}

// The pack itself is built in a plain vector: it may exceed a memory stream's cap.
void Put(std::vector<uint8_t>& out, const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

// Writes the low `bytes` bytes of `value`, lowest first: 0x0102 with 4 gives 02 01 00 00.
void PutLittle(std::vector<uint8_t>& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void WriteFooter(std::vector<uint8_t>& out, uint32_t key, uint32_t indexSize,
                 const std::array<uint8_t, pack::KeyMaterialSize>& material)
{
    uint8_t footer[pack::FooterSize - pack::TrailerSize] = {};
    std::memcpy(footer, pack::CheckText.data(), pack::CheckTextSize);
    // Only the check text is scrambled, with the pack key (0 below format 3); the index size and
    // key material stay plain.
    BlockScramble(std::span<uint8_t>(footer, pack::CheckTextSize), false, key);
    for (int i = 0; i < 4; ++i)
        footer[pack::CheckTextSize + i] = static_cast<uint8_t>(indexSize >> (8 * i));
    std::memcpy(footer + pack::KeyMaterialOffset, material.data(), material.size());
    Put(out, footer, sizeof footer);
}

} // namespace

TBuiltPack BuildPack(std::span<const TPackSource> entries, const TPackWriteOptions& options,
                     const PackEntryStored& stored)
{
    CheckOptions(options);
    CheckEntries(entries, options);
    const bool footer = options.format >= 2;
    std::array<uint8_t, pack::KeyMaterialSize> material{};
    uint32_t key = 0;
    if (options.format == 3) {
        material = MakeKeyMaterial(entries.size());
        key = pack::KeyFromMaterial(material);
    }
    // Format 3 names are scrambled with the derived key; older formats use the fixed engine name
    // key.
    const uint32_t nameKey = options.format == 3 ? key : constants::kPackNameKey;

    std::vector<uint8_t> out;
    TMemoryStream index;
    // One generator for the whole pack, passed to every StoredBytes call in entry order.
    TMTRandom random(PackRandomStateSize, PackRandomShift);
    for (const TPackSource& entry : entries) {
        bool compressed = false;
        const std::vector<uint8_t> bytes = StoredBytes(entry, options, key, random, compressed);
        const uint64_t position = out.size();
        Put(out, bytes.data(), bytes.size());
        // Index record: scrambled name, data offset, stored size, original size, compressed flag,
        // scramble type and a checksum of the stored bytes.
        WriteString(index, NameScramble(entry.name, nameKey));
        index.WriteU64(position);
        index.WriteU32(static_cast<uint32_t>(bytes.size()));
        index.WriteU32(static_cast<uint32_t>(entry.data.size()));
        index.WriteU32(compressed ? 1 : 0);
        index.WriteU32(options.scramble);
        index.WriteU32(PackCheckSum(bytes));
        if (stored) stored(entry);
    }
    const uint64_t indexPosition = out.size();
    Put(out, index.Data(), index.Size());
    if (footer) {
        std::vector<uint8_t> embedded;
        // Over 65536 entries the embedded index is empty and the footer records size 0.
        if (entries.size() <= MaxIndexedEntries)
            embedded = NameIndex(entries, pack::EmbeddedIndexBuckets);
        Put(out, embedded.data(), embedded.size());
        WriteFooter(out, key, static_cast<uint32_t>(embedded.size()), material);
    }
    std::string_view signature = options.format == 1   ? pack::Signature1
                                 : options.format == 2 ? pack::Signature2
                                                       : pack::Signature3;
    uint8_t trailer[pack::SignatureSize] = {};
    std::memcpy(trailer, signature.data(), signature.size());
    Put(out, trailer, sizeof trailer);
    // The trailer ends with the entry count in 4 bytes and the index offset in 8, both
    // little-endian, so both sit at fixed distances from the end of the pack.
    PutLittle(out, entries.size(), 4);
    PutLittle(out, indexPosition, 8);

    TBuiltPack built;
    built.pack = std::move(out);
    if (options.externalIndex) built.index = NameIndex(entries, pack::ExternalIndexBuckets);
    return built;
}

} // namespace tsukimi
