/*
 * Exercises the pair-substitution codec PackCompress/PackExpand from both ends. Compressed output
 * of generated inputs must expand back, keep a fixed SHA-256 and stay under a size ratio, while
 * hand-built containers probe how the expander parses. PutU32, Header, PairTable and Container
 * nest to build those containers: a 12-byte little-endian header of PackMagic, 1 and the announced
 * size; a run-form table saying which codes stand for byte pairs; a 16-bit coded length; then the
 * coded bytes. The expander must refuse bad headers and tables, give up quickly on cyclic pairs,
 * stop at the announced size and fill cut-off input with zeros.
 */
#include "data/BlockTransforms.h"

#include "data/MTRandom.h"
#include "data/Sha256.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using namespace tsukimi;

namespace {

// Builds size bytes of script-like text by appending words drawn at random from the list, so the
// output repeats the byte pairs a pair coder feeds on.
std::vector<uint8_t> TextLike(size_t size)
{
    // The last entry adds non-ASCII bytes to the mix.
    static const char* const words[] = {
        "the ",  "engine ", "loads ", "a ",         "script ",
        "and ",  "shows ",  "text ",  "with ",      "ruby, ",
        "then ", "waits ",  "for ",   "click.\r\n", "\x82\xa0\x82\xa2 "};
    // No Seed call: the fixed hash that CompressedBytesStayTheSame expects for this output needs
    // the default state to give the same word sequence on every run.
    TMTRandom random;
    std::vector<uint8_t> text;
    while (text.size() < size) {
        const char* word = words[random.NextBelow(std::size(words))];
        text.insert(text.end(), word, word + std::char_traits<char>::length(word));
    }
    // The last word usually overshoots, so cutting back gives exactly size bytes, possibly ending
    // mid-word.
    text.resize(size);
    return text;
}

// ARGB rows: smooth gradients, opaque alpha, a little noise.
std::vector<uint8_t> PixelLike(size_t size)
{
    TMTRandom random;
    std::vector<uint8_t> pixels(size);
    for (size_t i = 0; i < size; ++i) {
        // Byte i belongs to pixel i / 4 of an image 640 pixels wide, and i % 4 picks the formula
        // below; for example i = 2566 is pixel 641 at x = 1, y = 1, channel 2, giving (1 + 1) / 8
        // = 0.
        const size_t x = (i / 4) % 640, y = (i / 4) / 640;
        switch (i % 4) {
        case 0:
            // x / 3, plus one on about one draw in eight, is the only random part of the image.
            pixels[i] = static_cast<uint8_t>(x / 3 + (random.NextBelow(8) == 0));
            break;
        case 1:
            pixels[i] = static_cast<uint8_t>(y / 2);
            break;
        case 2:
            pixels[i] = static_cast<uint8_t>((x + y) / 8);
            break;
        default:
            pixels[i] = 0xFF;
            break;
        }
    }
    return pixels;
}

std::vector<uint8_t> RandomData(size_t size)
{
    TMTRandom random;
    // Fixed seed, so the noise and its compressed hash are the same on every run.
    random.Seed(4242);
    std::vector<uint8_t> bytes(size);
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(random.NextWord() >> 24);
    return bytes;
}

void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    // Little-endian: 0x12345678 is pushed as 78 56 34 12.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

std::vector<uint8_t> Header(uint32_t size)
{
    // Twelve bytes: PackMagic, the constant 1 and the announced expanded size, each a
    // little-endian 32-bit word; RoundTrips expects PackCompress output to start with exactly
    // these.
    std::vector<uint8_t> out;
    PutU32(out, PackMagic);
    PutU32(out, 1);
    PutU32(out, size);
    return out;
}

// A pair table in run form: pairs[code] = {left, right} for the pair codes
// given, every other code a literal (written as skips of at most 127).
std::vector<uint8_t> PairTable(const std::vector<std::array<int, 3>>& pairs)
{
    // left[c] == c marks a literal code; a pair code keeps its two halves in left and right. A
    // later triple for the same code overwrites an earlier one.
    std::array<int, 256> left, right;
    for (int c = 0; c < 256; ++c)
        left[c] = c, right[c] = 0;
    for (const auto& p : pairs)
        left[p[0]] = p[1], right[p[0]] = p[2];
    std::vector<uint8_t> out;
    // Each step writes a count byte and then one entry: the left byte, plus the right byte only
    // for a pair code. A count of 127 + n first skips n literal codes, and a count of 0 is used
    // when a pair code directly follows the previous entry. For {{200, 'b', 'c'}} the output is FE
    // 7F C7 62 63 B6: skip 127 then literal 127, skip 72 then 'b' 'c' for code 200, then a final
    // skip of 55 that reaches 256.
    int c = 0;
    while (c < 256) {
        int literals = 0;
        // Capped at 127 so the count byte stays at most 254; a longer stretch of literals ends
        // with one literal written as an entry, as code 127 in the example.
        while (c + literals < 256 && left[c + literals] == c + literals && literals < 127)
            ++literals;
        if (literals > 0) {
            out.push_back(static_cast<uint8_t>(127 + literals));
            c += literals;
            // A skip that lands exactly on 256 ends the table with no entry after it.
            if (c == 256) break;
        } else {
            // c is a pair code with no literals before it, so a count of 0 adds just this entry.
            out.push_back(0);
        }
        out.push_back(static_cast<uint8_t>(left[c]));
        // A literal's entry is its own value alone; a pair's entry is left then right.
        if (left[c] != c) out.push_back(static_cast<uint8_t>(right[c]));
        ++c;
    }
    return out;
}

// Header, pair table, the coded length as two little-endian bytes (only its low 16 bits are kept),
// then the coded bytes; the tests expand these with the magic required.
std::vector<uint8_t> Container(uint32_t size, const std::vector<std::array<int, 3>>& pairs,
                               const std::vector<uint8_t>& coded)
{
    std::vector<uint8_t> out = Header(size);
    const std::vector<uint8_t> table = PairTable(pairs);
    out.insert(out.end(), table.begin(), table.end());
    out.push_back(static_cast<uint8_t>(coded.size()));
    out.push_back(static_cast<uint8_t>(coded.size() >> 8));
    out.insert(out.end(), coded.begin(), coded.end());
    return out;
}

} // namespace

