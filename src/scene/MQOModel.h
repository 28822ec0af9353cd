#pragma once
// A small polygon model (".mdl"): scene lighting and fog, materials, and
// objects of vertices and triangle or quad faces. Colours are stored alpha,
// red, green, blue as floats 0..1; the fields the renderer does not use
// (camera block, smoothing angle, 64 bytes of each face) are kept so a
// model written back is byte for byte the one read.
//
// File: magics "ARGBModel1.0" and "TQMOmdl1.0" (16-byte fields compared up
// to their first zero), the scene record ("MQOscn1.0", or "MQOscn1.1" with
// fog), a material count and records ("MQOmat1.0"), an object count and
// records ("MQOobj1.0"). A record whose magic does not match, or that is cut
// short, ends its list and what was read stays; counts are checked against
// the bytes left before anything is allocated.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tsukimi {

struct TMQOColour
{
    float a = 0, r = 0, g = 0, b = 0;
    bool operator==(const TMQOColour&) const = default;
};

struct TMQOVector
{
    float x = 0, y = 0, z = 0;
    bool operator==(const TMQOVector&) const = default;
};

struct TMQOScene
{
    bool hasFog = false; // "MQOscn1.1"
    std::array<uint8_t, 32> camera{};
    TMQOColour ambient{1, 0, 0, 0};
    TMQOVector light{0, 0.70710678f, -0.70710678f};
    TMQOColour lightColour{1, 1, 1, 1};
    float fogStart = 100000.0f;
    float fogEnd = 100000.0f;
    float fogPower = 1.0f;
    TMQOColour fogColour{1, 0, 0, 0};
    TMQOVector fogOffset{0, 0, 0};
    TMQOVector fogWeights{0, 0, 1};
};

struct TMQOMaterial
{
    std::string name;
    std::string texture;
    uint32_t shading = 0;      // 1 = unlit
    uint32_t colourSource = 0; // 1 = each face's own colour
    TMQOColour colour;
    float diffuse = 1.0f;
    float ambient = 0;
    float emission = 0;
    float specular = 0;
    float power = 4.0f;
    uint32_t blend = 0;  // 0..7; larger values draw as 7
    uint32_t filter = 0; // 0 or 1; larger values draw as 1
};

struct TMQOFace
{
    uint32_t corners = 3; // 3 or 4; other counts are not drawn
    uint32_t material = 0;
    std::array<uint32_t, 4> vertex{};
    std::array<float, 4> u{}, v{};
    std::array<uint8_t, 64> kept{};
    TMQOColour colour;
    TMQOVector normal;
};

struct TMQOObject
{
    std::string name;
    uint8_t visible = 1;
    float smoothing = 59.5f;
    std::vector<TMQOVector> vertices;
    std::vector<TMQOFace> faces;
};

class TMQOModel
{
public:
    static constexpr size_t MagicSize = 16;
    static constexpr size_t FaceSize = 148;

    // False (and an empty model) only when the two leading magics do not
    // match.
    bool Load(std::span<const uint8_t> bytes);
    std::vector<uint8_t> Save() const;

    TMQOScene scene;
    std::vector<TMQOMaterial> materials;
    std::vector<TMQOObject> objects;
};

} // namespace tsukimi
