/*
 * Reads a model from a JSON description, a Wavefront OBJ file with its MTL libraries, or both,
 * into a TMQOModel. ReadJsonModel fills the scene, materials and objects from JSON, then appends
 * whatever an OBJ file it names holds, so OBJ materials are numbered after the JSON ones. ReadObj
 * keeps a name-to-index map that ReadMtl fills for usemtl lookups, and it gives each object its
 * own vertex list. Both readers hand every face to AddPolygon, which stores it as a triangle, a
 * quad or a fan of triangles, all sharing the polygon's Newell normal. Problems surface as
 * tools::ToolError carrying the file name.
 */
#include "ModelSource.h"

#include "../common/ToolMain.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

namespace tsukimi::model {
namespace {

using Json = nlohmann::json;

// Every reading error ends here, so messages read "path: problem"; it is noreturn, so callers can
// use it in place of a throw.
[[noreturn]] void Fail(const std::filesystem::path& path, const std::string& problem)
{
    throw tools::ToolError{path.string() + ": " + problem};
}

// A null field keeps the fallback; otherwise exactly four numbers are needed and are stored in the
// order given, and any other count throws invalid_argument, which ReadJsonModel reports against
// the file.
TMQOColour Colour(const Json& j, const TMQOColour& fallback)
{
    if (j.is_null()) return fallback;
    const std::vector<float> c = j.get<std::vector<float>>();
    if (c.size() != 4) throw std::invalid_argument("a colour is [alpha, red, green, blue]");
    return {c[0], c[1], c[2], c[3]};
}

// Works like Colour, but for three numbers: [1, 2, 3] gives x 1, y 2, z 3.
TMQOVector Vector(const Json& j, const TMQOVector& fallback)
{
    if (j.is_null()) return fallback;
    const std::vector<float> v = j.get<std::vector<float>>();
    if (v.size() != 3) throw std::invalid_argument("a vector is [x, y, z]");
    return {v[0], v[1], v[2]};
}

// A missing key gives a null value, which Colour and Vector treat as "use the fallback" and which
// a range-for sees as an empty list.
Json Field(const Json& j, const char* name)
{
    return j.contains(name) ? j.at(name) : Json();
}

// Only a missing key falls back; a present key of the wrong type makes get throw a
// Json::exception, which ReadJsonModel reports.
template <typename T> T Value(const Json& j, const char* name, T fallback)
{
    return j.contains(name) ? j.at(name).get<T>() : fallback;
}

// Each field not given keeps the value already in the scene. A "fog" object turns fog on even when
// it is empty, and then every fog setting keeps the scene's current value.
void ReadScene(const Json& j, TMQOScene& s)
{
    s.ambient = Colour(Field(j, "ambient"), s.ambient);
    s.light = Vector(Field(j, "light"), s.light);
    s.lightColour = Colour(Field(j, "lightColour"), s.lightColour);
    if (!j.contains("fog")) return;
    const Json& f = j.at("fog");
    s.hasFog = true;
    s.fogStart = Value(f, "start", s.fogStart);
    s.fogEnd = Value(f, "end", s.fogEnd);
    s.fogPower = Value(f, "power", s.fogPower);
    s.fogColour = Colour(Field(f, "colour"), s.fogColour);
    s.fogOffset = Vector(Field(f, "offset"), s.fogOffset);
    s.fogWeights = Vector(Field(f, "weights"), s.fogWeights);
}

// "unlit" becomes shading 1 and "faceColours" becomes colourSource 1, otherwise 0; the colour
// defaults to opaque white, while diffuse, ambient, emission, specular and power keep
// TMQOMaterial's own defaults.
TMQOMaterial ReadMaterial(const Json& j)
{
    TMQOMaterial m;
    m.name = Value<std::string>(j, "name", "");
    m.texture = Value<std::string>(j, "texture", "");
    m.shading = Value<bool>(j, "unlit", false) ? 1 : 0;
    m.colourSource = Value<bool>(j, "faceColours", false) ? 1 : 0;
    m.colour = Colour(Field(j, "colour"), {1, 1, 1, 1});
    m.diffuse = Value(j, "diffuse", m.diffuse);
    m.ambient = Value(j, "ambient", m.ambient);
    m.emission = Value(j, "emission", m.emission);
    m.specular = Value(j, "specular", m.specular);
    m.power = Value(j, "power", m.power);
    m.blend = Value<uint32_t>(j, "blend", 0);
    m.filter = Value<uint32_t>(j, "filter", 0);
    return m;
}

// Vertices are read before faces because each face corner is checked as an index into this
// object's vertex list.
TMQOObject ReadObject(const Json& j)
{
    TMQOObject o;
    o.name = Value<std::string>(j, "name", "object");
    o.visible = Value<bool>(j, "visible", true) ? 1 : 0;
    for (const Json& v : Field(j, "vertices"))
        o.vertices.push_back(Vector(v, {}));
    for (const Json& f : Field(j, "faces")) {
        const std::vector<uint32_t> corners = f.at("vertices").get<std::vector<uint32_t>>();
        std::vector<std::array<float, 2>> uv;
        // uv is optional for each face; for corners past its end, AddPolygon leaves u and v unset.
        if (f.contains("uv")) uv = f.at("uv").get<std::vector<std::array<float, 2>>>();
        // The check turns a bad index into an invalid_argument with a readable message, which
        // ReadJsonModel reports; AddPolygon's vertices.at would otherwise throw out_of_range.
        for (uint32_t c : corners)
            if (c >= o.vertices.size())
                throw std::invalid_argument("a face names a vertex that is not there");
        // Faces with fewer than three corners pass this point and are dropped without notice by
        // AddPolygon.
        AddPolygon(o, Value<uint32_t>(f, "material", 0), corners, uv,
                   Colour(Field(f, "colour"), {1, 1, 1, 1}));
    }
    return o;
}

// Used for the names and paths that follow OBJ and MTL keywords, which may contain inner spaces;
// only the ends are trimmed.
std::string Trim(std::string text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start])))
        ++start;
    return text.substr(start);
}

