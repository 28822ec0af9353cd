/*
 * Walks an animation's current frame and turns each visible layer into calls on a cell drawer or,
 * in hit mode, into TCollusionStack entries. Run picks the layers. Layer resolves images through
 * Resolve (link entries, message surface, source limits), works out colours in Colours, and
 * dispatches by kind to Fill, Image, Transition, StackOperation, Model, Nested or HitArea. Nested
 * reruns the pass on an animation held by image data. It passes a TDrawPassLevel that carries the
 * combined matrix, colours, links, mask flag and nesting depth. The target and the screen centre
 * from the constructor are shared by every level.
 */
#include "scene/AnimationDrawPass.h"

#include "data/TextHelpers.h"
#include "graphics/ARGB8888CellDraw.h"
#include "scene/ARGB8888Model.h"
#include "scene/AnimationBMP.h"
#include "scene/AnimationQuad.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace tsukimi {
namespace {

// Shared by DebugQuad: a fixed high priority and a translucent opacity of 96 out of 255 for the
// red and blue debug quads.
constexpr double DebugPriority = 65535;
constexpr int DebugOpacity = 96;
constexpr int DebugBlend = 3;

// Labels and layer names longer than 3 characters that start with "*".
bool IsSpecial(const std::string& text)
{
    return text.size() > 3 && text[0] == '*';
}

// True when a special name's second character is `second` and it contains `word`, both compared
// case-insensitively; `word` must already be lower case, so "*LINK 2" matches 'l' and "*link".
bool SpecialWith(const std::string& text, char second, std::string_view word)
{
    if (!IsSpecial(text)) return false;
    // ASCII text is compared through a per-character lowering lambda without making a lowered
    // copy; other text goes through LowerText.
    if (IsPlainAscii(text)) {
        // Lowered in place: the names of a frame's layers and images are
        // looked at every frame.
        const auto lower = [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c;
        };
        if (lower(text[1]) != second) return false;
        const auto it = std::search(text.begin(), text.end(), word.begin(), word.end(),
                                    [&lower](char a, char b) { return lower(a) == b; });
        return it != text.end();
    }
    const std::string lower = LowerText(text);
    return lower[1] == second && lower.find(word) != std::string::npos;
}

// The link entry number a "*link" label names: its seventh character,
// 0 .. 3; -1 for none.
int LinkNumber(const std::string& label)
{
    // Example: "*link 2" passes the name test and its character at index 6 is '2', giving 2;
    // "*link" alone is too short and gives -1.
    if (!SpecialWith(label, 'l', "*link") || label.size() < 7) return -1;
    const char c = label[6];
    return c >= '0' && c <= '3' ? c - '0' : -1;
}

bool IsMessageSurface(const std::string& text)
{
    return SpecialWith(text, 'm', "*messurface");
}

bool HasMessageAlpha(const std::string& text)
{
    return SpecialWith(text, 'm', "*message") || SpecialWith(text, 'm', "*mesalpha");
}

// Kinds that show an image with a source rectangle.
bool IsImageKind(int kind)
{
    switch (kind) {
    case 2: case 3: case 4: case 8: case 9: case 10: case 11: case 13: return true;
    default: return false;
    }
}

bool TakesOffsets(int kind)
{
    // Kinds 7 and 18, nested animations and models, also take the image data's offsets.
    return IsImageKind(kind) || kind == 7 || kind == 18;
}

// Kinds whose zoom fields scale the quad.
bool IsZoomed(int kind)
{
    return kind == 4 || (kind >= 8 && kind <= 11) || kind == 13;
}

// A source rectangle of 0, 0, 0, 0 is the whole image; the rectangle is
// then limited to the image.
void LimitSource(double& x, double& y, double& w, double& h, const TARGB8888* picture)
{
    if (!picture) return;
    const double width = picture->Width(), height = picture->Height();
    // Example: a 64 x 32 picture with an all-zero rectangle gives 0, 0, 64, 32, and a width of 100
    // is cut to 64; with no picture the rectangle is left unchanged.
    if (x == 0 && y == 0 && w == 0 && h == 0) {
        w = width;
        h = height;
    }
    x = std::max(x, 0.0);
    y = std::max(y, 0.0);
    w = std::min(w, width);
    h = std::min(h, height);
}

const TAnimationBMP* NestedOf(const TABMPImageData10* data)
{
    return data ? data->Animation() : nullptr;
}

int Scale255(int value, int by)
{
    // Integer scaling by a 0..255 factor, rounded down: 200 scaled by 128 gives 25600 / 255 = 100.
    return value * by / 255;
}

} // namespace

