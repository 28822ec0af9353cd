/*
 * Converts an animation source between its JSON form and the in-memory TABMPData10, TABMPImage10
 * and TABMPSound10 objects, in both directions. SourceFromJson walks the root, then images and
 * sounds, then motions, layers and keys, checking every field with the reading helpers. Those
 * helpers throw SourceError with the value's line and column and a TContext path such as
 * "animation motion 0 layer 1 key 2". Images and sounds are read first so that keys can refer to
 * them by label or name through TNameTables. SourceToJson writes only values that differ from
 * defaults, with enumerations as names from the TNames tables and payloads as base64.
 */
#include "AnimJson.h"

#include "platform/system/TextCodec.h"

#include <nettle/base64.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>

namespace tsukimi::anim {
namespace {

namespace fs = std::filesystem;
using K = TAnimationKey;

// --- Names of enumerated values --------------------------------------------

using TNames = std::vector<std::string_view>;

// Each table maps an enumerated value to its JSON name by position. Integer accepts either the
// name or the number, and NamedValue writes the name when one exists, so moving an entry changes
// which number every existing name reads as.
const TNames KindNames = {"none",      "fill",      "image",          "stretch",       "zoom",
                          "afterimage", "hitrect",  "nested",         "hitimage",      "crossfade",
                          "softwipe",  "rulemask",  "masklevel",      "maskimage",     "maskfill",
                          "resettransform", "pushtransform", "poptransform", "model"};
const TNames CurveNames = {"step",  "linear",    "bspline",   "easeout", "easein",  "hermite",
                           "shake", "easeoutin", "easeinout", "bezier",  "bezier2", "bezier3"};
const TNames ActionNames = {"none",   "jump",   "timeofday", "randompause", "leveljump",
                            "motion", "pause",  "finish",    "sound",       "shortrandompause",
                            "shortpause", "stopsound", "setclocks", "sync"};
const TNames FunctionNames = {"off",  "random",   "sin",  "cos",      "const",  "noise",
                              "quantise", "wave", "cosWave", "triangle", "square", "external"};
const TNames ModeNames = {"normal", "push", "pop"};
// The indexes match the numbers TypeFromExtension returns. The empty entry at index 3 has no name,
// so that type is read and written only as a number.
const TNames ImageTypeNames = {"bmp", "jpg", "png", "", "m", "argb", "b", "ogv", "mdl"};

// Falls back to the plain number when there is no table, when the value lies outside it, or when
// its entry is empty; e.g. image type 3 is written as 3 and type 2 as "png".
JsonValue NamedValue(int64_t value, const TNames* names)
{
    if (names && value >= 0 && static_cast<size_t>(value) < names->size() &&
        !(*names)[static_cast<size_t>(value)].empty())
        return JsonValue::String(std::string((*names)[static_cast<size_t>(value)]));
    return JsonValue::Number(static_cast<double>(value));
}

// --- Reading helpers ---------------------------------------------------------

class TContext
{
public:
    // Holds the path of the value being read. Sub makes a longer child path without changing this
    // one, so each loop level owns its own context.
    explicit TContext(std::string where) : where_(std::move(where)) {}
    TContext Sub(const std::string& part) const { return TContext(where_ + " " + part); }
    [[noreturn]] void Fail(const JsonValue& v, const std::string& what) const
    {
        throw SourceError(v.Where() + ": " + where_ + ": " + what);
    }
    const std::string& Where() const { return where_; }

private:
    std::string where_;
};

// A string is looked up in the names table when one is given, and the first non-empty match wins.
// Otherwise the value must be a number with no fraction inside low..high, compared as doubles
// before the cast. E.g. 1.5 is refused, "fill" is refused when no table is given, and 300 against
// 0..255 fails with "300 is out of range 0..255".
int64_t Integer(const JsonValue& v, int64_t low, int64_t high, const TContext& c,
                const std::string& field, const TNames* names = nullptr)
{
    if (v.IsString() && names) {
        for (size_t i = 0; i < names->size(); ++i)
            if (!(*names)[i].empty() && (*names)[i] == v.text) return static_cast<int64_t>(i);
        c.Fail(v, "field \"" + field + "\": unknown name \"" + v.text + "\"");
    }
    if (!v.IsNumber() || v.number != std::trunc(v.number))
        c.Fail(v, "field \"" + field + "\" needs a whole number" + (names ? " or a name" : ""));
    if (v.number < static_cast<double>(low) || v.number > static_cast<double>(high))
        c.Fail(v, "field \"" + field + "\": " + std::to_string(static_cast<long long>(v.number)) +
                      " is out of range " + std::to_string(low) + ".." + std::to_string(high));
    return static_cast<int64_t>(v.number);
}

uint32_t Colour(const JsonValue& v, const TContext& c, const std::string& field)
{
    // Only exactly seven characters starting with "#" take this path; any other string falls to
    // Integer without names and fails as "needs a whole number".
    if (v.IsString() && v.text.size() == 7 && v.text[0] == '#') {
        uint32_t value = 0;
        for (size_t i = 1; i < 7; ++i) {
            const char h = v.text[i];
            // Shifting before adding each digit keeps the first digit highest, and six digits fill
            // exactly 24 bits, e.g. "#FF8000" gives 0xFF8000 with the top byte 0.
            value <<= 4;
            if (h >= '0' && h <= '9') value |= uint32_t(h - '0');
            else if (h >= 'a' && h <= 'f') value |= uint32_t(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F') value |= uint32_t(h - 'A' + 10);
            else c.Fail(v, "field \"" + field + "\": colours are \"#RRGGBB\"");
        }
        return value;
    }
    // A plain number may use all 32 bits, which is the only way to give a value with the top byte
    // set.
    return static_cast<uint32_t>(Integer(v, 0, 0xFFFFFFFF, c, field));
}

JsonValue ColourValue(uint32_t value)
{
    // A value with any bit above the low 24 cannot be written as "#RRGGBB", so it stays a number.
    // Colour reads both forms back to the same value.
    if (value > 0xFFFFFF) return JsonValue::Number(value);
    char buffer[8];
    // The "#", six uppercase hex digits and the terminator need all 8 bytes; Colour accepts
    // uppercase as well as lowercase.
    std::snprintf(buffer, sizeof buffer, "#%06X", value);
    return JsonValue::String(buffer);
}

// The length limit is checked on the bytes returned by platform::Utf8ToSjis, not on the UTF-8
// input, since the converted string is what callers keep.
std::string Text(const JsonValue& v, const TContext& c, const std::string& field)
{
    if (!v.IsString()) c.Fail(v, "field \"" + field + "\" needs a string");
    std::string sjis = platform::Utf8ToSjis(v.text);
    if (sjis.size() > 65535) c.Fail(v, "field \"" + field + "\" is longer than 65535 bytes");
    return sjis;
}

// Also serves as the object check for each entry. Every member must be listed in known, so a
// misspelt field fails instead of being ignored.
void CheckMembers(const JsonValue& v, const TContext& c, std::initializer_list<std::string_view> known)
{
    if (!v.IsObject()) c.Fail(v, "needs an object");
    for (const auto& [key, value] : v.members) {
        if (std::find(known.begin(), known.end(), key) == known.end())
            c.Fail(value, "unknown field \"" + key + "\"");
    }
}

// The error_code overload keeps is_regular_file from throwing, so a missing path becomes a
// SourceError placed at the "file" value. Files over 0x7FFFFFFF bytes are refused only after they
// have been read.
std::vector<uint8_t> ReadFile(const fs::path& path, const JsonValue& v, const TContext& c)
{
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) c.Fail(v, path.string() + ": no such file");
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) c.Fail(v, path.string() + ": cannot be read");
    if (bytes.size() > 0x7FFFFFFF) c.Fail(v, path.string() + ": too large");
    return bytes;
}

// --- Key fields ----------------------------------------------------------------

struct TKeyField
{
    std::string_view name;
    // get widens the key member to int64_t, and set narrows it back with static_cast. Callers must
    // therefore check the value against low..high before calling set.
    std::function<int64_t(const K&)> get;
    std::function<void(K&, int64_t)> set;
    // These are the member type's own limits, so a field cannot be given a value its type cannot
    // hold.
    int64_t low, high;
    const TNames* names = nullptr;
};

// Builds a TKeyField from a member of TAnimationKey and takes low and high from that member's
// declared type, so a field's range follows its type without being written out.
#define TSUKIMI_KEY_FIELD(jsonName, member, names)                                               \
    TKeyField                                                                                    \
    {                                                                                            \
        jsonName, [](const K& k) -> int64_t { return k.member; },                                \
            [](K& k, int64_t v) { k.member = static_cast<decltype(k.member)>(v); },              \
            std::numeric_limits<decltype(K::member)>::min(),                                     \
            std::numeric_limits<decltype(K::member)>::max(), names                               \
    }

// Built once on first use. The order here is the order in which KeyToJson writes the fields.
// Several JSON names differ from the member names, such as "pivotX" for anchor2X, so both sides of
// an entry must be changed together.
const std::vector<TKeyField>& KeyFields()
{
    static const std::vector<TKeyField> fields = {
        TSUKIMI_KEY_FIELD("kind", kind, &KindNames),
        TSUKIMI_KEY_FIELD("blend", blend, nullptr),
        TSUKIMI_KEY_FIELD("srcX", srcX, nullptr),
        TSUKIMI_KEY_FIELD("srcY", srcY, nullptr),
        TSUKIMI_KEY_FIELD("srcW", srcW, nullptr),
        TSUKIMI_KEY_FIELD("srcH", srcH, nullptr),
        TSUKIMI_KEY_FIELD("src2X", src2X, nullptr),
        TSUKIMI_KEY_FIELD("src2Y", src2Y, nullptr),
        TSUKIMI_KEY_FIELD("src2W", src2W, nullptr),
        TSUKIMI_KEY_FIELD("src2H", src2H, nullptr),
        TSUKIMI_KEY_FIELD("srcTime", srcTime, nullptr),
        TSUKIMI_KEY_FIELD("srcTime2", srcTime2, nullptr),
        TSUKIMI_KEY_FIELD("x", x, nullptr),
        TSUKIMI_KEY_FIELD("y", y, nullptr),
        TSUKIMI_KEY_FIELD("z", z, nullptr),
        TSUKIMI_KEY_FIELD("zoomX", zoomX, nullptr),
        TSUKIMI_KEY_FIELD("zoomY", zoomY, nullptr),
        TSUKIMI_KEY_FIELD("zoomZ", zoomZ, nullptr),
        TSUKIMI_KEY_FIELD("depth", depth, nullptr),
        TSUKIMI_KEY_FIELD("depthScale", depthScale, nullptr),
        TSUKIMI_KEY_FIELD("rotX", rotX, nullptr),
        TSUKIMI_KEY_FIELD("rotY", rotY, nullptr),
        TSUKIMI_KEY_FIELD("rotZ", rotZ, nullptr),
        TSUKIMI_KEY_FIELD("opacity", opacity, nullptr),
        TSUKIMI_KEY_FIELD("opacity2", opacity2, nullptr),
        TSUKIMI_KEY_FIELD("softness", softness, nullptr),
        TSUKIMI_KEY_FIELD("imageCurve", imageType, &CurveNames),
        TSUKIMI_KEY_FIELD("imageParam", imageParam, nullptr),
        TSUKIMI_KEY_FIELD("posCurve", posType, &CurveNames),
        TSUKIMI_KEY_FIELD("posParam", posParam, nullptr),
        TSUKIMI_KEY_FIELD("timeCurve", timeType, &CurveNames),
        TSUKIMI_KEY_FIELD("timeParam", timeParam, nullptr),
        TSUKIMI_KEY_FIELD("transformCurve", transformType, &CurveNames),
        TSUKIMI_KEY_FIELD("transformParam", transformParam, nullptr),
        TSUKIMI_KEY_FIELD("colorCurve", colorType, &CurveNames),
        TSUKIMI_KEY_FIELD("colorParam", colorParam, nullptr),
        TSUKIMI_KEY_FIELD("action", action, &ActionNames),
        TSUKIMI_KEY_FIELD("anchorX", anchor1X, nullptr),
        TSUKIMI_KEY_FIELD("anchorY", anchor1Y, nullptr),
        TSUKIMI_KEY_FIELD("pivotX", anchor2X, nullptr),
        TSUKIMI_KEY_FIELD("pivotY", anchor2Y, nullptr),
        TSUKIMI_KEY_FIELD("anchorIndex", anchorIndex1, nullptr),
        TSUKIMI_KEY_FIELD("pivotIndex", anchorIndex2, nullptr),
        TSUKIMI_KEY_FIELD("filter", filter, nullptr),
        TSUKIMI_KEY_FIELD("grid", grid, nullptr),
        TSUKIMI_KEY_FIELD("rotationOrder", rotationOrder, nullptr),
        TSUKIMI_KEY_FIELD("depthMode", depthMode, nullptr),
        TSUKIMI_KEY_FIELD("cull", cull, nullptr),
        TSUKIMI_KEY_FIELD("snapAnchor", snap1, nullptr),
        TSUKIMI_KEY_FIELD("snapPivot", snap2, nullptr),
    };
    return fields;
}

#undef TSUKIMI_KEY_FIELD

// Named references resolved while reading keys.
struct TNameTables
{
    // Indexed like data.motions. It is filled before any key is read, so keys may name motions
    // that come later in the list.
    std::vector<std::string> motions;
    std::vector<std::pair<std::string, std::string>> images; // label, name
    // The same label and name pairs as images, in the order of the sounds list.
    std::vector<std::pair<std::string, std::string>> sounds;
};

// A number is taken as an index within low..high. A string is converted the same way the stored
// labels were, then matched against every label before any name, and the first match wins. E.g.
// with entries (label "a", name "b") and (label "b", name "c"), "b" gives 1.
int64_t IndexOrName(const JsonValue& v, const std::vector<std::pair<std::string, std::string>>& list,
                    int64_t low, int64_t high, const TContext& c, const std::string& field)
{
    if (!v.IsString()) return Integer(v, low, high, c, field);
    const std::string name = platform::Utf8ToSjis(v.text);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].first == name) return static_cast<int64_t>(i);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].second == name) return static_cast<int64_t>(i);
    c.Fail(v, "field \"" + field + "\": no entry named \"" + v.text + "\"");
}