// Reduces an RGB triple to one number: "Ks 0.2 0.4 0.6" gives 0.4. Missing numbers count as 0, so
// "Ka 0.9" gives 0.3.
float Average(std::istringstream& in)
{
    float a = 0, b = 0, c = 0;
    in >> a >> b >> c;
    return (a + b + c) / 3;
}

// newmtl with Kd, Ka, Ke, Ks, Ns, d and map_Kd.
void ReadMtl(const std::filesystem::path& path, TMQOModel& model,
             std::map<std::string, uint32_t>& names)
{
    // names maps each material name to its index in model.materials. The index is taken before the
    // push, so it already counts any JSON materials, and a repeated name points to the later
    // material.
    std::ifstream in(path);
    if (!in) Fail(path, "no such file");
    std::string line;
    // Lines before the first newmtl are skipped while m is null. m is taken again after each
    // push_back, because a push_back may move the vector's elements.
    TMQOMaterial* m = nullptr;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "newmtl") {
            TMQOMaterial fresh;
            // The name is the rest of the line after the six letters of "newmtl", trimmed, so it
            // may contain spaces.
            fresh.name = Trim(line.substr(6));
            fresh.colour = {1, 1, 1, 1};
            names[fresh.name] = static_cast<uint32_t>(model.materials.size());
            model.materials.push_back(fresh);
            m = &model.materials.back();
        } else if (!m || key.empty() || key[0] == '#') {
            continue;
        } else if (key == "Kd") {
            // The diffuse colour becomes the material colour, and "d" supplies its alpha.
            words >> m->colour.r >> m->colour.g >> m->colour.b;
        } else if (key == "d") {
            words >> m->colour.a;
        } else if (key == "Ka") {
            m->ambient = Average(words);
        } else if (key == "Ke") {
            m->emission = Average(words);
        } else if (key == "Ks") {
            m->specular = Average(words);
        } else if (key == "Ns") {
            words >> m->power;
        } else if (key == "map_Kd") {
            // The texture path is everything after "map_Kd", trimmed.
            m->texture = Trim(line.substr(line.find("map_Kd") + 6));
        }
    }
}