// For each case the header must match Header(size), large inputs must stay within maxRatio of
// their size, and PackExpand with true (magic expected) must give back the original bytes.
TEST(PackCodecTest, RoundTrips)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> data;
        double maxRatio; // compressed / original, at most
    };
    std::vector<uint8_t> mixed = TextLike(20000);
    const std::vector<uint8_t> noise = RandomData(20000);
    // Compressible text followed by incompressible noise, so one stream holds both kinds.
    mixed.insert(mixed.end(), noise.begin(), noise.end());
    const Case cases[] = {
        {"text", TextLike(100000), 0.6},
        {"pixels", PixelLike(100000), 0.9},
        {"random", RandomData(50000), 1.1},
        {"zeros", std::vector<uint8_t>(70000, 0), 0.05},
        {"text then random", mixed, 1.0},
        {"all byte values",
         [] {
             std::vector<uint8_t> v(4096);
             for (size_t i = 0; i < v.size(); ++i)
                 v[i] = static_cast<uint8_t>(i * 7);
             return v;
         }(),
         1.1},
        {"one byte", {0x5C}, 1000},
        {"empty", {}, 1000},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> packed = PackCompress(c.data);
        // Checked first so that the 12-byte slice below stays in bounds, empty input included.
        ASSERT_GE(packed.size(), 12u);
        EXPECT_EQ(std::vector<uint8_t>(packed.begin(), packed.begin() + 12),
                  Header(static_cast<uint32_t>(c.data.size())));
        // Below 1000 bytes the header and table outweigh the data, so the ratio is not checked and
        // the 1000 ratios of the tiny cases never apply.
        if (c.data.size() > 1000) {
            EXPECT_LE(packed.size(), c.data.size() * c.maxRatio) << c.name;
        }
        const std::optional<std::vector<uint8_t>> unpacked = PackExpand(packed, true);
        ASSERT_TRUE(unpacked) << c.name;
        EXPECT_TRUE(*unpacked == c.data) << c.name;
    }
}