// Entries past the given length stay 0 in the result. Callers copy only items.size() entries, so
// in a key the remaining ones keep their defaults.
std::array<int64_t, 4> FourIntegers(const JsonValue& v, int64_t low, int64_t high, const TContext& c,
                                    const std::string& field)
{
    if (!v.IsArray() || v.items.size() > 4)
        c.Fail(v, "field \"" + field + "\" needs an array of up to 4 numbers");
    std::array<int64_t, 4> out{};
    for (size_t i = 0; i < v.items.size(); ++i)
        out[i] = Integer(v.items[i], low, high, c, field);
    return out;
}

// Starts from a default TKeyModifier and sets only the members given. function and curve accept
// names from FunctionNames and CurveNames as well as numbers.
TKeyModifier ModifierFromJson(const JsonValue& v, const TContext& c)
{
    CheckMembers(v, c, {"function", "target", "curve", "param", "p"});
    TKeyModifier m;
    if (auto* f = v.Find("function")) m.function = static_cast<uint8_t>(Integer(*f, 0, 255, c, "function", &FunctionNames));
    if (auto* f = v.Find("target")) m.target = static_cast<uint8_t>(Integer(*f, 0, 255, c, "target"));
    if (auto* f = v.Find("curve")) m.type = static_cast<uint8_t>(Integer(*f, 0, 255, c, "curve", &CurveNames));
    if (auto* f = v.Find("param")) m.param = static_cast<uint8_t>(Integer(*f, 0, 255, c, "param"));
    if (auto* f = v.Find("p")) {
        const auto p = FourIntegers(*f, INT16_MIN, INT16_MAX, c, "p");
        // Missing entries stay 0.
        size_t given = f->items.size();
        for (size_t i = 0; i < given; ++i)
            m.p[i] = static_cast<int16_t>(p[i]);
    }
    return m;
}

