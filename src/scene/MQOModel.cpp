/*
 * Reads and writes the model as a fixed sequence of records: two file magics, the scene, counted
 * material records, then counted object records. Load resets the model and fills it through the
 * stream helpers below. A StreamError from a short read ends loading, and everything completed
 * before it is kept. Save writes the same fields in the same order as ReadScene, ReadMaterial,
 * ReadObject and ReadFace, so a field added or moved on one side must be changed on the other too.
 */
#include "scene/MQOModel.h"

#include "data/MemoryStream.h"
#include "data/TextHelpers.h"
#include "scene/AnimationLoader.h"

#include <algorithm>

namespace tsukimi {
namespace {

// The smallest material record: magic, two empty strings, 12 words.
constexpr size_t MinMaterialSize = TMQOModel::MagicSize + 4 + 12 * 4;
// The smallest object record: magic, empty name, visible, 3 words.
constexpr size_t MinObjectSize = TMQOModel::MagicSize + 2 + 1 + 12;

// Reads the four floats in the same order WriteColour writes them.
TMQOColour ReadColour(TMemoryStream& s)
{
    TMQOColour c;
    c.a = s.ReadFloat();
    c.r = s.ReadFloat();
    c.g = s.ReadFloat();
    c.b = s.ReadFloat();
    return c;
}

TMQOVector ReadVector(TMemoryStream& s)
{
    TMQOVector v;
    v.x = s.ReadFloat();
    v.y = s.ReadFloat();
    v.z = s.ReadFloat();
    return v;
}

void WriteColour(TMemoryStream& s, const TMQOColour& c)
{
    s.WriteFloat(c.a);
    s.WriteFloat(c.r);
    s.WriteFloat(c.g);
    s.WriteFloat(c.b);
}

void WriteVector(TMemoryStream& s, const TMQOVector& v)
{
    s.WriteFloat(v.x);
    s.WriteFloat(v.y);
    s.WriteFloat(v.z);
}

void WriteMagic(TMemoryStream& s, std::string_view magic)
{
    // The field starts zero-filled, so a shorter magic is padded with zeros and a longer one is
    // cut to MagicSize bytes.
    char field[TMQOModel::MagicSize] = {};
    std::copy_n(magic.data(), std::min(magic.size(), sizeof field), field);
    s.WriteBytes(field, sizeof field);
}

// Reads into `scene` as far as the bytes go; false when the record's magic
// does not match.
bool ReadScene(TMemoryStream& s, TMQOScene& scene)
{
    // MatchMagic gives the index of the matching candidate, or a negative value when none matches,
    // so index 1 is the version with fog.
    const int version = MatchMagic(s, {"MQOscn1.0", "MQOscn1.1"}, TMQOModel::MagicSize);
    if (version < 0) return false;
    scene.hasFog = version == 1;
    s.ReadBytes(scene.camera.data(), scene.camera.size());
    scene.ambient = ReadColour(s);
    scene.light = ReadVector(s);
    scene.lightColour = ReadColour(s);
    // Without fog, the fog fields keep whatever the passed-in scene held, which in Load is the
    // defaults.
    if (!scene.hasFog) return true;
    scene.fogStart = s.ReadFloat();
    scene.fogEnd = s.ReadFloat();
    scene.fogPower = s.ReadFloat();
    scene.fogColour = ReadColour(s);
    scene.fogOffset = ReadVector(s);
    scene.fogWeights = ReadVector(s);
    return true;
}

// Only the two strings vary in size, which is why MinMaterialSize counts just their empty form.
TMQOMaterial ReadMaterial(TMemoryStream& s)
{
    TMQOMaterial m;
    m.name = ReadString(s);
    m.texture = ReadString(s);
    m.shading = s.ReadU32();
    m.colourSource = s.ReadU32();
    m.colour = ReadColour(s);
    m.diffuse = s.ReadFloat();
    m.ambient = s.ReadFloat();
    m.emission = s.ReadFloat();
    m.specular = s.ReadFloat();
    m.power = s.ReadFloat();
    m.blend = s.ReadU32();
    m.filter = s.ReadU32();
    return m;
}

TMQOFace ReadFace(TMemoryStream& s)
{
    TMQOFace f;
    f.corners = s.ReadU32();
    f.material = s.ReadU32();
    for (uint32_t& i : f.vertex)
        i = s.ReadU32();
    for (float& u : f.u)
        u = s.ReadFloat();
    for (float& v : f.v)
        v = s.ReadFloat();
    s.ReadBytes(f.kept.data(), f.kept.size());
    f.colour = ReadColour(s);
    f.normal = ReadVector(s);
    return f;
}

// False when the counts do not fit the bytes left.
bool ReadObject(TMemoryStream& s, TMQOObject& o)
{
    o.name = ReadString(s);
    o.visible = s.ReadU8();
    o.smoothing = s.ReadFloat();
    // The counts are widened to 64 bits so the size check below cannot overflow.
    const uint64_t vertices = s.ReadU32(), faces = s.ReadU32();
    // Each vertex takes 12 bytes and each face takes FaceSize (two words, four indices, four u,
    // four v, 64 kept bytes, a colour and a normal). For example, 1000 vertices and 10 faces need
    // 12000 + 1480 = 13480 bytes left.
    if (vertices * 12 + faces * TMQOModel::FaceSize > s.Remaining()) return false;
    o.vertices.resize(vertices);
    for (TMQOVector& v : o.vertices)
        v = ReadVector(s);
    o.faces.resize(faces);
    for (TMQOFace& f : o.faces)
        f = ReadFace(s);
    return true;
}

template <typename Record, typename Read>
void ReadList(TMemoryStream& s, std::vector<Record>& list, std::string_view magic, size_t minSize,
              Read read)
{
    const uint32_t count = s.ReadU32();
    // The reservation is capped by how many of the smallest records the remaining bytes could
    // hold, so a huge count does not allocate beyond the input. For example, 1000 bytes left with
    // MinObjectSize 31 reserves at most 32.
    list.reserve(std::min<size_t>(count, s.Remaining() / minSize));
    for (uint32_t i = 0; i < count; ++i) {
        // A mismatched magic or a failed read ends this list quietly. Load then reads the next
        // list from wherever the stream now stands.
        if (MatchMagic(s, {magic}, TMQOModel::MagicSize) < 0) return;
        Record record;
        // A record is added only once it has been read in full, so a partly read one is dropped.
        if (!read(s, record)) return;
        list.push_back(std::move(record));
    }
}

} // namespace

bool TMQOModel::Load(std::span<const uint8_t> bytes)
{
    *this = TMQOModel();
    TMemoryStream s(bytes.data(), bytes.size());
    // Both leading magics must match, and this is the only case that returns false.
    if (MatchMagic(s, {"ARGBModel1.0"}, MagicSize) < 0 ||
        MatchMagic(s, {"TQMOmdl1.0"}, MagicSize) < 0)
        return false;
    try {
        TMQOScene read;
        // The scene is read into a local copy, so a mismatched or cut-short scene leaves the
        // defaults in place. An unknown scene magic still counts as a load.
        if (!ReadScene(s, read)) return true;
        scene = read;
        ReadList(s, materials, "MQOmat1.0", MinMaterialSize,
                 [](TMemoryStream& in, TMQOMaterial& m) {
                     m = ReadMaterial(in);
                     return true;
                 });
        // ReadObject already has the bool-returning shape that ReadList expects, so it is passed
        // directly.
        ReadList(s, objects, "MQOobj1.0", MinObjectSize, ReadObject);
    } catch (const StreamError&) {
        // A record cut short: everything before it stays.
    }
    return true;
}

std::vector<uint8_t> TMQOModel::Save() const
{
    TMemoryStream s;
    WriteMagic(s, "ARGBModel1.0");
    WriteMagic(s, "TQMOmdl1.0");
    // The version magic follows hasFog so the reader knows whether the fog fields come next.
    WriteMagic(s, scene.hasFog ? "MQOscn1.1" : "MQOscn1.0");
    s.WriteBytes(scene.camera.data(), scene.camera.size());
    WriteColour(s, scene.ambient);
    WriteVector(s, scene.light);
    WriteColour(s, scene.lightColour);
    if (scene.hasFog) {
        s.WriteFloat(scene.fogStart);
        s.WriteFloat(scene.fogEnd);
        s.WriteFloat(scene.fogPower);
        WriteColour(s, scene.fogColour);
        WriteVector(s, scene.fogOffset);
        WriteVector(s, scene.fogWeights);
    }
    // Counts are narrowed to the 32-bit words the reader expects.
    s.WriteU32(static_cast<uint32_t>(materials.size()));
    for (const TMQOMaterial& m : materials) {
        WriteMagic(s, "MQOmat1.0");
        WriteString(s, m.name);
        WriteString(s, m.texture);
        s.WriteU32(m.shading);
        s.WriteU32(m.colourSource);
        WriteColour(s, m.colour);
        // The order matches the reads from diffuse through power in ReadMaterial.
        for (float f : {m.diffuse, m.ambient, m.emission, m.specular, m.power})
            s.WriteFloat(f);
        s.WriteU32(m.blend);
        s.WriteU32(m.filter);
    }
    s.WriteU32(static_cast<uint32_t>(objects.size()));
    for (const TMQOObject& o : objects) {
        WriteMagic(s, "MQOobj1.0");
        WriteString(s, o.name);
        s.WriteU8(o.visible);
        s.WriteFloat(o.smoothing);
        s.WriteU32(static_cast<uint32_t>(o.vertices.size()));
        s.WriteU32(static_cast<uint32_t>(o.faces.size()));
        for (const TMQOVector& v : o.vertices)
            WriteVector(s, v);
        for (const TMQOFace& f : o.faces) {
            s.WriteU32(f.corners);
            s.WriteU32(f.material);
            for (uint32_t i : f.vertex)
                s.WriteU32(i);
            for (float u : f.u)
                s.WriteFloat(u);
            for (float v : f.v)
                s.WriteFloat(v);
            s.WriteBytes(f.kept.data(), f.kept.size());
            WriteColour(s, f.colour);
            WriteVector(s, f.normal);
        }
    }
    return s.TakeBytes();
}

} // namespace tsukimi