// Files written by earlier builds and those written now hold the same bytes:
// a faster compressor must choose the same pairs in the same order.
TEST(PackCodecTest, CompressedBytesStayTheSame)
{
    // Runs of 64 equal bytes alternating with noise every 1 KiB, as a save
    // body holds them.
    std::vector<uint8_t> body(size_t{1} << 18);
    // A linear congruential step whose top byte supplies the noise half of the body.
    uint32_t seed = 12345u;
    for (size_t i = 0; i < body.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        // Within each 2048 bytes, the first 1024 hold i / 64 cut to a byte, giving runs of 64
        // equal values (15 at i = 1000), and the other 1024 hold noise.
        body[i] = i % 2048 < 1024 ? static_cast<uint8_t>(i / 64) : static_cast<uint8_t>(seed >> 24);
    }
    const std::pair<std::vector<uint8_t>, const char*> cases[] = {
        {TextLike(100000), "5DEE014ABFEE947B2D1AA41FD43FCDBD037DD410C100E4DA3E53719DBBFF11DA"},
        {PixelLike(100000), "07F4AA3A00B9B3517204F122A3EC12DB3CF667F291D4F4453BB8992E31B868E2"},
        {RandomData(50000), "341F426327C54571779F3C92B98994E97A57C4C497A49819DFDBDD3ED76EE0F4"},
        {std::vector<uint8_t>(70000, 0),
         "F0DD52621DD78942FEC8BF4F0F6013F9CE0FDA07BFD5826BAB4B0CF7CF11CD5E"},
        {body, "7B0AC075A42033C85737A1A39D301310C37E22EFD46D1C8655BCAFC1284641ED"},
    };
    for (const auto& [data, expected] : cases) {
        const std::vector<uint8_t> packed = PackCompress(data);
        // Hashes the whole packed output in capital hex, as the expected strings are written; the
        // data size names the failing case.
        EXPECT_EQ(Sha256Hex(packed.data(), packed.size()), expected) << data.size();
    }
}

// The raw form without magic: the first word is the size (3), then comes the table, then the coded
// length as a full 32-bit word rather than Container's two bytes. Code 200 stands for 'b' 'c', so
// the coded bytes 'a' 200 expand to abc.
TEST(PackCodecTest, WithoutMagicSizeFirstAndLongBlockLengths)
{
    std::vector<uint8_t> raw;
    PutU32(raw, 3);
    for (uint8_t byte : PairTable({{200, 'b', 'c'}}))
        raw.push_back(byte);
    PutU32(raw, 2);
    raw.push_back('a');
    raw.push_back(200);
    EXPECT_EQ(PackExpand(raw, false), (std::vector<uint8_t>{'a', 'b', 'c'}));
    // The same bytes are refused when the magic is required, since their first word is 3.
    EXPECT_FALSE(PackExpand(raw, true));
}

TEST(PackCodecTest, RefusedHeaders)
{
    // Empty input and three bytes, too short for one 32-bit word, are both refused.
    EXPECT_FALSE(PackExpand({}, false));
    EXPECT_FALSE(PackExpand(std::vector<uint8_t>{1, 0, 0}, false));
    EXPECT_FALSE(PackExpand(std::vector<uint8_t>{0x31, 0x50, 0x43, 0xFF, 1, 0, 0, 0, 5}, false));
    // One above PackExpandMaxSize is refused even behind a valid header.
    EXPECT_FALSE(PackExpand(Header(PackExpandMaxSize + 1), false));
    std::vector<uint8_t> noMagic;
    // Without the magic this first word is taken as the size, and that value is refused.
    PutU32(noMagic, 0x20000001);
    EXPECT_FALSE(PackExpand(noMagic, false));
    // The third argument caps the size: 1001 fails against a cap of 1000, and exactly 1000 passes.
    // With no table or coded bytes after the header, those 1000 bytes come back as zeros.
    EXPECT_FALSE(PackExpand(Header(1001), false, 1000));
    EXPECT_EQ(PackExpand(Header(1000), false, 1000), std::vector<uint8_t>(1000, 0));
}