// Starts from TAnimationKey::Default(index), the same defaults KeyToJson compares against, so
// index must be the key's position in its layer. Members are applied in the order they appear and
// later ones win: "motion" sets action and params[0], and a "params" after it overwrites params[0]
// again.
TAnimationKey KeyFromJson(const JsonValue& v, int index, int32_t defaultTime,
                          const TNameTables& names, const TContext& c)
{
    if (!v.IsObject()) c.Fail(v, "needs an object");
    TAnimationKey key = TAnimationKey::Default(index);
    // This time is used when the key has no "time". The caller passes 0 for the first key and the
    // previous key's time plus 1000 for the others.
    key.time = defaultTime;
    for (const auto& [name, value] : v.members) {
        const auto& fields = KeyFields();
        auto field =
            std::find_if(fields.begin(), fields.end(),
                         [&wanted = name](const TKeyField& f) { return f.name == wanted; });
        // Table fields are tried first, so a name listed in KeyFields never reaches the special
        // cases below.
        if (field != fields.end()) {
            field->set(key, Integer(value, field->low, field->high, c, name, field->names));
        } else if (name == "time") {
            key.time = static_cast<int32_t>(Integer(value, INT32_MIN, INT32_MAX, c, name));
        } else if (name == "image" || name == "image2") {
            // An image reference may be an index or a label or name from the images list, and it
            // is limited to 0..255.
            const auto i = static_cast<uint8_t>(IndexOrName(value, names.images, 0, 255, c, name));
            (name == "image" ? key.image : key.image2) = i;
        } else if (name == "addColor") {
            key.addColor = Colour(value, c, name);
        } else if (name == "mulColor") {
            key.mulColor = Colour(value, c, name);
        } else if (name == "params") {
            const auto p = FourIntegers(value, INT16_MIN, INT16_MAX, c, name);
            // Only the given entries are copied, so "params": [5] changes params[0] and keeps the
            // other three at the defaults for this index.
            for (size_t i = 0; i < value.items.size(); ++i)
                key.params[i] = static_cast<int16_t>(p[i]);
        } else if (name == "actionBytes") {
            const auto p = FourIntegers(value, 0, 255, c, name);
            for (size_t i = 0; i < value.items.size(); ++i)
                key.actionBytes[i] = static_cast<uint8_t>(p[i]);
        } else if (name == "links") {
            const auto p = FourIntegers(value, INT16_MIN, INT16_MAX, c, name);
            for (size_t i = 0; i < value.items.size(); ++i)
                key.links[i] = static_cast<int16_t>(p[i]);
        } else if (name == "motion") {
            // A motion change to the motion of that name (or index).
            int64_t target = -1;
            if (value.IsString()) {
                const std::string wanted = platform::Utf8ToSjis(value.text);
                // The loop does not stop at a match, so with duplicate motion names the last one
                // wins, unlike IndexOrName where the first one wins.
                for (size_t i = 0; i < names.motions.size(); ++i)
                    if (names.motions[i] == wanted) target = static_cast<int64_t>(i);
                if (target < 0) c.Fail(value, "field \"motion\": no motion named \"" + value.text + "\"");
            } else {
                target = Integer(value, 0, 255, c, name);
            }
            // 5 is the position of "motion" in ActionNames, so the key becomes a motion change
            // whose target is held in params[0].
            key.action = 5;
            key.params[0] = static_cast<int16_t>(target);
        } else if (name == "sound") {
            // Only params[0] is set here. The action stays whatever the key already holds or
            // whatever its "action" member gives.
            key.params[0] = static_cast<int16_t>(IndexOrName(value, names.sounds, 0, 255, c, name));
        } else if (name == "modifiers") {
            // Up to four objects fill modifiers from the front, and the slots after them keep the
            // defaults from Default(index).
            if (!value.IsArray() || value.items.size() > 4)
                c.Fail(value, "field \"modifiers\" needs an array of up to 4 objects");
            for (size_t i = 0; i < value.items.size(); ++i)
                key.modifiers[i] = ModifierFromJson(value.items[i], c.Sub("modifier " + std::to_string(i)));
        } else {
            c.Fail(value, "unknown field \"" + name + "\"");
        }
    }
    return key;
}

