#pragma once
// The placement of one animation layer: its transform, the corners of its
// quad in the cell drawer's vertex form, the texture coordinates and the
// depth key.
#include "graphics/CellDrawRecord.h"
#include "scene/LayerState.h"
#include "scene/Matrix4.h"

namespace tsukimi {

// The layer's own transform followed by the caller's: pivot and image
// offsets, zoom (`zoomed`: the zoom fields as factors, else 1), rotations in
// the layer's order, depth scale, destination, then `caller` and the
// caller's depth scale.
TMatrix4 LayerMatrix(const TLayerState& s, double width, double height, bool zoomed,
                     const TMatrix4& caller, double callerDepthScale);

// Corners (0, 0), (w, 0), (w, h), (0, h) through the matrix: X, Y and
// Z = 1000 - z.
TCellVertices QuadCorners(const TMatrix4& matrix, double width, double height);

// Texture coordinates of the source rectangle (sx, sy, w, h), shifted by
// the first anchor of the state: U, V or (second) U2, V2.
void SetTexture(TCellVertices& vertices, const TLayerState& s, double sx, double sy,
                double width, double height, bool second);

// The depth of a cell by the depth mode (0 none, 1 average, 2 farthest,
// 3 nearest) around the screen centre (cx, cy).
double DepthKey(const TCellVertices& vertices, int mode, double cx, double cy);

// The blend mode byte of a key's blend type, and the filter byte.
int BlendModeOf(int blendType);
int FilterOf(int filter);

} // namespace tsukimi