TEST(PackCodecTest, BadPairTablesFail)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> table;
    };
    // The counts in each table run past code 255, so the expander must refuse the table itself.
    const Case cases[] = {
        // skip 128 to code 128, one literal, then a skip of 128 from 129
        {"skip past 255", {0xFF, 128, 0xFF}},
        // skip 127, literal 127, skip 1, literal 129, then 128 codes from 130
        {"run past 255", {0xFE, 127, 0x80, 129, 0x7F}},
        // run of 128 pair codes from 200
        {"first run past 255", {0xFF, 128, 0xC6, 70, 0x7F}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> container = Header(4);
        container.insert(container.end(), c.table.begin(), c.table.end());
        // The padding makes sure a refusal comes from the table, not from running out of bytes.
        container.resize(container.size() + 600, 'A'); // plenty of bytes for the codes
        EXPECT_FALSE(PackExpand(container, true)) << c.name;
    }
}

TEST(PackCodecTest, CyclicPairsFailQuickly)
{
    // Each cycle sits behind code 200, which the coded bytes use after 'x'.
    const std::vector<std::vector<std::array<int, 3>>> cycles = {
        {{200, 'A', 200}},                  // right refers to itself: would output "A" forever
        {{200, 201, 'A'}, {201, 200, 'B'}}, // through the left sides: the stack would grow forever
        {{200, 'A', 201}, {201, 200, 'B'}}, // through a right and a left side
    };
    for (const auto& pairs : cycles) {
        const auto start = std::chrono::steady_clock::now();
        // With 1 << 20 bytes announced, the output size would not stop a loop soon; expansion must
        // still fail, and do so within 200 ms.
        EXPECT_FALSE(PackExpand(Container(1 << 20, pairs, {'x', 200}), true));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    }
}

TEST(PackCodecTest, DeepestValidNesting)
{
    // Code k = (k - 1, 0) for k = 1 .. 255: a chain 255 pairs deep whose
    // top code expands to 256 zero bytes; code 0 stays a literal.
    std::vector<std::array<int, 3>> chain;
    // Code k expands to k + 1 zeros: code 1 is 0 0, code 2 is code 1 then 0 (3 zeros), and so on
    // up to code 255 with 256. Two of them fill the announced 512.
    for (int k = 1; k < 256; ++k)
        chain.push_back({k, k - 1, 0});
    EXPECT_EQ(PackExpand(Container(512, chain, {255, 255}), true), std::vector<uint8_t>(512, 0));
}

TEST(PackCodecTest, OutputStopsAtAnnouncedSize)
{
    // Code k = (k - 1, k - 1): code 255 stands for 2^255 bytes.
    std::vector<std::array<int, 3>> doubling;
    // Each code is the one below it twice, so code k stands for 2^k zero bytes.
    for (int k = 1; k < 256; ++k)
        doubling.push_back({k, k - 1, k - 1});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(PackExpand(Container(100000, doubling, {255, 255}), true),
              std::vector<uint8_t>(100000, 0));
    // This is fast only if expansion stops at the announced 100000 bytes instead of walking the
    // whole pair tree.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));

    // With no pairs every code is a literal, and the five coded bytes are cut to the announced
    // three.
    EXPECT_EQ(PackExpand(Container(3, {}, {'a', 'b', 'c', 'd', 'e'}), true),
              (std::vector<uint8_t>{'a', 'b', 'c'}));
}

TEST(PackCodecTest, TruncatedInputKeepsAnnouncedSize)
{
    const std::vector<uint8_t> text = TextLike(30000);
    const std::vector<uint8_t> packed = PackCompress(text);
    // Cuts fall one byte short, at half, at 20 bytes, and at 12 bytes, which is the header alone.
    for (size_t cut : {packed.size() - 1, packed.size() / 2, size_t{20}, size_t{12}}) {
        const std::optional<std::vector<uint8_t>> out =
            PackExpand(std::span(packed).first(cut), true);
        ASSERT_TRUE(out) << cut;
        // A cut never shortens the output, which keeps the size from the header.
        ASSERT_EQ(out->size(), text.size());
        size_t same = 0;
        // Length of the prefix that still matches. TextLike writes no zero bytes, so zero fill
        // can't pass as decoded text.
        while (same < text.size() && (*out)[same] == text[same])
            ++same;
        // Everything past the matching prefix must be zero fill.
        EXPECT_TRUE(std::all_of(out->begin() + same, out->end(), [](uint8_t b) { return b == 0; }))
            << cut;
        // Only the cut one byte short lies above half, and it must decode more than half the text.
        if (cut > packed.size() / 2) {
            EXPECT_GT(same, text.size() / 2);
        }
    }
}