// Writes "time" always and every other field only where it differs from Default(index), so the
// output depends on index as much as on key. A "motion" or "sound" member given when reading is
// written back as the action and params it set.
JsonValue KeyToJson(const TAnimationKey& key, int index)
{
    const TAnimationKey base = TAnimationKey::Default(index);
    JsonValue out = JsonValue::Object();
    out.Set("time", JsonValue::Number(key.time));
    if (key.image != base.image) out.Set("image", JsonValue::Number(key.image));
    if (key.image2 != base.image2) out.Set("image2", JsonValue::Number(key.image2));
    // Enumerated fields come out as names wherever NamedValue finds one, and as numbers otherwise.
    for (const TKeyField& field : KeyFields()) {
        const int64_t value = field.get(key);
        if (value != field.get(base)) out.Set(std::string(field.name), NamedValue(value, field.names));
    }
    if (key.addColor != base.addColor) out.Set("addColor", ColourValue(key.addColor));
    if (key.mulColor != base.mulColor) out.Set("mulColor", ColourValue(key.mulColor));
    // Writes all four entries when any of them differs, so an array that was given only partly is
    // written back in full.
    auto four = [&out](const char* name, const auto& values, const auto& defaults) {
        if (values == defaults) return;
        JsonValue array = JsonValue::Array();
        for (auto v : values)
            array.Push(JsonValue::Number(v));
        out.Set(name, std::move(array));
    };
    four("params", key.params, base.params);
    four("actionBytes", key.actionBytes, base.actionBytes);
    four("links", key.links, base.links);
    if (key.modifiers != base.modifiers) {
        JsonValue list = JsonValue::Array();
        // used ends after the last modifier that differs from TKeyModifier{}. E.g. with only
        // modifiers[0] and modifiers[2] set, used is 3 and modifiers[1] is written as {}.
        size_t used = 0;
        for (size_t i = 0; i < key.modifiers.size(); ++i)
            if (key.modifiers[i] != TKeyModifier{}) used = i + 1;
        for (size_t i = 0; i < used; ++i) {
            const TKeyModifier& m = key.modifiers[i];
            JsonValue mod = JsonValue::Object();
            const TKeyModifier d;
            if (m.function != d.function) mod.Set("function", NamedValue(m.function, &FunctionNames));
            if (m.target != d.target) mod.Set("target", JsonValue::Number(m.target));
            if (m.type != d.type) mod.Set("curve", NamedValue(m.type, &CurveNames));
            if (m.param != d.param) mod.Set("param", JsonValue::Number(m.param));
            if (m.p != d.p) {
                JsonValue p = JsonValue::Array();
                for (auto v : m.p)
                    p.Push(JsonValue::Number(v));
                mod.Set("p", std::move(p));
            }
            list.Push(std::move(mod));
        }
        out.Set("modifiers", std::move(list));
    }
    return out;
}

