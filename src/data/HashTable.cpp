/*
 * Implements the lower-cased name table. Each name goes to a bucket chosen by a position-weighted
 * byte sum and is stored with a payload offset and a 32-bit hash. Locate serves both Add and
 * FindLowered: it checks a small name-to-offset cache before it scans the bucket. Loading reads a
 * 32-byte header, then unscrambles and expands a data block that holds the bucket lists followed
 * by the payload. Saving builds the same body, compresses and scrambles it, and writes the 1.3
 * header.
 */
#include "data/HashTable.h"

#include "data/BlockTransforms.h"
#include "data/DataConstants.h"
#include "data/PackLimits.h"
#include "data/TextHelpers.h"

#include <cstring>
#include <limits>

namespace tsukimi {

namespace {

// The header is the 16-byte version text followed by four 32-bit fields: bucket count, entry
// count, payload size and block size.
constexpr size_t HeaderSize = 32;
constexpr size_t VersionSize = 16;
constexpr size_t CacheNames = 32;
constexpr std::string_view Version12 = "hashver1.2";
constexpr std::string_view Version13 = "hashver1.3";
constexpr std::string_view SavedVersion = "HashVer1.3";
// Smallest entry in the body: empty name, 64-bit offset (and 32-bit hash).
constexpr size_t MinEntry12 = 2 + 8;
constexpr size_t MinEntry13 = 2 + 8 + 4;
// A second hash stored as -1 matches every name.
constexpr uint32_t AnyHash = 0xFFFFFFFFu;

std::string FixedText(const uint8_t* field, size_t size)
{
    // The version field is zero-padded, so the text ends at the first zero byte; if there is none,
    // all 16 bytes are used.
    const void* zero = std::memchr(field, 0, size);
    const size_t length =
        zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - field) : size;
    return std::string(reinterpret_cast<const char*>(field), length);
}

} // namespace

THashTable::THashTable(uint32_t bucketCount)
    : buckets_(bucketCount == 0 ? 1 : bucketCount), cache_(CacheNames)
{}

void THashTable::Clear()
{
    for (auto& bucket : buckets_)
        bucket.clear();
    count_ = 0;
    payload_.clear();
    // The cache maps names to payload offsets, so it is emptied together with the payload;
    // otherwise stale offsets would outlive the data.
    cache_.Clear();
}

uint32_t THashTable::BucketOf(std::string_view lowerName) const
{
    uint32_t sum = 0;
    for (size_t i = 0; i < lowerName.size(); ++i)
        sum += uint32_t{static_cast<uint8_t>(lowerName[i])} * ((i + 1) & 0xFFu);
    if (buckets_.size() == 256) return sum & 0xFFu;
    return sum % static_cast<uint32_t>(buckets_.size());
}

int64_t THashTable::Locate(const std::string& lowerName)
{
    // A cache hit answers without a bucket scan; a miss gets the default -1.
    const int64_t cached = cache_.Get(lowerName, -1);
    if (cached >= 0) return cached;
    const uint32_t hash = StringHash(lowerName);
    for (const Entry& entry : buckets_[BucketOf(lowerName)]) {
        // The stored hash is a cheap first filter before the name is compared; entries with
        // AnyHash are matched by name alone.
        if ((entry.hash == hash || entry.hash == AnyHash) && entry.name == lowerName) {
            // Negative results mean absent, so an offset beyond the int64 range is treated as not
            // found.
            if (entry.offset > uint64_t{std::numeric_limits<int64_t>::max()}) return -1;
            const auto offset = static_cast<int64_t>(entry.offset);
            cache_.Put(lowerName, offset, false);
            return offset;
        }
    }
    return -1;
}

bool THashTable::Add(std::string_view name, const void* data, size_t size)
{
    if (name.empty()) return false;
    const std::string lower = LowerText(name);
    const int64_t found = Locate(lower);
    // An existing name keeps its offset. With size 0 nothing is written, yet the call still
    // answers true. Example: with a 10-byte payload, offset 8 and size 4, the payload grows to 12
    // bytes.
    if (found >= 0) {
        const auto offset = static_cast<uint64_t>(found);
        if (size > 0) {
            // In place; a longer value than the payload holds extends it.
            if (offset > payload_.size() || size > payload_.size() - offset)
                payload_.resize(offset + size);
            std::memcpy(payload_.data() + offset, data, size);
        }
        return true;
    }
    auto& bucket = buckets_[BucketOf(lower)];
    // The file stores each bucket's entry count in 16 bits.
    if (bucket.size() >= MaxBucketEntries) return false;
    const uint64_t offset = payload_.size();
    bucket.push_back(Entry{lower, offset, StringHash(lower)});
    // A new entry's offset is the payload end before the append. The name is cached at once, so a
    // Find right after skips the scan.
    cache_.Put(lower, static_cast<int64_t>(offset), false);
    if (size > 0) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        payload_.insert(payload_.end(), bytes, bytes + size);
    }
    ++count_;
    return true;
}

bool THashTable::Find(std::string_view name, void* out, size_t size)
{
    return FindLowered(LowerText(name), out, size);
}