// Maps a time onto a nested timeline: past loopStart it loops over the part from loopStart to the
// end. Example: length 100 and loopStart 40 give a loop of 60, so t 130 becomes 40 + fmod(90, 60)
// = 70, while t 30 stays 30. Length 0 leaves t unchanged.
double FoldNestedTime(double t, uint32_t length, uint32_t loopStart)
{
    if (length == 0) return t;
    const double l = length, g = loopStart;
    double h = l - g;
    // A loop start at or beyond the end makes the whole length the loop.
    if (h <= 0) h = l;
    return g < t ? g + std::fmod(t - g, h) : std::fmod(t, h);
}

TAnimationDrawPass::TAnimationDrawPass(const TDrawPassTarget& target) : target_(target)
{
    // The centre comes from the drawer in draw mode or the projection in hit mode, for example
    // 640, 360 on 1280 x 720; Quad hands it to DepthKey.
    const TARGB8888CellDraw* screen = target_.draw ? target_.draw : target_.projection;
    if (screen) {
        centreX_ = screen->Width() / 2.0;
        centreY_ = screen->Height() / 2.0;
    }
}

void TAnimationDrawPass::Run(TAnimationBMP& animation, const TDrawPassLevel& level)
{
    // Recursion stops once nesting exceeds MaxNesting.
    if (level.nesting > MaxNesting) return;
    const TAnimationDrawParams& p = level.params;
    // A finite override sets the motion clocks before the frame is read, snapped down to a
    // multiple of frameStep when that exceeds 1: step 4 and t 10.5 give 8.
    if (p.timeOverride != -1 && std::isfinite(p.timeOverride)) {
        const double step = animation.Data().frameStep;
        double t = p.timeOverride;
        if (step > 1) t = std::trunc(t / step) * step;
        animation.SetMotionClocks(static_cast<float>(t));
    }
    const std::vector<TLayerFrame>& frame = animation.Frame();
    const int motion = animation.CurrentMotion();
    const auto& motions = animation.Data().motions;
    // An out-of-range motion draws nothing.
    if (motion < 0 || static_cast<size_t>(motion) >= motions.size()) return;
    const auto& layers = motions[static_cast<size_t>(motion)]->layers;
    // The solo layer comes from this animation's own state, so each nesting level filters by its
    // own setting.
    const int solo = animation.DrawState().soloLayer;
    for (const TLayerFrame& f : frame) {
        if (!f.visible || static_cast<size_t>(f.layer) >= layers.size()) continue;
        if (solo != -1 && solo != f.layer) continue;
        const int kind = f.state.kind;
        // In hit mode only hit shapes (6, 8) and nested animations (7), which may contain them,
        // are visited.
        if (target_.hits && kind != 6 && kind != 7 && kind != 8) continue;
        Layer(animation, level, *layers[static_cast<size_t>(f.layer)], f.layer, f.state);
    }
}

const TABMPImageData10* TAnimationDrawPass::Entry(const TAnimationBMP& animation,
                                                  const TDrawPassLevel& level, int index) const
{
    const TABMPImageData10* data = animation.Images().At(static_cast<size_t>(index));
    if (!data) return nullptr;
    const int link = LinkNumber(data->label);
    // A "*link" label whose link slot is filled is replaced by the caller's entry.
    if (link >= 0 && level.links[static_cast<size_t>(link)])
        return level.links[static_cast<size_t>(link)];
    return data;
}