// Compares the lower-cased extension, so ".PNG" and ".png" agree. For images the numbers match
// ImageTypeNames and any unknown extension gives 2 ("png"). For sounds ".wav" gives 0 and anything
// else gives 1, matching SoundTypeNames.
uint8_t TypeFromExtension(const fs::path& file, bool image)
{
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    if (!image) return ext == ".wav" ? 0 : 1;
    if (ext == ".bmp") return 0;
    if (ext == ".jpg" || ext == ".jpeg") return 1;
    if (ext == ".m") return 4;
    if (ext == ".argb") return 5;
    if (ext == ".b") return 6;
    if (ext == ".ogv") return 7;
    if (ext == ".mdl") return 8;
    return 2;
}

// Read and written like ImageTypeNames, with indexes matching the sound numbers from
// TypeFromExtension.
const TNames SoundTypeNames = {"wav", "ogg"};

// The payload of an image or sound entry: "file" (read from the folder) or
// "data" (base64). Sets the stored name from the file when not given.
std::vector<uint8_t> Payload(const JsonValue& v, const fs::path& folder, const TContext& c,
                             std::string& identity, uint8_t& type, bool image)
{
    // Giving neither "file" nor "data" returns an empty payload. PayloadToJson omits an empty
    // payload, so such an entry reads back the same.
    const JsonValue* file = v.Find("file");
    const JsonValue* data = v.Find("data");
    if (file && data) c.Fail(v, "give either \"file\" or \"data\", not both");
    std::vector<uint8_t> bytes;
    if (file) {
        // Called only for its checks: "file" must be a string whose converted form fits in 65535
        // bytes.
        Text(*file, c, "file");
        // Built from a u8string so the path is interpreted as UTF-8 rather than in the native
        // narrow encoding.
        const fs::path relative(std::u8string(file->text.begin(), file->text.end()));
        const fs::path path = folder / relative;
        bytes = ReadFile(path, *file, c);
        // The caller has already stored any given "name" or "type", so only the absent ones are
        // derived here; e.g. "img/face.png" gives the name "face" and type 2.
        if (!v.Find("name")) {
            const std::u8string stem = relative.stem().u8string();
            identity = platform::Utf8ToSjis(std::string(stem.begin(), stem.end()));
        }
        if (!v.Find("type")) type = TypeFromExtension(path, image);
    } else if (data) {
        if (!data->IsString()) c.Fail(*data, "field \"data\" needs a base64 string");
        try {
            // A SourceError from the decoder is thrown again through Fail, so its message carries
            // this value's place and context.
            bytes = Base64Decode(data->text);
        } catch (const SourceError& e) {
            c.Fail(*data, std::string("field \"data\": ") + e.what());
        }
    }
    return bytes;
}