// An OBJ index (1-based, or negative from the end) as 0-based; -1 when bad.
int64_t ObjIndex(const std::string& text, size_t count)
{
    // With count 10, "3" gives 2, "-1" gives 9, and "0" and "11" give -1. An omitted index (empty
    // text) also gives -1. Non-numeric text makes stoll throw, and ReadObj catches that as a
    // logic_error.
    if (text.empty()) return -1;
    const long long v = std::stoll(text);
    const long long i = v < 0 ? static_cast<long long>(count) + v : v - 1;
    return i >= 0 && static_cast<size_t>(i) < count ? i : -1;
}

} // namespace

// For every edge a→b, including the closing edge, it adds products of coordinate differences and
// sums, working in double to limit rounding. For (0,0,0), (1,0,0), (0,1,0), only the edge
// (1,0,0)→(0,1,0) adds anything: 1 to z, giving the normal (0,0,1).
TMQOVector NewellNormal(const std::vector<TMQOVector>& c)
{
    double x = 0, y = 0, z = 0;
    for (size_t i = 0; i < c.size(); ++i) {
        const TMQOVector& a = c[i];
        const TMQOVector& b = c[(i + 1) % c.size()];
        x += (static_cast<double>(a.y) - b.y) * (static_cast<double>(a.z) + b.z);
        y += (static_cast<double>(a.z) - b.z) * (static_cast<double>(a.x) + b.x);
        z += (static_cast<double>(a.x) - b.x) * (static_cast<double>(a.y) + b.y);
    }
    const double length = std::sqrt(x * x + y * y + z * z);
    // Collinear or repeated corners give a length of 0, and the negated test also catches NaN; in
    // both cases the result is the zero vector.
    if (!(length > 0)) return {};
    return {static_cast<float>(x / length), static_cast<float>(y / length),
            static_cast<float>(z / length)};
}

// One normal, taken over all corners, is shared by every face the polygon becomes, so a fanned
// polygon keeps a single facing.
void AddPolygon(TMQOObject& object, uint32_t material, const std::vector<uint32_t>& vertices,
                const std::vector<std::array<float, 2>>& uv, const TMQOColour& colour)
{
    if (vertices.size() < 3) return;
    std::vector<TMQOVector> corners;
    for (uint32_t v : vertices)
        corners.push_back(object.vertices.at(v));
    const TMQOVector normal = NewellNormal(corners);
    // Builds one face from the chosen corner positions. It copies each corner's vertex index and,
    // where uv has an entry for that corner, its u and v.
    auto add = [&](std::initializer_list<size_t> pick) {
        TMQOFace f;
        f.corners = static_cast<uint32_t>(pick.size());
        f.material = material;
        f.colour = colour;
        f.normal = normal;
        size_t k = 0;
        for (size_t i : pick) {
            f.vertex[k] = vertices[i];
            if (i < uv.size()) {
                f.u[k] = uv[i][0];
                f.v[k] = uv[i][1];
            }
            ++k;
        }
        object.faces.push_back(f);
    };
    // Triangles and quads are stored whole. A pentagon fans into (0,1,2), (0,2,3) and (0,3,4):
    // three triangles.
    if (vertices.size() == 3) return add({0, 1, 2});
    if (vertices.size() == 4) return add({0, 1, 2, 3});
    for (size_t i = 1; i + 1 < vertices.size(); ++i)
        add({0, i, i + 1});
}