const TARGB8888* TAnimationDrawPass::PictureOf(const TAnimationBMP& animation,
                                               const TABMPImageData10* data) const
{
    if (!data) return nullptr;
    const TAnimationDrawState& state = animation.DrawState();
    // The message surface applies when this animation enables its own or an outer level passed one
    // down; the animation's own takes precedence.
    const bool surface = state.messageSurfaceEnabled || target_.messageSurface;
    if (surface && IsMessageSurface(data->label))
        return state.messageSurfaceEnabled ? state.messageSurface : target_.messageSurface;
    return data->Picture();
}

TAnimationDrawPass::TImages TAnimationDrawPass::Resolve(const TAnimationBMP& animation,
                                                        const TDrawPassLevel& level,
                                                        const TABMPLayer10& layer,
                                                        TLayerState& s) const
{
    const TAnimationDrawState& state = animation.DrawState();
    const bool surface = state.messageSurfaceEnabled || target_.messageSurface;
    const TARGB8888* surfaceImage =
        state.messageSurfaceEnabled ? state.messageSurface : target_.messageSurface;
    auto entry = [&](int index) { return Entry(animation, level, index); };
    auto picture = [&](const TABMPImageData10* data) { return PictureOf(animation, data); };
    TImages images;
    images.data = entry(s.image);
    images.data2 = entry(s.image2);
    images.picture = picture(images.data);
    images.picture2 = picture(images.data2);
    // A layer named as the message surface shows it whatever its image data is; only the first
    // picture is replaced.
    if (surface && IsMessageSurface(layer.name)) images.picture = surfaceImage;
    // Resolved pointers, offsets and limited rectangles are written back into s, Layer's own copy,
    // so the drawing methods read them from there.
    s.imageData = images.data;
    s.imageData2 = images.data2;
    s.picture = images.picture;
    s.picture2 = images.picture2;
    // Offsets come from the image data only for kinds that take them; other kinds get zero.
    const bool offsets = TakesOffsets(s.kind) && images.data;
    s.offsetX = offsets ? images.data->offsetX : 0;
    s.offsetY = offsets ? images.data->offsetY : 0;
    s.offsetZ = offsets ? images.data->offsetZ : 0;
    if (IsImageKind(s.kind)) {
        LimitSource(s.srcX, s.srcY, s.srcW, s.srcH, images.picture);
        LimitSource(s.src2X, s.src2Y, s.src2W, s.src2H, images.picture2);
    }
    return images;
}

TAnimationDrawPass::TCellColours TAnimationDrawPass::Colours(const TDrawPassLevel& level,
                                                             const TLayerState& s,
                                                             const TABMPLayer10& layer,
                                                             const TImages& images) const
{
    const TAnimationDrawParams& p = level.params;
    TCellColours c;
    // The caller's multiply and add combine with the layer's unless they hold the neutral values
    // 0xFFFFFF and 0; results keep only the low 24 bits.
    c.multiply = p.mulColor == 0xFFFFFF ? s.mulColor : MultiplyColor(s.mulColor, p.mulColor);
    c.add = p.addColor == 0 ? s.addColor : AddColor(s.addColor, p.addColor);
    c.multiply &= 0xFFFFFF;
    c.add &= 0xFFFFFF;
    // Caller opacity 255 keeps the layer's; otherwise it is clamped and scaled, so layer 200 with
    // caller 128 gives 100.
    c.opacity = p.opacity == 255 ? s.opacity : Scale255(s.opacity, std::clamp(p.opacity, 0, 255));
    const int alpha = std::clamp(target_.messageAlpha, 0, 255);
    // Layers named "*message" or "*mesalpha" fade by the message alpha, twice when the image data
    // label is also "*mesalpha": alpha 128 takes 255 to 128, then to 64.
    if (HasMessageAlpha(layer.name)) {
        c.opacity = Scale255(c.opacity, alpha);
        if (images.data && SpecialWith(images.data->label, 'm', "*mesalpha"))
            c.opacity = Scale255(c.opacity, alpha);
    }
    // A nonzero caller blend type or filter overrides the layer's; priority adds the layer's depth
    // to the caller's base.
    c.blendMode = BlendModeOf(p.blendType != 0 ? p.blendType : s.blend);
    c.filter = FilterOf(p.filter != 0 ? p.filter : s.filter);
    c.priority = p.priority + s.depth;
    return c;
}