// Always embeds the bytes as a base64 "data" member and never as a "file", so the written JSON
// stands alone.
JsonValue PayloadToJson(JsonValue out, const std::vector<uint8_t>& payload)
{
    if (!payload.empty()) out.Set("data", JsonValue::String(Base64Encode(payload)));
    return out;
}

// A plain wrapper over Find, used for the root's optional fields.
const JsonValue* Member(const JsonValue& v, std::string_view key)
{
    return v.Find(key);
}

} // namespace

// The order matters: images and sounds are read before motions so that their labels and names are
// in the name tables when keys refer to them. Any bad value throws SourceError, so a partly read
// source is never returned.
TAnimationSource SourceFromJson(const JsonValue& root, const fs::path& folder)
{
    const TContext top("animation");
    CheckMembers(root, top, {"name", "width", "height", "length", "loop", "step", "properties",
                             "motions", "images", "sounds"});
    TAnimationSource source;
    // New objects are built on each call. The JSON overrides only the fields it gives, and the
    // rest keep what the constructors set.
    source.data = std::make_shared<TABMPData10>(std::string_view{}, true);
    source.images = std::make_unique<TABMPImage10>(std::string_view{}, true);
    source.sounds = std::make_unique<TABMPSound10>(std::string_view{}, true);
    TABMPData10& data = *source.data;
    if (auto* v = Member(root, "name")) data.name = Text(*v, top, "name");
    if (auto* v = Member(root, "width")) data.width = static_cast<uint32_t>(Integer(*v, 0, UINT32_MAX, top, "width"));
    if (auto* v = Member(root, "height")) data.height = static_cast<uint32_t>(Integer(*v, 0, UINT32_MAX, top, "height"));
    if (auto* v = Member(root, "length")) data.length = static_cast<uint32_t>(Integer(*v, 0, UINT32_MAX, top, "length"));
    if (auto* v = Member(root, "loop")) data.loopStart = static_cast<uint32_t>(Integer(*v, 0, UINT32_MAX, top, "loop"));
    if (auto* v = Member(root, "step")) data.frameStep = static_cast<uint32_t>(Integer(*v, 0, UINT32_MAX, top, "step"));
    // An array is joined with "\r\n", so ["a", "b"] becomes "a\r\nb". The 65535-byte limit applies
    // to each line through Text and then to the whole joined text.
    if (auto* v = Member(root, "properties")) {
        if (v->IsArray()) {
            std::string joined;
            for (const JsonValue& line : v->items) {
                if (!joined.empty()) joined += "\r\n";
                joined += Text(line, top, "properties");
            }
            data.properties = joined;
        } else {
            data.properties = Text(*v, top, "properties");
        }
        if (data.properties.size() > 65535) top.Fail(*v, "the property list is longer than 65535 bytes");
    }

    TNameTables names;
    // An absent list gives nullptr and is skipped. A present list must be an array of at most 255
    // entries.
    auto list = [&](const char* key) -> const std::vector<JsonValue>* {
        const JsonValue* v = Member(root, key);
        if (!v) return nullptr;
        if (!v->IsArray()) top.Fail(*v, std::string("field \"") + key + "\" needs an array");
        if (v->items.size() > 255) top.Fail(*v, std::string("more than 255 ") + key);
        return &v->items;
    };
    if (auto* images = list("images")) {
        for (size_t i = 0; i < images->size(); ++i) {
            const JsonValue& v = (*images)[i];
            const TContext c = top.Sub("image " + std::to_string(i));
            CheckMembers(v, c, {"label", "name", "type", "x", "y", "z", "file", "data"});
            // The constructor gets a string built from the entry's index, and the fields read
            // below then replace the constructor's values.
            auto entry = std::make_unique<TABMPImageData10>("ImgDat" + std::to_string(i), "", true);
            if (auto* f = v.Find("label")) entry->label = Text(*f, c, "label");
            if (auto* f = v.Find("name")) entry->identity = Text(*f, c, "name");
            if (auto* f = v.Find("type")) entry->type = static_cast<uint8_t>(Integer(*f, 0, 255, c, "type", &ImageTypeNames));
            if (auto* f = v.Find("x")) entry->offsetX = static_cast<int32_t>(Integer(*f, INT32_MIN, INT32_MAX, c, "x"));
            if (auto* f = v.Find("y")) entry->offsetY = static_cast<int32_t>(Integer(*f, INT32_MIN, INT32_MAX, c, "y"));
            if (auto* f = v.Find("z")) entry->offsetZ = static_cast<int32_t>(Integer(*f, INT32_MIN, INT32_MAX, c, "z"));
            // Runs after "name" and "type" are read, so Payload only derives from the file name
            // the values that were not given.
            entry->payload = Payload(v, folder, c, entry->identity, entry->type, true);
            // Entries are recorded in list order, so an index found by IndexOrName is also the
            // entry's position in source.images->entries.
            names.images.emplace_back(entry->label, entry->identity);
            source.images->entries.push_back(std::move(entry));
        }
    }
    if (auto* sounds = list("sounds")) {
        for (size_t i = 0; i < sounds->size(); ++i) {
            const JsonValue& v = (*sounds)[i];
            const TContext c = top.Sub("sound " + std::to_string(i));
            CheckMembers(v, c, {"label", "name", "type", "file", "data"});
            auto entry = std::make_unique<TABMPSoundData10>("SndDat" + std::to_string(i), "", true);
            if (auto* f = v.Find("label")) entry->label = Text(*f, c, "label");
            if (auto* f = v.Find("name")) entry->identity = Text(*f, c, "name");
            if (auto* f = v.Find("type")) entry->type = static_cast<uint8_t>(Integer(*f, 0, 255, c, "type", &SoundTypeNames));
            // Sounds take their type from the extension in the same way, with false choosing the
            // sound rules in TypeFromExtension.
            entry->payload = Payload(v, folder, c, entry->identity, entry->type, false);
            names.sounds.emplace_back(entry->label, entry->identity);
            source.sounds->entries.push_back(std::move(entry));
        }
    }
    const std::vector<JsonValue>* motions = list("motions");
    if (motions) {
        for (size_t i = 0; i < motions->size(); ++i) {
            // A first pass collects every motion's name before any key is read, so a key can refer
            // to a motion later in the list. Entries without a string name are listed as "NoName",
            // and the second pass rejects entries that are not objects.
            const JsonValue* name = (*motions)[i].IsObject() ? (*motions)[i].Find("name") : nullptr;
            names.motions.push_back(name && name->IsString() ? platform::Utf8ToSjis(name->text)
                                                             : std::string("NoName"));
        }
        for (size_t i = 0; i < motions->size(); ++i) {
            const JsonValue& v = (*motions)[i];
            const TContext c = top.Sub("motion " + std::to_string(i));
            CheckMembers(v, c, {"name", "layers"});
            auto motion = std::make_unique<TABMPMotion10>("", true);
            if (auto* f = v.Find("name")) motion->name = Text(*f, c, "name");
            const JsonValue* layers = v.Find("layers");
            if (layers && !layers->IsArray()) c.Fail(*layers, "field \"layers\" needs an array");
            if (layers && layers->items.size() > 255) c.Fail(*layers, "more than 255 layers");
            for (size_t l = 0; layers && l < layers->items.size(); ++l) {
                const JsonValue& lv = layers->items[l];
                const TContext lc = c.Sub("layer " + std::to_string(l));
                CheckMembers(lv, lc, {"name", "flags", "mode", "keys"});
                auto layer = std::make_unique<TABMPLayer10>("", true);
                // The list is emptied so the layer holds only the keys given in the JSON.
                layer->keys.clear();
                if (auto* f = lv.Find("name")) layer->name = Text(*f, lc, "name");
                if (auto* f = lv.Find("flags")) layer->flags = static_cast<uint8_t>(Integer(*f, 0, 255, lc, "flags"));
                if (auto* f = lv.Find("mode")) layer->mode = static_cast<uint8_t>(Integer(*f, 0, 255, lc, "mode", &ModeNames));
                const JsonValue* keys = lv.Find("keys");
                if (keys && !keys->IsArray()) lc.Fail(*keys, "field \"keys\" needs an array");
                if (keys && keys->items.size() > 255) lc.Fail(*keys, "more than 255 keys");
                for (size_t k = 0; keys && k < keys->items.size(); ++k) {
                    // A key without "time" comes 1000 after the previous key, e.g. 0, 1000 and
                    // 2000 for three keys with no time. The sum is done in uint32_t so it wraps
                    // instead of overflowing a signed value.
                    const int32_t defaultTime =
                        layer->keys.empty() ? 0
                                            : static_cast<int32_t>(static_cast<uint32_t>(layer->keys.back().time) + 1000u);
                    const TContext kc = lc.Sub("key " + std::to_string(k));
                    TAnimationKey key = KeyFromJson(keys->items[k], static_cast<int>(k), defaultTime, names, kc);
                    // Equal times pass; only a time lower than the previous key's fails.
                    if (!layer->keys.empty() && key.time < layer->keys.back().time)
                        kc.Fail(keys->items[k], "keys must be in ascending time order");
                    layer->keys.push_back(key);
                }
                motion->layers.push_back(std::move(layer));
            }
            data.motions.push_back(std::move(motion));
        }
    }
    return source;
}

