/*
 * Reads and writes save files, which are a checked wrapper (ReadChecked/WriteChecked) around a
 * 1024-byte header, a size-prefixed thumbnail section and a size-prefixed body section. On read,
 * ParseSave fills a local TParsedSave from the unwrapped payload through ParseHeader, ReadSection,
 * SplitThumbnailSection and UnpackBody. ReadFromStream moves that into the object only when every
 * step succeeds, and otherwise puts the stream back where it started. On write, HeaderBytes and
 * PackBody build the pieces, WriteToStream lays them out and wraps them, and FileBytes and
 * WriteToFile reuse it. The code key, masked to 24 bits, seeds both the body scrambling and the
 * header's check field.
 */
#include "script/ZanSaveData.h"

#include "data/BlockTransforms.h"
#include "data/TextHelpers.h"
#include "script/SaveStreamHelpers.h"
#include "script/SaveThumbnail.h"

#include <algorithm>
#include <cstring>

namespace tsukimi {

namespace {

// The constructor and both check-field functions apply this mask, so the two sides always agree on
// the seed.
constexpr uint32_t SeedMask = 0xFFFFFF;
constexpr size_t MagicFieldSize = 16;
// The date double takes bytes 18 to 25, which ends exactly where the first description slot begins
// at 26.
constexpr size_t ScrambledOffset = 16;
constexpr size_t CompressedOffset = 17;
constexpr size_t DateOffset = 18;
// The check field covers 666 up to 698 (32 bytes), so the version follows it with no gap, and
// HeaderBytes writes the two back to back without a Seek.
constexpr size_t CheckOffset = 666;
constexpr size_t VersionOffset = 698;
constexpr size_t DescriptionField = TZanSaveData::DescriptionCapacity + 1;
// The slots are 128 bytes apart: five run from 26 to 538 and end at 666, where the check field
// starts, and two come after the version at 702 and 830 and end at 958.
constexpr std::array<size_t, TZanSaveData::DescriptionCount> DescriptionOffsets = {
    26, 154, 282, 410, 538, 702, 830};

// The text up to the first zero byte of a fixed field.
std::string_view FieldText(std::span<const uint8_t> field)
{
    // When the field has no zero byte, find returns end and the whole field counts as text, so a
    // 16-byte field filled with letters gives 16 characters.
    const auto zero = std::find(field.begin(), field.end(), uint8_t{0});
    return {reinterpret_cast<const char*>(field.data()), static_cast<size_t>(zero - field.begin())};
}

// A static that outlives every call, so Description can return a const reference even for an index
// out of range.
const std::string& EmptyText()
{
    static const std::string empty;
    return empty;
}

// Everything a read takes from a file, committed only when all of it is good.
struct TParsedSave
{
    bool scrambled = false, compressed = false;
    double date = 0.0;
    uint32_t version = 0;
    TZanSaveData::TDescriptions descriptions;
    std::vector<uint8_t> thumbnailBytes;
    std::vector<uint8_t> largeThumbnailBytes;
    std::unique_ptr<TARGB8888> thumbnail;
    // Left empty when the body is not wanted, so after such a read HasBody() is false.
    std::optional<std::vector<uint8_t>> body;
};

// Copies exactly HeaderSize bytes into a stream of its own, so each Seek below is relative to the
// header and cannot reach the sections, and the outer stream ends just past the header. Checks run
// in this order: length, magic, check field, version.
bool ParseHeader(TMemoryStream& in, uint32_t seed, TParsedSave& out)
{
    if (in.Remaining() < TZanSaveData::HeaderSize) return false;
    TMemoryStream header(in.ReadBlock(TZanSaveData::HeaderSize));
    const std::span<const uint8_t> bytes = header.Bytes();
    // The comparison is on the text before the first zero, so the magic followed by zero padding
    // matches, and extra non-zero bytes after it do not.
    if (FieldText(bytes.first(MagicFieldSize)) != TZanSaveData::Magic) return false;
    // A file written under another code key fails here, before any of its body is descrambled with
    // the wrong seed.
    if (!SaveCheckFieldMatches(bytes.subspan(CheckOffset, SaveCheckFieldSize), seed)) return false;
    header.Seek(VersionOffset);
    out.version = header.ReadU32();
    // Version 4 and below are accepted and 5 is refused.
    if (out.version >= TZanSaveData::VersionLimit) return false;
    // Any non-zero byte counts as set, not only 1.
    out.scrambled = bytes[ScrambledOffset] != 0;
    out.compressed = bytes[CompressedOffset] != 0;
    header.Seek(DateOffset);
    out.date = header.ReadDouble();
    for (size_t i = 0; i < TZanSaveData::DescriptionCount; ++i) {
        header.Seek(DescriptionOffsets[i]);
        out.descriptions[i] = ReadShortString(header, TZanSaveData::DescriptionCapacity);
    }
    return true;
}

// Size (32-bit) and that many bytes; false when the size runs past the end.
bool ReadSection(TMemoryStream& in, bool keep, std::vector<uint8_t>& bytes)
{
    // Both sizes are checked before anything is read. With 10 bytes left and a stored size of 20,
    // the call returns false with the stream 4 bytes further on, and ReadFromStream then rewinds
    // it.
    if (in.Remaining() < 4) return false;
    const uint32_t size = in.ReadU32();
    if (size > in.Remaining()) return false;
    // When the section is skipped, the bytes stay as they were, which is empty in a fresh
    // TParsedSave.
    if (keep)
        bytes = in.ReadBlock(size);
    else
        in.Skip(size);
    return true;
}

// The length a bitmap file's header gives itself; 0 when it has none.
uint32_t BitmapFileSize(std::span<const uint8_t> file)
{
    // After "BM", bytes 2 to 5 hold the file length as a little-endian 32-bit number.
    if (file.size() < 6 || file[0] != 'B' || file[1] != 'M') return 0;
    return uint32_t{file[2]} | uint32_t{file[3]} << 8 | uint32_t{file[4]} << 16 |
           uint32_t{file[5]} << 24;
}

// Splits off a large picture that follows the thumbnail's bitmap file in
// the section. A section holding one bitmap, or one whose header does not
// give its length, is all thumbnail; what follows a thumbnail must be a
// whole bitmap file.
bool SplitThumbnailSection(std::vector<uint8_t>& section, std::vector<uint8_t>& large)
{
    const uint32_t first = BitmapFileSize(section);
    // An empty section gives 0 here and stays empty. A length under 14 bytes, or one that reaches
    // the section's end, leaves the section whole. For a 5000-byte section whose header says 2000,
    // the section is cut into 2000 bytes of thumbnail and 3000 bytes of large picture.
    if (first < 14 || first >= section.size()) return true;
    large.assign(section.begin() + first, section.end());
    section.resize(first);
    // The tail must itself be a bitmap file whose header gives exactly its length, or the whole
    // read fails.
    return BitmapFileSize(large) == large.size();
}

// Undoes PackBody in reverse order: PackBody compresses and then scrambles, so this descrambles
// and then expands. maxSize limits the expansion, and it also limits an uncompressed body through
// the last check.
bool UnpackBody(std::vector<uint8_t>& body, const TParsedSave& save, uint32_t seed,
                uint32_t maxSize)
{
    if (save.scrambled) BlockScramble(body, true, seed);
    if (save.compressed) {
        std::optional<std::vector<uint8_t>> expanded = PackExpand(body, false, maxSize);
        if (!expanded) return false;
        body = std::move(*expanded);
    }
    return body.size() <= maxSize;
}

// Follows the file's layout. Sections that are not wanted are still size-checked and skipped, so a
// damaged body section fails a thumbnail-only read as well.
bool ParseSave(TMemoryStream& in, uint32_t seed, uint32_t maxBodySize, bool wantThumbnail,
               bool wantBody, TParsedSave& out)
{
    if (!ParseHeader(in, seed, out)) return false;
    if (!ReadSection(in, wantThumbnail, out.thumbnailBytes)) return false;
    if (!SplitThumbnailSection(out.thumbnailBytes, out.largeThumbnailBytes)) return false;
    // Only the thumbnail part is decoded; the large picture stays as bytes.
    if (!out.thumbnailBytes.empty()) out.thumbnail = DecodeThumbnailBmp(out.thumbnailBytes);
    std::vector<uint8_t> body;
    if (!ReadSection(in, wantBody, body)) return false;
    if (wantBody) {
        if (!UnpackBody(body, out, seed, maxBodySize)) return false;
        out.body = std::move(body);
    }
    return true;
}

} // namespace

// Encodes with the flag false, as PackBody does for the body. SaveCheckFieldMatches decodes with
// the flag true and the same mask, so the two must stay paired.
std::array<uint8_t, SaveCheckFieldSize> MakeSaveCheckField(uint32_t codeKey)
{
    std::array<uint8_t, SaveCheckFieldSize> field{};
    std::memcpy(field.data(), SaveCheckText.data(), SaveCheckFieldSize);
    BlockScramble(field, false, codeKey & SeedMask);
    return field;
}

bool SaveCheckFieldMatches(std::span<const uint8_t> field, uint32_t codeKey)
{
    // A field of the wrong length fails before it is copied into the fixed 32-byte array.
    if (field.size() != SaveCheckFieldSize) return false;
    std::array<uint8_t, SaveCheckFieldSize> plain{};
    std::copy(field.begin(), field.end(), plain.begin());
    BlockScramble(plain, true, codeKey & SeedMask);
    return std::memcmp(plain.data(), SaveCheckText.data(), SaveCheckFieldSize) == 0;
}

// Steps through the text, two bytes for a lead byte and one for any other, until the end reaches
// DescriptionCut. A 200-byte plain text gives 122 bytes. If a lead byte is the last byte, the end
// steps past the text (10 bytes with a lead byte at index 9 gives 11), and min cuts it back to 10.
std::string CutDescriptionText(std::string_view text)
{
    size_t end = 0;
    while (end < text.size() && end < TZanSaveData::DescriptionCut)
        end += IsLeadByte(text[end]) ? 2 : 1;
    return std::string(text.substr(0, std::min(end, text.size())));
}

// The key is masked once here, so HeaderBytes and PackBody can use codeKey_ as it is. The body
// limit is also capped at what PackExpand allows.
TZanSaveData::TZanSaveData(uint32_t codeKey, uint32_t maxBodySize)
    : codeKey_(codeKey & SeedMask), maxBodySize_(std::min(maxBodySize, PackExpandMaxSize))
{}

TZanSaveData::TZanSaveData(TZanSaveData&&) noexcept = default;
TZanSaveData& TZanSaveData::operator=(TZanSaveData&&) noexcept = default;
TZanSaveData::~TZanSaveData() = default;

bool TZanSaveData::ReadFromFile(platform::FileSystem& files, std::string_view name,
                                bool wantThumbnail, bool wantBody)
{
    std::optional<std::vector<uint8_t>> bytes = files.ReadAll(name);
    if (!bytes) return false;
    try {
        TMemoryStream stream(std::move(*bytes));
        return ReadFromStream(stream, wantThumbnail, wantBody);
    } catch (const StreamError&) {
        return false; // larger than a stream may be
    }
}

// Works on a local TParsedSave and assigns the members only after the whole parse succeeds.
bool TZanSaveData::ReadFromStream(TMemoryStream& stream, bool wantThumbnail, bool wantBody)
{
    const size_t start = stream.Position();
    TParsedSave parsed;
    try {
        // The payload is a stream of its own, so the section checks in ParseSave compare against
        // the payload's remaining size and not the outer stream's.
        std::optional<TMemoryStream> payload = ReadChecked(stream);
        if (payload &&
            ParseSave(*payload, codeKey_, maxBodySize_, wantThumbnail, wantBody, parsed)) {
            scrambled_ = parsed.scrambled;
            compressed_ = parsed.compressed;
            date_ = parsed.date;
            version_ = parsed.version;
            descriptions_ = std::move(parsed.descriptions);
            thumbnailBytes_ = std::move(parsed.thumbnailBytes);
            largeThumbnailBytes_ = std::move(parsed.largeThumbnailBytes);
            thumbnail_ = std::move(parsed.thumbnail);
            body_ = std::move(parsed.body);
            return true;
        }
    } catch (const StreamError&) {
        // Every size is checked first; kept as the last line of defence.
    }
    // Reached both on a false parse and on a caught StreamError.
    stream.Seek(start);
    return false;
}

// The stream is sized to HeaderSize first, and each field is then written at its offset, so the
// magic padding and bytes 958 to 1023 keep whatever SetSize leaves there. The flags come from the
// arguments, not from scrambled_, so they describe how PackBody packed this body.
std::vector<uint8_t> TZanSaveData::HeaderBytes(bool scramble, bool compress) const
{
    TMemoryStream header;
    header.SetSize(HeaderSize);
    header.WriteChars(Magic);
    header.Seek(ScrambledOffset);
    header.WriteU8(scramble ? 1 : 0);
    // The two flag bytes and the date are written one after another at 16, 17 and 18, so no Seek
    // is needed between them.
    header.WriteU8(compress ? 1 : 0);
    header.WriteDouble(date_);
    for (size_t i = 0; i < DescriptionCount; ++i) {
        header.Seek(DescriptionOffsets[i]);
        // Cut again on write, so a text held in descriptions_ is written at most 122 bytes long,
        // or 123 when a two-byte character starts at byte 121.
        WriteShortString(header, CutDescriptionText(descriptions_[i]), DescriptionCapacity);
    }
    header.Seek(CheckOffset);
    header.WriteBytes(MakeSaveCheckField(codeKey_));
    // Always writes CurrentVersion, not the version_ of a file that was read.
    header.WriteU32(CurrentVersion);
    return header.TakeBytes();
}

std::vector<uint8_t> TZanSaveData::PackBody(bool scramble, bool compress) const
{
    // Dereferences body_ without a check; WriteToStream checks for a body before calling this.
    std::vector<uint8_t> body = compress ? PackCompress(*body_) : *body_;
    if (scramble) BlockScramble(body, false, codeKey_);
    return body;
}

bool TZanSaveData::WriteToStream(TMemoryStream& stream, bool scramble, bool compress) const
{
    if (!body_) return false;
    const std::vector<uint8_t> body = PackBody(scramble, compress);
    TMemoryStream payload;
    payload.WriteBytes(HeaderBytes(scramble, compress));
    // The large picture goes only with a thumbnail. With no thumbnail bytes, large is 0 and the
    // section size is 0, even if large picture bytes are set.
    const size_t large = thumbnailBytes_.empty() ? 0 : largeThumbnailBytes_.size();
    // One size covers both bitmap files; SplitThumbnailSection separates them again on read
    // through the thumbnail's own length.
    payload.WriteU32(static_cast<uint32_t>(thumbnailBytes_.size() + large));
    payload.WriteBytes(thumbnailBytes_);
    payload.WriteBytes(std::span(largeThumbnailBytes_).first(large));
    payload.WriteU32(static_cast<uint32_t>(body.size()));
    payload.WriteBytes(body);
    WriteChecked(payload.Bytes(), stream);
    return true;
}

std::vector<uint8_t> TZanSaveData::FileBytes(bool scramble, bool compress) const
{
    TMemoryStream file;
    if (!WriteToStream(file, scramble, compress)) return {};
    return file.TakeBytes();
}

bool TZanSaveData::WriteToFile(platform::FileSystem& files, std::string_view name, bool scramble,
                               bool compress) const
{
    // Repeats WriteToStream's check, so a missing body returns false instead of FileBytes' empty
    // vector being passed to Replace.
    if (!body_) return false;
    try {
        return files.Replace(name, FileBytes(scramble, compress));
    } catch (const StreamError&) {
        return false; // a body too large for one stream
    }
}

void TZanSaveData::SetHeader(std::span<const std::string> texts)
{
    // Unlike ReplaceDescriptions, slots beyond the given texts are emptied.
    for (size_t i = 0; i < DescriptionCount; ++i)
        descriptions_[i] = i < texts.size() ? CutDescriptionText(texts[i]) : std::string();
}

void TZanSaveData::ReplaceDescriptions(std::span<const std::string> texts)
{
    for (size_t i = 0; i < DescriptionCount && i < texts.size(); ++i)
        descriptions_[i] = CutDescriptionText(texts[i]);
}

void TZanSaveData::SetThumbnail(const TARGB8888& picture)
{
    SetThumbnailBytes(EncodeThumbnailBmp(picture));
}

void TZanSaveData::SetThumbnailBytes(std::vector<uint8_t> bitmapFile)
{
    thumbnailBytes_ = std::move(bitmapFile);
    // Decoded from the stored bytes, so Thumbnail() shows what will be written. An empty file
    // gives null. The large picture is left as it is.
    thumbnail_ = thumbnailBytes_.empty() ? nullptr : DecodeThumbnailBmp(thumbnailBytes_);
}

void TZanSaveData::ClearThumbnail()
{
    thumbnailBytes_.clear();
    largeThumbnailBytes_.clear();
    thumbnail_.reset();
}

const std::string& TZanSaveData::Description(int index) const
{
    // Negative indexes are caught before the cast to size_t, which would otherwise turn them into
    // huge values.
    if (index < 0 || static_cast<size_t>(index) >= DescriptionCount) return EmptyText();
    return descriptions_[static_cast<size_t>(index)];
}

std::span<const uint8_t> TZanSaveData::Body() const
{
    if (!body_) return {};
    return *body_;
}

TMemoryStream TZanSaveData::TakeBody()
{
    // The reset is needed because moving out leaves body_ engaged, and HasBody() would otherwise
    // stay true.
    TMemoryStream stream(body_ ? std::move(*body_) : std::vector<uint8_t>{});
    body_.reset();
    return stream;
}

} // namespace tsukimi