TCellVertices TAnimationDrawPass::Quad(const TDrawPassLevel& level, const TLayerState& s,
                                       double width, double height, bool zoomed,
                                       double& depth) const
{
    const TAnimationDrawParams& p = level.params;
    // width and height give the quad's size, zoomed says whether the zoom fields scale it, and the
    // depth key of the corners returns through depth.
    const TMatrix4 m = LayerMatrix(s, width, height, zoomed, p.matrix, p.depthScale);
    TCellVertices v = QuadCorners(m, width, height);
    depth = DepthKey(v, s.depthMode, centreX_, centreY_);
    return v;
}

TCellStyle TAnimationDrawPass::Style(const TCellColours& c, double depth) const
{
    TCellStyle style;
    style.filter = c.filter;
    style.blendMode = c.blendMode;
    style.multiply = c.multiply;
    style.add = c.add;
    style.opacity = c.opacity;
    style.depth = depth;
    style.priority = c.priority;
    return style;
}

void TAnimationDrawPass::Layer(TAnimationBMP& animation, const TDrawPassLevel& level,
                               const TABMPLayer10& layer, int index, TLayerState s)
{
    // Resolve runs before the hit branch, so hit areas also see links, the message surface and
    // limited source rectangles.
    const TImages images = Resolve(animation, level, layer, s);
    if (target_.hits) {
        if (s.kind == 7) {
            // Nested animations are entered in hit mode too, so their own hit layers are recorded.
            Nested(animation, level, s, images, TCellColours{}, level.intoMask);
        } else {
            HitArea(animation, level, index, s, images);
        }
        return;
    }
    const TCellColours c = Colours(level, s, layer, images);
    switch (s.kind) {
    case 1:
    case 14: Fill(level, s, c); break;
    case 2:
    case 3: Image(level, s, images, c); break;
    case 4:
    case 13:
        // Kinds 4 and 13 draw a nested animation when their image data holds one, otherwise a
        // plain image; kind 13 sends the nested one into the mask.
        if (NestedOf(images.data))
            Nested(animation, level, s, images, c, level.intoMask || s.kind == 13);
        else
            Image(level, s, images, c);
        break;
    // Kind 5 only signals the drawer and makes no quad.
    case 5: target_.draw->StartAfterimage(); break;
    case 6:
        // Hit shapes are drawn only as the debug display.
        if (target_.showHitAreas) Fill(level, s, c);
        break;
    case 7: Nested(animation, level, s, images, c, level.intoMask); break;
    case 8:
        if (target_.showHitAreas) Image(level, s, images, c);
        break;
    case 9:
    case 10:
    case 11: Transition(level, s, images, c); break;
    case 12:
    case 15:
    case 16:
    case 17: StackOperation(level, s); break;
    case 18:
        Model(animation, level, s, images, c);
        break;
    default:
        break;
    }
}

// Kinds 1, 6 and 14: a rectangle of zoom x by zoom y pixels.
// A shown hit area (kinds 6 and 8) in red, a mask shape (kinds 13 and 14)
// in blue, above everything.
void TAnimationDrawPass::DebugQuad(const TCellVertices& v, TCellStyle style, uint32_t multiply,
                                   uint32_t add)
{
    // style is a copy, so these overrides leave the caller's style untouched while the quad keeps
    // its depth, image and texture.
    style.multiply = multiply;
    style.add = add;
    style.opacity = DebugOpacity;
    style.blendMode = DebugBlend;
    style.priority = DebugPriority;
    target_.draw->AddImageQuad(v, style);
}