// Writes name, width, height and length always, and other fields only when they differ from 0
// (loop, mode, offsets) or from 1 (step, flags). Properties are written as one string, so an array
// read earlier comes back joined. Images and sounds come after the motions, with their payloads
// inlined as base64 by PayloadToJson.
JsonValue SourceToJson(const TABMPData10& data, const TABMPImage10& images, const TABMPSound10& sounds)
{
    JsonValue root = JsonValue::Object();
    root.Set("name", JsonValue::String(platform::SjisToUtf8(data.name)));
    root.Set("width", JsonValue::Number(data.width));
    root.Set("height", JsonValue::Number(data.height));
    root.Set("length", JsonValue::Number(data.length));
    if (data.loopStart != 0) root.Set("loop", JsonValue::Number(data.loopStart));
    if (data.frameStep != 1) root.Set("step", JsonValue::Number(data.frameStep));
    if (!data.properties.empty())
        root.Set("properties", JsonValue::String(platform::SjisToUtf8(data.properties)));
    JsonValue motions = JsonValue::Array();
    for (const auto& motion : data.motions) {
        JsonValue m = JsonValue::Object();
        m.Set("name", JsonValue::String(platform::SjisToUtf8(motion->name)));
        JsonValue layers = JsonValue::Array();
        for (const auto& layer : motion->layers) {
            JsonValue l = JsonValue::Object();
            l.Set("name", JsonValue::String(platform::SjisToUtf8(layer->name)));
            if (layer->flags != 1) l.Set("flags", JsonValue::Number(layer->flags));
            if (layer->mode != 0) l.Set("mode", NamedValue(layer->mode, &ModeNames));
            JsonValue keys = JsonValue::Array();
            // The key's position is passed so KeyToJson compares against the same defaults
            // KeyFromJson starts from.
            for (size_t k = 0; k < layer->keys.size(); ++k)
                keys.Push(KeyToJson(layer->keys[k], static_cast<int>(k)));
            l.Set("keys", std::move(keys));
            layers.Push(std::move(l));
        }
        m.Set("layers", std::move(layers));
        motions.Push(std::move(m));
    }
    root.Set("motions", std::move(motions));
    JsonValue imageList = JsonValue::Array();
    for (const auto& image : images.entries) {
        JsonValue i = JsonValue::Object();
        i.Set("label", JsonValue::String(platform::SjisToUtf8(image->label)));
        i.Set("name", JsonValue::String(platform::SjisToUtf8(image->identity)));
        i.Set("type", NamedValue(image->type, &ImageTypeNames));
        if (image->offsetX != 0) i.Set("x", JsonValue::Number(image->offsetX));
        if (image->offsetY != 0) i.Set("y", JsonValue::Number(image->offsetY));
        if (image->offsetZ != 0) i.Set("z", JsonValue::Number(image->offsetZ));
        imageList.Push(PayloadToJson(std::move(i), image->payload));
    }
    root.Set("images", std::move(imageList));
    JsonValue soundList = JsonValue::Array();
    for (const auto& sound : sounds.entries) {
        JsonValue s = JsonValue::Object();
        s.Set("label", JsonValue::String(platform::SjisToUtf8(sound->label)));
        s.Set("name", JsonValue::String(platform::SjisToUtf8(sound->identity)));
        s.Set("type", NamedValue(sound->type, &SoundTypeNames));
        soundList.Push(PayloadToJson(std::move(s), sound->payload));
    }
    root.Set("sounds", std::move(soundList));
    return root;
}

