#pragma once
// The sources tsukimi-model reads into a model: a JSON description (scene,
// light, fog, materials, objects, or an OBJ file for the last two) and
// Wavefront OBJ files with their MTL libraries.
#include "scene/MQOModel.h"

#include <filesystem>
#include <string>

namespace tsukimi::model {

// Throws tools::ToolError naming the file and the problem.
TMQOModel ReadJsonModel(const std::filesystem::path& path);
// Materials and objects of an OBJ file (and the MTL files it names). OBJ's
// y axis points up and the screen's down: y is negated.
void ReadObj(const std::filesystem::path& path, TMQOModel& model);

// The face normal by Newell's method over the face's corners, pointing the
// way the engine lights it (away from a viewer who sees the corners
// counter-clockwise on the screen).
TMQOVector NewellNormal(const std::vector<TMQOVector>& corners);

// Adds a polygon of any size as triangles or a quad (larger polygons are
// fanned from their first corner).
void AddPolygon(TMQOObject& object, uint32_t material, const std::vector<uint32_t>& vertices,
                const std::vector<std::array<float, 2>>& uv, const TMQOColour& colour);

} // namespace tsukimi::model