// A fill or image quad by its kind: a shown hit area, a quad into the mask
// (with its debug display), or a plain quad.
void TAnimationDrawPass::RecordShape(const TDrawPassLevel& level, uint8_t kind,
                                     const TCellVertices& v, const TCellStyle& style)
{
    // Kinds 6 and 8 reach here only with showHitAreas on, and only as red debug quads.
    if (kind == 6 || kind == 8) {
        DebugQuad(v, style, 0, 0xFF0000);
        return;
    }
    const bool maskKind = kind == 13 || kind == 14;
    // Mask kinds and anything inside a masked nesting go to the mask; only mask kinds get the blue
    // display.
    if (maskKind || level.intoMask) {
        target_.draw->AddMaskQuad(v, style);
        if (maskKind && target_.showMaskShapes) DebugQuad(v, style, 0x0000FF, 0);
        return;
    }
    target_.draw->AddImageQuad(v, style);
}

void TAnimationDrawPass::Fill(const TDrawPassLevel& level, const TLayerState& s,
                              const TCellColours& c)
{
    double depth = 0;
    // A fill is zoomX by zoomY pixels and is not scaled by zoom again; filter 1 is then forced.
    const TCellVertices v = Quad(level, s, s.zoomX, s.zoomY, false, depth);
    TCellStyle style = Style(c, depth);
    style.filter = 1;
    style.cullMode = s.cull;
    RecordShape(level, s.kind, v, style);
}

// Kinds 2, 3, 4, 8 and 13: one image.
void TAnimationDrawPass::Image(const TDrawPassLevel& level, const TLayerState& s,
                               const TImages& images, const TCellColours& c)
{
    if (!images.picture) return;
    // Kind 3 stretches the source to zoomX by zoomY; other kinds use the source size, which zoom
    // scales for kinds 4, 8 and 13 but not for kind 2.
    const bool stretched = s.kind == 3;
    const double width = stretched ? s.zoomX : s.srcW, height = stretched ? s.zoomY : s.srcH;
    double depth = 0;
    TCellVertices v = Quad(level, s, width, height, IsZoomed(s.kind), depth);
    SetTexture(v, s, s.srcX, s.srcY, s.srcW, s.srcH, false);
    TCellStyle style = Style(c, depth);
    style.image = images.picture;
    style.imageFrame = s.srcTime;
    style.cullMode = s.cull;
    // One grid value sets both columns and rows.
    style.columns = style.rows = s.grid;
    RecordShape(level, s.kind, v, style);
}

// Kinds 9, 10 and 11: a transition from the image to (or through) the
// second image.
void TAnimationDrawPass::Transition(const TDrawPassLevel& level, const TLayerState& s,
                                    const TImages& images, const TCellColours& c)
{
    if (!images.picture) return;
    double depth = 0;
    // Both images share the quad sized by the first source rectangle; the second SetTexture call,
    // with true, maps the second rectangle.
    TCellVertices v = Quad(level, s, s.srcW, s.srcH, true, depth);
    SetTexture(v, s, s.srcX, s.srcY, s.srcW, s.srcH, false);
    SetTexture(v, s, s.src2X, s.src2Y, s.src2W, s.src2H, true);
    TCellStyle style = Style(c, depth);
    style.image = images.picture;
    style.imageFrame = s.srcTime;
    style.third = images.picture2;
    style.thirdFrame = s.srcTime2;
    style.cullMode = s.cull;
    // The second opacity travels in h and, for a soft wipe, the softness in g.
    style.h = s.opacity2;
    // Only the cross-fade has a mask form; soft wipes and rule masks use the same calls inside a
    // mask.
    if (s.kind == 9) {
        if (level.intoMask)
            target_.draw->AddMaskCrossFade(v, style);
        else
            target_.draw->AddCrossFade(v, style);
    } else if (s.kind == 10) {
        style.g = s.softness;
        target_.draw->AddSoftWipe(v, style);
    } else {
        target_.draw->AddRuleMask(v, style);
    }
}