namespace {
// The standard base64 alphabet, used to reject any other character before the padding.
constexpr std::string_view Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

std::string Base64Encode(std::span<const uint8_t> bytes)
{
    // BASE64_ENCODE_RAW_LENGTH is the padded length, e.g. 5 bytes give 8 characters, and
    // base64_encode_raw fills all of it.
    std::string out(BASE64_ENCODE_RAW_LENGTH(bytes.size()), '\0');
    base64_encode_raw(out.data(), bytes.size(), bytes.data());
    return out;
}

// nettle's decoder skips white space and takes padding anywhere in the last
// group; a source holds neither, so they are refused first.
std::vector<uint8_t> Base64Decode(std::string_view text)
{
    // Empty text passes every check and decodes to an empty vector.
    if (text.size() % 4 != 0) throw SourceError("base64 length is not a multiple of 4");
    // Padding may only be the last one or two characters, and nothing but "=" may follow the first
    // one: "QQ==" passes, while "Q=Q=" and "QQ=A" fail.
    const size_t padding = text.find('=');
    if (padding != std::string_view::npos &&
        (padding + 2 < text.size() ||
         text.find_first_not_of('=', padding) != std::string_view::npos))
        throw SourceError("bad base64 padding");
    // When there is no padding, substr with npos covers the whole text.
    if (text.substr(0, padding).find_first_not_of(Alphabet) != std::string_view::npos)
        throw SourceError("bad base64 character");
    base64_decode_ctx context;
    base64_decode_init(&context);
    // BASE64_DECODE_LENGTH is an upper bound. length comes back as the number of bytes written and
    // the vector is cut to it, so "QQ==" yields one byte.
    std::vector<uint8_t> out(BASE64_DECODE_LENGTH(text.size()));
    size_t length = out.size();
    if (!base64_decode_update(&context, &length, out.data(), text.size(), text.data()) ||
        !base64_decode_final(&context))
        throw SourceError("bad base64 character");
    out.resize(length);
    return out;
}

} // namespace tsukimi::anim
