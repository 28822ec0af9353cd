// Box glyphs: the synthetic face engine-logic tests draw with.
#include "platform/fonts/Fonts.h"

#include <algorithm>

namespace tsukimi::platform {
namespace {

class BoxFonts final : public Fonts
{
public:
    explicit BoxFonts(std::set<uint32_t> missing) : missing_(std::move(missing)) {}

    std::vector<InstalledFace> Families() override
    {
        return {{"Box Gothic", true}, {"Box PGothic", false}};
    }

    // Handles are positions in names_: a name with or without "@" gets the same handle, and an
    // unknown name is added, so no name is refused. Rasterize ignores the handle, so every face
    // draws the same boxes.
    int OpenFace(std::string_view name) override
    {
        if (!name.empty() && name.front() == '@') name.remove_prefix(1);
        const auto found = std::find(names_.begin(), names_.end(), name);
        if (found != names_.end()) return static_cast<int>(found - names_.begin());
        names_.emplace_back(name);
        return static_cast<int>(names_.size()) - 1;
    }

    void Rasterize(int /*face*/, uint32_t code, bool vertical, int weight, int width, int height,
                   bool draw, GlyphMask& out) override
    {
        out.width = std::max(width, 0);
        out.height = std::max(height, 0);
        out.pixels.clear();
        out.advanceX = out.advanceY = 0;
        out.inkLeft = out.inkTop = out.inkRight = out.inkBottom = 0;
        // A missing code keeps both advances at 0 and, when drawing, leaves an all-clear mask.
        if (missing_.count(code) != 0) {
            if (draw) out.pixels.assign(static_cast<size_t>(out.width) * out.height, 0);
            return;
        }
        out.advanceX = code < 256 ? out.width / 2 : out.width;
        out.advanceY = out.height;
        if (!draw) return;
        out.pixels.assign(static_cast<size_t>(out.width) * out.height, 0);
        // Worked example: width 24, height 24, a one-byte code and weight 400 give advance 12,
        // left 1, right 11, top 3 and bottom 21. At weight 700 each edge moves out by one.
        const int grow = weight >= 600 ? 1 : 0;
        const int advance = out.advanceX, cell = out.height;
        int left = advance / 8 - grow, right = advance - advance / 8 + grow;
        int top = cell / 8 - grow, bottom = cell - cell / 8 + grow;
        // The box's vertical span becomes a horizontal span measured from x0 = width - cell, and
        // its old horizontal span becomes the vertical one.
        if (vertical) {
            // The cell turned a quarter clockwise, its top edge on the right.
            const int x0 = out.width - cell;
            const int l = x0 + top, r = x0 + bottom;
            top = left;
            bottom = right;
            left = l;
            right = r;
        }
        // Clamping keeps the box inside the mask. An empty box leaves the ink rectangle at zero,
        // and the loops then draw nothing.
        left = std::max(left, 0);
        top = std::max(top, 0);
        right = std::min(right, out.width);
        bottom = std::min(bottom, out.height);
        if (right > left && bottom > top) {
            out.inkLeft = left;
            out.inkTop = top;
            out.inkRight = right;
            out.inkBottom = bottom;
        }
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                out.pixels[static_cast<size_t>(y) * out.width + x] = 255;
    }

private:
    std::set<uint32_t> missing_;
    std::vector<std::string> names_;
};

} // namespace

std::unique_ptr<Fonts> CreateBoxFonts(std::set<uint32_t> missing)
{
    return std::make_unique<BoxFonts>(std::move(missing));
}

} // namespace tsukimi::platform