// Kinds 12, 15, 16 and 17: mask level and transform stack.
void TAnimationDrawPass::StackOperation(const TDrawPassLevel& level, const TLayerState& s)
{
    // These operations have no quad, so depth is a fixed 1000 when the depth mode is set, else 0.
    const double depth = s.depthMode != 0 ? 1000.0 : 0.0;
    const double priority = level.params.priority + s.depth;
    TARGB8888CellDraw& draw = *target_.draw;
    switch (s.kind) {
    case 12: draw.AddMaskLevel(255, depth, priority); break;
    case 15: draw.ResetTransform(depth, priority); break;
    case 16: {
        TCellTransform t;
        t.translateX = static_cast<float>(s.x);
        t.translateY = static_cast<float>(s.y);
        t.translateZ = static_cast<float>(s.z);
        // Zoom is in percent and rotation in degrees: zoom 150 gives scale 1.5 and rotZ 90 gives
        // 0.25 of a turn.
        t.scaleX = static_cast<float>(s.zoomX * 0.01);
        t.scaleY = static_cast<float>(s.zoomY * 0.01);
        t.scaleZ = static_cast<float>(s.zoomZ * 0.01);
        t.rotation = static_cast<float>(s.rotZ / 360.0);
        t.opacity = s.opacity;
        t.add = s.addColor & 0xFFFFFF;
        t.multiply = s.mulColor & 0xFFFFFF;
        t.blendMode = BlendModeOf(s.blend);
        t.filter = FilterOf(s.filter);
        draw.PushTransform(t, depth, priority);
        break;
    }
    case 17: draw.PopTransform(depth, priority); break;
    default: break;
    }
}

// Kind 7, and kinds 4 and 13 whose image data holds an animation.
void TAnimationDrawPass::Nested(TAnimationBMP& outer, const TDrawPassLevel& level,
                                const TLayerState& s, const TImages& images,
                                const TCellColours& c, bool intoMask)
{
    // Nothing is drawn when the image data holds no animation or one more level would pass
    // MaxNesting.
    if (!images.data || !images.data->animation) return;
    if (level.nesting + 1 > MaxNesting) return;
    TAnimationBMP& nested = *images.data->animation;
    const TABMPData10& data = nested.Data();
    // The nested motion number comes from the layer's second image field and is selected only when
    // it differs from the current one.
    if (s.image2 != nested.CurrentMotion()) nested.SelectMotion(s.image2, true);
    // The outer animation's external values are copied down on every pass.
    for (size_t i = 0; i < TAnimationBMP::ExternalCount; ++i)
        nested.SetExternalValue(i, outer.ExternalValue(i));

    TDrawPassLevel inner;
    inner.nesting = level.nesting + 1;
    inner.intoMask = intoMask;
    // Per link slot, -1 inherits the outer level's entry and a nonnegative number takes the outer
    // animation's image data at that index; other values clear the slot, as does the entry holding
    // this nested animation.
    for (size_t i = 0; i < inner.links.size(); ++i) {
        const int link = s.links[i];
        if (link == -1) {
            inner.links[i] = level.links[i];
            continue;
        }
        const TABMPImageData10* entry =
            link >= 0 ? outer.Images().At(static_cast<size_t>(link)) : nullptr;
        inner.links[i] = entry == images.data ? nullptr : entry;
    }
    const double width = data.width, height = data.height;
    TAnimationDrawParams& p = inner.params;
    // The layer transform, caller matrix and depth scale are folded into the inner matrix at the
    // nested animation's size, so the inner depth scale resets to 1.
    p.matrix = LayerMatrix(s, width, height, true, level.params.matrix, level.params.depthScale);
    p.depthScale = 1;
    p.filter = level.params.filter;
    p.blendType = level.params.blendType;
    // In hit mode colours stay neutral; otherwise the layer's combined colours become the inner
    // caller overrides and compound level by level.
    if (target_.hits) {
        p.mulColor = 0xFFFFFF;
        p.addColor = 0;
        p.opacity = 255;
    } else {
        p.mulColor = c.multiply;
        p.addColor = c.add;
        p.opacity = c.opacity;
    }
    p.priority = level.params.priority + s.depth;
    // The layer's source time, folded into the nested length and loop, drives the nested clocks
    // through Run's time override.
    p.timeOverride = static_cast<float>(FoldNestedTime(s.srcTime, data.length, data.loopStart));
    Run(nested, inner);
}

