// Runs the built tsukimi-motion and tsukimi-model (found through
// TSUKIMI_BIN) and reads what they write back with the engine's readers.
#include "graphics/PngWriter.h"
#include "movie/MotionMovie.h"
#include "scene/MQOModel.h"
#include "support/GoldenFrame.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace tsukimi {
namespace {

namespace fs = std::filesystem;

// Each test gets its own TempDir, which serves as the tools' working folder and holds every input
// and output file. SetUp skips the test unless both tsukimi-motion and tsukimi-model exist in
// folder_.
class AuthoringTools : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // TSUKIMI_BIN overrides the tool folder. Without it, the relative "bin" is resolved
        // against the test's own working directory.
        const char* bin = std::getenv("TSUKIMI_BIN");
        folder_ = fs::path(bin ? bin : "bin");
        // GTEST_SKIP inside SetUp marks the test skipped, and its body does not run.
        if (!fs::exists(folder_ / "tsukimi-motion") || !fs::exists(folder_ / "tsukimi-model"))
            GTEST_SKIP() << "tools not built in " << folder_;
    }
    // The exit status; standard output in `out`.
    int Run(const std::string& tool, const std::string& args, std::string* out = nullptr)
    {
        // Every Run overwrites this one log, so `out` only ever holds the output of the latest
        // call.
        const fs::path log = dir_.Path() / "out.txt";
        // The cd makes relative names such as "m.m" or "a.png" in args resolve inside dir_. Both
        // streams go to the log, so error text such as a missing file name shows up in `out`. Args
        // are pasted in unquoted, so each word becomes a separate argument.
        const std::string command =
            "cd \"" + dir_.Path().string() + "\" && \"" + (folder_ / tool).string() + "\" " + args +
            " >\"" + log.string() + "\" 2>&1";
        // WEXITSTATUS turns the raw system() status into the plain exit code, so tests compare
        // against 0, 1 or 2.
        const int status = WEXITSTATUS(std::system(command.c_str()));
        if (out) *out = Text(log);
        return status;
    }
    static std::string Text(const fs::path& path)
    {
        // Binary mode returns the bytes unchanged. A file that cannot be opened yields an empty
        // string.
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    void WritePng(const std::string& name, uint32_t colour)
    {
        // All 24 pixels share one colour, so any pixel read back, up to Row(3)[5], must equal
        // `colour`.
        std::vector<uint32_t> pixels(6 * 4, colour);
        const auto png = EncodePng(pixels.data(), 6, 4, 6, false);
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before any Run reads it.
        std::ofstream(dir_.Path() / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    }
    void Write(const std::string& name, const std::string& text)
    {
        std::ofstream(dir_.Path() / name) << text;
    }
    // Returns the whole file as bytes, the form the engine readers' Load takes.
    std::vector<uint8_t> Bytes(const std::string& name)
    {
        const std::string text = Text(dir_.Path() / name);
        return {text.begin(), text.end()};
    }

    fs::path folder_;
    testing::TempDir dir_;
};

TEST_F(AuthoringTools, MotionBuildsLinksRepeatsAndDumpsFrames)
{
    // Two distinct colours, so every decoded frame can be told apart.
    WritePng("a.png", 0xFF102030);
    WritePng("b.png", 0x80FF0000);
    std::string out;
    // Three inputs with a.png repeated. The test expects 3 frames and a length of 300, which is 3
    // frames at 10 fps traced as 3 × 100. With --index-every 2 it expects 2 index entries.
    ASSERT_EQ(Run("tsukimi-motion", "build m.m a.png b.png a.png --fps 10 --raw 32 --index-every 2", &out), 0)
        << out;
    TMotionMovie movie;
    ASSERT_TRUE(movie.Load(Bytes("m.m")));
    EXPECT_EQ(movie.FrameCount(), 3);
    EXPECT_EQ(movie.MovieLength(), 300u);
    EXPECT_EQ(movie.Index().size(), 2u);
    movie.SeekFrame(1);
    EXPECT_EQ(movie.CurrentPicture()->Row(0)[0], 0x80FF0000u);
    movie.SeekFrame(2); // a link to frame 0, id 0
    EXPECT_EQ(movie.CurrentPicture()->Row(3)[5], 0xFF102030u);
    // The repeated frame is shown through frame 0's decoded picture, so the last decoded id stays
    // 0.
    EXPECT_EQ(movie.LastDecodedId(), 0);

    ASSERT_EQ(Run("tsukimi-motion", "dump m.m", &out), 0);
    // Only substrings of the dump text are checked, not its whole layout.
    EXPECT_NE(out.find("3 frames"), std::string::npos) << out;
    EXPECT_NE(out.find("record 2 @"), std::string::npos) << out;
    EXPECT_NE(out.find("link -"), std::string::npos) << out;
    // --frame 1 writes the second frame as f.png in dir_, so its pixels must be b.png's colour.
    ASSERT_EQ(Run("tsukimi-motion", "dump m.m --frame 1 f.png"), 0);
    testing::TGoldenImage frame;
    ASSERT_TRUE(testing::ReadPng(dir_.Path() / "f.png", frame));
    EXPECT_EQ(frame.At(2, 2), 0x80FF0000u);

    ASSERT_EQ(Run("tsukimi-motion", "build j.m a.png b.png --fps 25 --alpha --quality 95"), 0);
    // Loading into the same movie object replaces the first movie.
    ASSERT_TRUE(movie.Load(Bytes("j.m")));
    EXPECT_TRUE(movie.HasAlpha());
    // A missing input exits with 1, and the output names the file.
    EXPECT_EQ(Run("tsukimi-motion", "build x.m missing.png --fps 5", &out), 1);
    EXPECT_NE(out.find("missing.png"), std::string::npos);
    EXPECT_EQ(Run("tsukimi-motion", "build x.m a.png"), 2); // no --fps
    // Dumping a file that is not a movie fails with 1.
    EXPECT_EQ(Run("tsukimi-motion", "dump a.png", &out), 1);
}

TEST_F(AuthoringTools, ModelFromObjWithQuadsTrianglesAndAFannedPentagon)
{
    // red sets Kd, Ks, Ns 20, d 0.5 and map_Kd. blue sets only Kd and Ke.
    Write("shape.mtl", "newmtl red\nKd 1 0 0\nKs 0.5 0.5 0.5\nNs 20\nd 0.5\nmap_Kd red.png\n"
                       "newmtl blue\nKd 0 0 1\nKe 0.3 0.3 0.3\n");
    // OBJ indices count from 1. There are three faces: a quad with texture coordinates, a
    // triangle, and a five-corner face that uses positions only.
    Write("shape.obj", "mtllib shape.mtl\no shape\n"
                       "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0.5 1.5 0\n"
                       "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                       "usemtl red\nf 1/1 2/2 3/3 4/4\nf 1/1 2/2 3/3\n"
                       "usemtl blue\nf 1 2 3 5 4\n");
    std::string out;
    ASSERT_EQ(Run("tsukimi-model", "build shape.obj s.mdl", &out), 0) << out;
    TMQOModel model;
    ASSERT_TRUE(model.Load(Bytes("s.mdl")));
    ASSERT_EQ(model.materials.size(), 2u);
    // The expected colour {0.5, 1, 0, 0} puts red's d 0.5 first, then its Kd of 1 0 0.
    EXPECT_EQ(model.materials[0].colour, (TMQOColour{0.5f, 1, 0, 0}));
    EXPECT_EQ(model.materials[0].texture, "red.png");
    EXPECT_EQ(model.materials[0].power, 20);
    EXPECT_FLOAT_EQ(model.materials[1].emission, 0.3f);
    ASSERT_EQ(model.objects.size(), 1u);
    const TMQOObject& o = model.objects[0];
    ASSERT_EQ(o.faces.size(), 5u); // quad, triangle, pentagon as three triangles
    EXPECT_EQ(o.faces[0].corners, 4u);
    EXPECT_EQ(o.faces[1].corners, 3u);
    EXPECT_EQ(o.faces[4].corners, 3u);
    // The last fan triangle comes from the face after "usemtl blue", so it carries material index
    // 1.
    EXPECT_EQ(o.faces[4].material, 1u);
    // OBJ vertex 3 is (1, 1, 0); its stored y is -1.
    EXPECT_EQ(o.vertices[2].y, -1.0f); // y turned over
    EXPECT_FLOAT_EQ(o.faces[0].v[3], 0.0f); // v turned over: vt 0 1 is the top
    // Counter-clockwise in the OBJ: the normal points into the model, away
    // from the viewer.
    EXPECT_FLOAT_EQ(o.faces[0].normal.z, -1.0f);

    ASSERT_EQ(Run("tsukimi-model", "dump s.mdl", &out), 0);
    EXPECT_NE(out.find("2 materials"), std::string::npos) << out;
    EXPECT_NE(out.find("5 faces"), std::string::npos) << out;
    Write("bad.obj", "v 0 0 0\nf 1 2 3\n");
    EXPECT_EQ(Run("tsukimi-model", "build bad.obj b.mdl", &out), 1);
    EXPECT_NE(out.find("bad.obj: line 2"), std::string::npos) << out;
}

TEST_F(AuthoringTools, ModelFromJsonRoundTrips)
{
    // The quad's corners are listed in the order 0, 3, 2, 1 of a 10 × 10 square in z = 0.
    Write("card.json", R"({
      "scene": {"ambient": [1, 0.1, 0.2, 0.3], "light": [0, 0, -1],
                "fog": {"start": 10, "end": 20, "power": 2, "colour": [1, 0, 0, 1]}},
      "materials": [{"name": "m", "colour": [1, 1, 1, 1], "unlit": true, "blend": 12}],
      "objects": [{"name": "card", "vertices": [[0, 0, 0], [10, 0, 0], [10, 10, 0], [0, 10, 0]],
                   "faces": [{"vertices": [0, 3, 2, 1], "uv": [[0, 0], [0, 1], [1, 1], [1, 0]]}]}]
    })");
    std::string out;
    ASSERT_EQ(Run("tsukimi-model", "build card.json c.mdl", &out), 0) << out;
    const std::vector<uint8_t> bytes = Bytes("c.mdl");
    TMQOModel model;
    ASSERT_TRUE(model.Load(bytes));
    // Saving the loaded model must give back exactly the bytes the tool wrote.
    EXPECT_EQ(model.Save(), bytes);
    EXPECT_TRUE(model.scene.hasFog);
    EXPECT_EQ(model.scene.fogPower, 2);
    // "unlit": true reads back as shading 1.
    EXPECT_EQ(model.materials[0].shading, 1u);
    EXPECT_EQ(model.materials[0].blend, 12u);
    EXPECT_FLOAT_EQ(model.objects[0].faces[0].normal.z, -1.0f);
    // The face refers to vertices 0 to 2 of an object that lists none. The build must fail with 1
    // and name the file.
    Write("broken.json", "{\"objects\": [{\"faces\": [{\"vertices\": [0, 1, 2]}]}]}");
    EXPECT_EQ(Run("tsukimi-model", "build broken.json b.mdl", &out), 1);
    EXPECT_NE(out.find("broken.json"), std::string::npos) << out;
}

} // namespace
} // namespace tsukimi
