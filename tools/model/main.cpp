// tsukimi-model: builds and inspects 3D models (".mdl") for animations.
//
//   tsukimi-model build SRC OUT.mdl
//   tsukimi-model dump IN.mdl
//
// SRC is a JSON description (scene, light, fog, materials, objects, or
// "obj" naming a Wavefront OBJ file for the materials and objects) or a
// Wavefront OBJ file with its MTL libraries. dump prints the scene, the
// materials and the counts of objects, vertices and faces.
#include "ModelSource.h"

#include "../common/ToolMain.h"

#include <iostream>

using namespace tsukimi;

namespace {

constexpr const char* Usage =
    "usage: tsukimi-model build SRC OUT.mdl\n"
    "       tsukimi-model dump IN.mdl\n"
    "       tsukimi-model --help | --version\n"
    "  SRC: a .json model description or a Wavefront .obj file (with its .mtl)\n";

// Lower-cases ASCII letters so that ".OBJ" and ".Obj" pick the OBJ reader just as ".obj" does.
std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// SRC is read as OBJ only when its extension is .obj in any case; every other extension, .json or
// not, goes to the JSON reader.
int Build(const std::vector<std::string>& args)
{
    if (args.size() != 2) throw tools::UsageError{"build needs SRC and OUT.mdl"};
    const std::filesystem::path source = args[0];
    TMQOModel model;
    if (Lower(source.extension().string()) == ".obj") {
        // is_regular_file rejects missing paths and also directories and other non-files, before
        // ReadObj tries to open them.
        if (!std::filesystem::is_regular_file(source))
            throw tools::ToolError{args[0] + ": no such file"};
        model::ReadObj(source, model);
    } else {
        model = model::ReadJsonModel(source);
    }
    // Writing happens only after reading has finished, so a read error leaves OUT.mdl unwritten.
    tools::WriteToolFile(args[1], model.Save());
    // Faces are counted after splitting, so an OBJ pentagon counts as three.
    size_t faces = 0;
    for (const TMQOObject& o : model.objects)
        faces += o.faces.size();
    std::cout << args[1] << ": " << model.materials.size() << " materials, " << model.objects.size()
              << " objects, " << faces << " faces\n";
    return 0;
}

void Print(const char* name, const TMQOColour& c)
{
    std::cout << "  " << name << " " << c.a << " " << c.r << " " << c.g << " " << c.b << '\n';
}

int Dump(const std::vector<std::string>& args)
{
    if (args.size() != 1) throw tools::UsageError{"dump needs IN.mdl"};
    TMQOModel model;
    // Load signals a mismatch by returning false, not by throwing, so the error is raised here.
    if (!model.Load(tools::ReadToolFile(args[0])))
        throw tools::ToolError{args[0] + ": not a model (its leading magics do not match)"};
    const TMQOScene& s = model.scene;
    // The scene label depends only on hasFog.
    std::cout << args[0] << ": scene " << (s.hasFog ? "MQOscn1.1 (fog)" : "MQOscn1.0") << '\n';
    Print("ambient", s.ambient);
    std::cout << "  light " << s.light.x << " " << s.light.y << " " << s.light.z << '\n';
    Print("light colour", s.lightColour);
    if (s.hasFog) {
        std::cout << "  fog " << s.fogStart << " .. " << s.fogEnd << ", power " << s.fogPower
                  << '\n';
        Print("fog colour", s.fogColour);
    }
    std::cout << model.materials.size() << " materials\n";
    for (size_t i = 0; i < model.materials.size(); ++i) {
        const TMQOMaterial& m = model.materials[i];
        // A shading of 1 prints as unlit, which matches how the JSON "unlit" flag is stored.
        std::cout << "  " << i << " \"" << m.name << "\" texture \"" << m.texture << "\" "
                  << (m.shading == 1 ? "unlit" : "lit") << ", colour " << m.colour.a << " "
                  << m.colour.r << " " << m.colour.g << " " << m.colour.b << ", diffuse "
                  << m.diffuse << ", ambient " << m.ambient << ", emission " << m.emission
                  << ", specular " << m.specular << "^" << m.power << ", blend " << m.blend
                  << ", filter " << m.filter << '\n';
    }
    std::cout << model.objects.size() << " objects\n";
    for (const TMQOObject& o : model.objects)
        std::cout << "  \"" << o.name << "\"" << (o.visible ? "" : " (hidden)") << ": "
                  << o.vertices.size() << " vertices, " << o.faces.size() << " faces\n";
    return 0;
}

} // namespace

// RunTool receives the build and dump commands by name.
int main(int argc, char** argv)
{
    return tools::RunTool("tsukimi-model", Usage, argc, argv, {{"build", Build}, {"dump", Dump}});
}