namespace {

// The cell drawer as a model's canvas, with the animation's images as
// textures.
class TCellCanvas final : public TModelCanvas
{
public:
    using Textures = std::function<const TARGB8888*(uint32_t)>;
    TCellCanvas(TARGB8888CellDraw& draw, Textures textures)
        : draw_(draw), textures_(std::move(textures))
    {}
    int Width() const override { return draw_.Width(); }
    int Height() const override { return draw_.Height(); }
    const TARGB8888* Texture(uint32_t number) const override { return textures_(number); }
    void AddFace(const TCellVertices& v, const TCellStyle& style, bool mask) override
    {
        if (mask)
            draw_.AddMaskQuad(v, style);
        else
            draw_.AddImageQuad(v, style);
    }

private:
    TARGB8888CellDraw& draw_;
    Textures textures_;
};

} // namespace

// Kind 18: the image data's 3D model, placed by the layer's transform at a
// size of 0 x 0, with the layer's colours after the caller's overrides.
void TAnimationDrawPass::Model(const TAnimationBMP& animation, const TDrawPassLevel& level,
                               const TLayerState& s, const TImages& images, const TCellColours& c)
{
    // Models are drawn only in draw mode and only when the image data holds one.
    if (!images.data || !images.data->model || !target_.draw) return;
    const TAnimationDrawParams& caller = level.params;
    TModelDrawParams p;
    p.matrix = LayerMatrix(s, 0, 0, true, caller.matrix, caller.depthScale);
    p.mask = level.intoMask;
    p.depthMode = s.depthMode;
    // Filter and blend type pass as raw numbers with caller overrides, while colours and priority
    // come from Colours.
    p.filter = caller.filter != 0 ? caller.filter : s.filter;
    p.blendType = caller.blendType != 0 ? caller.blendType : s.blend;
    p.add = c.add;
    p.multiply = c.multiply;
    p.opacity = c.opacity;
    p.priority = c.priority;
    // Texture numbers resolve like layer images, through link entries and the message surface, and
    // numbers above 255 give none; the lambda captures by reference and lives only for this Draw
    // call.
    TCellCanvas canvas(*target_.draw, [&](uint32_t number) -> const TARGB8888* {
        if (number > 255) return nullptr;
        return PictureOf(animation, Entry(animation, level, static_cast<int>(number)));
    });
    images.data->model->Draw(&canvas, p);
}

// Kinds 6 and 8 while hit areas are recorded.
void TAnimationDrawPass::HitArea(const TAnimationBMP& animation, const TDrawPassLevel& level,
                                 int index, const TLayerState& s, const TImages& images)
{
    std::vector<TCollusionStack>& list = *target_.hitList;
    // Entries beyond MaxHitAreas are dropped, and an image hit area without a picture records
    // nothing.
    if (list.size() >= TAnimationDrawState::MaxHitAreas) return;
    const bool image = s.kind == 8;
    if (image && !images.picture) return;
    double depth = 0;
    // Kind 8 uses its source size with zoom and kind 6 its zoom as size, as when drawn.
    TCellVertices v = image ? Quad(level, s, s.srcW, s.srcH, true, depth)
                            : Quad(level, s, s.zoomX, s.zoomY, false, depth);
    if (image) SetTexture(v, s, s.srcX, s.srcY, s.srcW, s.srcH, false);
    // With a projection the corners are projected in place and culled quads are skipped; without
    // one they stay as Quad returned them.
    if (target_.projection && target_.projection->ProjectAndCullQuad(v, s.cull)) return;
    TCollusionStack area;
    for (int i = 0; i < 4; ++i) {
        area.x[i] = v.x[i];
        area.y[i] = v.y[i];
        area.u[i] = image ? v.u[i] : 0.0f;
        area.v[i] = image ? v.v[i] : 0.0f;
    }
    area.image = image ? images.picture : nullptr;
    // Priority is base plus layer depth, without the projected depth.
    area.priority = level.params.priority + s.depth;
    area.motion = animation.CurrentMotion();
    area.layer = index;
    area.key = s.key;
    area.animation = &animation;
    area.top = target_.top;
    area.owner = target_.owner;
    list.push_back(area);
}

} // namespace tsukimi