void ReadObj(const std::filesystem::path& path, TMQOModel& model)
{
    std::ifstream in(path);
    if (!in) Fail(path, "no such file");
    // Only mtllib lines fill this map, so a usemtl must come after the mtllib that defines its
    // name.
    std::map<std::string, uint32_t> materials;
    std::vector<TMQOVector> positions;
    std::vector<std::array<float, 2>> texture;
    // positions and texture are shared across the whole file, since OBJ indices count from the
    // start of the file. used is cleared for each object, so each object's vertex list is compact
    // and numbered from 0.
    std::map<int64_t, uint32_t> used; // OBJ position -> object vertex
    TMQOObject* object = nullptr;
    // The current material carries across faces and objects until the next usemtl; faces before
    // any usemtl get material 0.
    uint32_t material = 0;
    // Clearing used means a position referenced from two objects is copied into both.
    auto start = [&](const std::string& name) {
        model.objects.push_back({});
        object = &model.objects.back();
        object->name = name;
        used.clear();
    };
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        try {
            if (key == "v") {
                float x = 0, y = 0, z = 0;
                words >> x >> y >> z;
                // y is negated because OBJ's y axis points up and the screen's points down.
                positions.push_back({x, -y, z});
            } else if (key == "vt") {
                float u = 0, v = 0;
                words >> u >> v;
                // v is flipped to match: a v of 0.25 is stored as 0.75.
                texture.push_back({u, 1 - v});
            } else if (key == "o" || key == "g") {
                // Both "o" and "g" begin a new object, named by the rest of the line.
                start(Trim(line.substr(key.size())));
            } else if (key == "mtllib") {
                // MTL paths are resolved against the OBJ file's directory.
                ReadMtl(path.parent_path() / Trim(line.substr(6)), model, materials);
            } else if (key == "usemtl") {
                const auto it = materials.find(Trim(line.substr(6)));
                if (it == materials.end())
                    Fail(path, "line " + std::to_string(number) + ": no material " +
                                   Trim(line.substr(6)));
                material = it->second;
            } else if (key == "f") {
                // Faces that come before any o or g line go into an object named "object".
                if (!object) start("object");
                std::vector<uint32_t> corners;
                std::vector<std::array<float, 2>> uv;
                std::string corner;
                while (words >> corner) {
                    const size_t slash = corner.find('/');
                    // Only the text before the first slash is the position, so "7", "7/2" and
                    // "7//3" all name position 7.
                    const int64_t p = ObjIndex(corner.substr(0, slash), positions.size());
                    if (p < 0)
                        Fail(path, "line " + std::to_string(number) + ": bad vertex " + corner);
                    // emplace reports whether this position is new to the object; only a new one
                    // is copied in, so corners that repeat a position share one object vertex.
                    const auto [it, fresh] =
                        used.emplace(p, static_cast<uint32_t>(object->vertices.size()));
                    if (fresh) object->vertices.push_back(positions[static_cast<size_t>(p)]);
                    corners.push_back(it->second);
                    // Takes the text between the first and second slash. "7/2/3" and "7/2" give
                    // "2" (with no second slash, npos runs the substr to the end); "7//3" and "7"
                    // give "", which becomes uv (0,0).
                    const std::string t =
                        slash == std::string::npos
                            ? ""
                            : corner.substr(slash + 1, corner.find('/', slash + 1) - slash - 1);
                    const int64_t ti = ObjIndex(t, texture.size());
                    uv.push_back(ti < 0 ? std::array<float, 2>{0, 0}
                                        : texture[static_cast<size_t>(ti)]);
                }
                // Checked after all corners are read; without this check AddPolygon would drop the
                // face without notice.
                if (corners.size() < 3)
                    Fail(path, "line " + std::to_string(number) + ": a face needs 3 corners");
                AddPolygon(*object, material, corners, uv, {1, 1, 1, 1});
            }
        } catch (const std::logic_error&) {
            Fail(path, "line " + std::to_string(number) + ": cannot be read");
        }
    }
    // Objects supplied by the JSON description count here too.
    if (model.objects.empty()) Fail(path, "no faces");
    // A white default material is added only when there are none, so material 0, used by faces
    // without usemtl, exists.
    if (model.materials.empty()) {
        TMQOMaterial white;
        white.name = "default";
        white.colour = {1, 1, 1, 1};
        model.materials.push_back(white);
    }
}

// The order matters: JSON materials and objects come first, so the materials of an "obj" entry are
// indexed after them and its usemtl lookups still land on the right entries.
TMQOModel ReadJsonModel(const std::filesystem::path& path)
{
    std::ifstream in(path);
    if (!in) Fail(path, "no such file");
    TMQOModel model;
    try {
        const Json j = Json::parse(in);
        ReadScene(Field(j, "scene"), model.scene);
        for (const Json& m : Field(j, "materials"))
            model.materials.push_back(ReadMaterial(m));
        for (const Json& o : Field(j, "objects"))
            model.objects.push_back(ReadObject(o));
        // The OBJ path is taken relative to the JSON file's directory.
        if (j.contains("obj")) ReadObj(path.parent_path() / j.at("obj").get<std::string>(), model);
    } catch (const Json::exception& e) {
        Fail(path, e.what());
    } catch (const std::invalid_argument& e) {
        Fail(path, e.what());
    }
    return model;
}

} // namespace tsukimi::model