bool THashTable::FindLowered(const std::string& lowerName, void* out, size_t size)
{
    const int64_t found = Locate(lowerName);
    if (found < 0) return false;
    const auto offset = static_cast<uint64_t>(found);
    // The bound is written as a subtraction so that offset + size cannot overflow.
    if (offset > payload_.size() || size > payload_.size() - offset) return false;
    if (out && size > 0) std::memcpy(out, payload_.data() + offset, size);
    return true;
}

bool THashTable::ReadBody(TMemoryStream& body, bool withHashes, uint32_t payloadSize)
{
    const size_t minEntry = withHashes ? MinEntry13 : MinEntry12;
    for (auto& bucket : buckets_) {
        // Each bucket holds a 16-bit count followed by entries of name, 64-bit offset and, in 1.3
        // only, a 32-bit hash; for 1.2 the hash is computed from the name.
        const uint16_t entries = body.ReadU16();
        // Before reserving room, this requires that the body still holds at least the smallest
        // size of that many entries; in 1.3, 100 entries need 1400 bytes.
        body.Require(size_t{entries} * minEntry);
        bucket.reserve(entries);
        for (uint16_t i = 0; i < entries; ++i) {
            Entry entry;
            entry.name = ReadString(body);
            entry.offset = body.ReadU64();
            entry.hash = withHashes ? body.ReadU32() : StringHash(entry.name);
            bucket.push_back(std::move(entry));
        }
        count_ += entries;
    }
    // The payload comes after every bucket, and its size is taken from the header.
    body.Require(payloadSize);
    payload_.resize(payloadSize);
    body.ReadBytes(payload_.data(), payloadSize);
    return true;
}

bool THashTable::LoadFromStream(TMemoryStream& stream)
{
    Clear();
    loadError_.clear();
    // Every refusal goes through fail, so a refused load leaves the table empty and loadError_
    // set.
    const auto fail = [this](std::string why) {
        Clear();
        loadError_ = std::move(why);
        return false;
    };
    try {
        if (stream.Remaining() < HeaderSize) return fail("shorter than the 32-byte header");
        uint8_t version[VersionSize];
        stream.ReadBytes(version, VersionSize);
        // The version is compared lower-cased, so the "HashVer1.3" that SaveToStream writes
        // matches Version13.
        const std::string lowered = LowerText(FixedText(version, VersionSize));
        const bool is13 = lowered == Version13;
        if (!is13 && lowered != Version12) return fail("not a hash table (no HashVer1.2 or HashVer1.3 header)");
        const uint32_t bucketCount = stream.ReadU32();
        stream.ReadU32(); // entry count: the buckets tell
        const uint32_t payloadSize = stream.ReadU32();
        const uint32_t blockSize = stream.ReadU32();
        // The bucket count is fixed by the constructor; data with any other count is refused
        // rather than re-bucketed.
        if (bucketCount != buckets_.size()) {
            return fail("has " + std::to_string(bucketCount) + " buckets, not " +
                        std::to_string(buckets_.size()));
        }
        if (blockSize > stream.Remaining()) return fail("cut short (its data block runs past the end)");
        std::vector<uint8_t> block = stream.ReadBlock(blockSize);
        // Unscrambling and then expanding reverses SaveToStream's compress-then-scramble; the
        // expanded size is bounded by a limit derived from the block size.
        BlockScramble(block, true, constants::kHashTableSeed);
        auto expanded = PackExpand(block, false, ExpandLimitFor(block.size()));
        if (!expanded) return fail("damaged (its data block does not unpack)");
        TMemoryStream body(std::move(*expanded));
        // ReadBody itself only answers true; a StreamError thrown while reading leads to the
        // generic message below.
        if (ReadBody(body, is13, payloadSize)) return true;
    } catch (const StreamError&) {
    }
    return fail("damaged (its name list or payload is cut short)");
}

bool THashTable::LoadFromFile(platform::FileSystem& files, std::string_view name)
{
    auto bytes = files.ReadAll(name);
    if (!bytes) {
        // A file that cannot be read also leaves the table empty, as a refused load does.
        Clear();
        loadError_ = "cannot be read";
        return false;
    }
    TMemoryStream stream(std::move(*bytes));
    return LoadFromStream(stream);
}

void THashTable::SaveToStream(TMemoryStream& stream) const
{
    TMemoryStream body;
    for (const auto& bucket : buckets_) {
        body.WriteU16(static_cast<uint16_t>(bucket.size()));
        for (const Entry& entry : bucket) {
            WriteString(body, entry.name);
            body.WriteU64(entry.offset);
            // The hash is always written, so a table loaded from 1.2 data is saved as 1.3.
            body.WriteU32(entry.hash);
        }
    }
    body.WriteBytes(payload_);
    std::vector<uint8_t> block = PackCompress(body.Bytes());
    BlockScramble(block, false, constants::kHashTableSeed);

    uint8_t version[VersionSize] = {};
    std::memcpy(version, SavedVersion.data(), SavedVersion.size());
    stream.WriteBytes(version, VersionSize);
    stream.WriteU32(static_cast<uint32_t>(buckets_.size()));
    // The entry count is written even though LoadFromStream ignores it on reading.
    stream.WriteU32(static_cast<uint32_t>(count_));
    stream.WriteU32(static_cast<uint32_t>(payload_.size()));
    stream.WriteU32(static_cast<uint32_t>(block.size()));
    stream.WriteBytes(block);
}

} // namespace tsukimi
