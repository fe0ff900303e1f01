// Widgets: the nine-slice mesh of a skinned control, in the per-frame geometry pool.
#include "gui/widget.h"

#include "core/device_manager.h"
#include "core/matrix.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "graphics/video_memory.h"
#include "graphics/win32/directx9/directx9_geometry_chunk.h"
#include "gui/control.h"
#include "gui/skin.h"

#include <algorithm>
#include <cmath>

namespace ruvo::GUI {

namespace {

// DrawColored's winding: (v + 1, v + 5, v), (v + 5, v + 4, v) for the cell whose top-left
// vertex is v.
struct ColoredTable {
    // Cells run three to a row and vertices four to a row, hence the 4 * (cell / 3) + cell % 3
    // below. The centre cell, 4, has v = 5 and gets 6, 10, 5, 10, 9, 5; the last cell has v = 10
    // and reaches vertex 15. Both triangles turn the same way as those in kWidgetIndices but split
    // the cell along its other diagonal.
    std::uint16_t values[54];
    constexpr ColoredTable() : values() {
        for (int cell = 0; cell < 9; ++cell) {
            const int v = 4 * (cell / 3) + cell % 3;
            const int corners[6] = {v + 1, v + 5, v, v + 5, v + 4, v};
            for (int i = 0; i < 6; ++i)
                values[6 * cell + i] = static_cast<std::uint16_t>(corners[i]);
        }
    }
};
constexpr ColoredTable kColoredTable;

Renderer* renderer() {
    return DeviceManager::getInstance().getRenderer();
}

// One column of the matrix's upper 3x3 part, not normalized. Without a matrix it gives the x axis
// for column 0 and the y axis for any other column.
Vector3f axis(const Matrix4f* m, int column) {
    if (!m)
        return column == 0 ? Vector3f(1.0f, 0.0f, 0.0f) : Vector3f(0.0f, 1.0f, 0.0f);
    return Vector3f(m->m[column], m->m[column + 4], m->m[column + 8]);
}

// A vertical control's coordinates: the grid's texture coordinates turned by a quarter.
void turnCoordinates(const Vector2f uv[16], ScreenVertex vertices[16]) {
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            // The grid is transposed and flipped both ways: the top left vertex takes uv[15], the
            // top right uv[3], the bottom left uv[12]. The picture's left edge therefore ends up
            // along the bottom of the control and its right edge along the top.
            const Vector2f& t = uv[4 * (3 - column) + (3 - row)];
            vertices[4 * row + column].u = t.x;
            vertices[4 * row + column].v = t.y;
        }
}

} // namespace

// Two triangles per cell, (v, v + 1, v + 4), (v + 5, v + 4, v + 1), for the cell whose
// top-left vertex is v, cells in row order.
const std::uint16_t kWidgetIndices[54] = {
    0, 1, 4,  5,  4,  1, 1, 2,  5,  6,  5,  2,  2,  3,  6,  7,  6,  3,
    4, 5, 8,  9,  8,  5, 5, 6,  9,  10, 9,  6,  6,  7,  10, 11, 10, 7,
    8, 9, 12, 13, 12, 9, 9, 10, 13, 14, 13, 10, 10, 11, 14, 15, 14, 11,
};

// ---- Widget ---------------------------------------------------------------------------------

Widget::~Widget() {
    if (control)
        control->DeleteIfOwnedByWidget();
}

void Widget::SetX(float value) {
    control->set_left(value);
}

void Widget::SetY(float value) {
    control->set_top(value);
}

void Widget::SetZ(float value) {
    control->SetZ(value);
}

void Widget::SetWidth(float value) {
    control->SetWidth(value);
}

void Widget::SetHeight(float value) {
    control->SetHeight(value);
}

void Widget::set_maxWidth(float value) {
    control->set_maxWidth(value);
}

void Widget::set_maxHeight(float value) {
    control->set_maxHeight(value);
}

// Just the value 1 shows the control; any other number hides it.
void Widget::SetVisible(std::int32_t value) {
    control->SetVisible(value == 1);
}

void Widget::SetOpacity(float value) {
    control->SetOpacity(value);
}

void Widget::SetElements(SkinElement* element) {
    control->SetElementsSkin(element);
}

// Null is a normal result here, so callers must be ready to go without a widget, as InnerPart is.
Widget* createDirectXWidget(SkinnedControl* control) {
    Renderer* r = renderer();
    if (!r || r->getRenderType() != RENDER_TYPE_DIRECTX9)
        return nullptr;
    return new DirectXWidget(control);
}

// The widget's initializer reads control, which works because control is declared before widget in
// the struct; members are initialized in declaration order.
InnerPart::InnerPart(std::int32_t type, ParentControl* parent)
    : control(new SkinnedControl(type, "", parent, true)), widget(createDirectXWidget(control)) {
    // With no widget to delete the control, kept takes it over. Otherwise kept stays empty, so
    // that the control never has two owners.
    if (!widget)
        kept.reset(control);
}

// Defined here rather than in the header because the unique_ptr to SkinnedControl needs the
// complete type to delete it, and widget.h only declares it.
InnerPart::~InnerPart() = default;

void InnerPart::Draw() {
    if (widget)
        widget->Draw();
}

// When the entry has no element of that name, the part keeps the look it had.
void InnerPart::SetSkin(SkinControl& entry, const char* elementName) {
    if (SkinElement* element = entry.GetElement(elementName))
        control->SetElementsSkin(element);
}

// ---- DirectXWidget --------------------------------------------------------------------------

bool DirectXWidget::drawable() const {
    // The tests run from left to right, so control is known to be non-null before it is used. The
    // renderer test lets Draw and DrawColored use renderer() without a check of their own.
    return control && control->IsDrawable() && control->GetCurrentState() && renderer();
}

void DirectXWidget::Draw() {
    if (!drawable())
        return;
    Geometry* chunk = renderer()->allocChunk();
    chunk->setIndexData(kWidgetIndices, false, 54, false);
    BuildGeometry(chunk);
    const SkinState* state = control->GetCurrentState();
    ScreenMaterial material;
    // Opacity becomes the alpha byte over white and is cut, not rounded: 0.5 gives 127.5, stored
    // as 127, so the colour is 0x7FFFFFFF. The value is expected to lie between 0 and 1, since a
    // larger one would not fit the byte.
    material.colour =
        (static_cast<std::uint32_t>(control->GetOpacity() * 255.0f) << 24) | 0xFFFFFFu;
    if (Texture* texture = state->texture) {
        // The address mode is stored in the texture, which belongs to the skin state and not to
        // this widget, so it is set again at each draw. Tiling needs Wrap because its coordinates
        // run past 1.
        texture->address = static_cast<std::int32_t>(mode == WIDGET_TILE ? TextureAddress::Wrap
                                                                         : TextureAddress::Clamp);
        material.texture = texture;
    }
    applyScreenMaterial(*chunk, material);
    chunk->draw(PRIMITIVE_TRIANGLE_LIST);
}

void DirectXWidget::DrawColored(std::uint32_t colour) {
    if (!drawable())
        return;
    Geometry* chunk = renderer()->allocChunk();
    BuildGeometry(chunk);
    chunk->setIndexData(kColoredTable.values, false, 54, false);
    ScreenMaterial material;
    // Alpha is forced to full, so 0x00123456 is drawn as 0xFF123456. With texturing and blending
    // off as well, the control's opacity and picture have no part in the result.
    material.colour = colour | 0xFF000000u;
    material.texturing = false;
    material.blend = false;
    applyScreenMaterial(*chunk, material);
    chunk->draw(PRIMITIVE_TRIANGLE_LIST);
}

// Fills the member vertices first and copies them into the chunk last; with a null chunk only the
// member array is updated. Without a control or a current state it returns early and the vertices
// keep their former values.
void DirectXWidget::BuildGeometry(Geometry* chunk) {
    const SkinState* s = control ? control->GetCurrentState() : nullptr;
    if (!s)
        return;
    SkinnedControl& c = *control;
    const std::int32_t P = c.GetPositioning();
    const std::int32_t* b = s->borders;
    const std::int32_t* n = insets;
    const std::int32_t orientation = c.GetOrientation();

    // 1. The rect.
    Rect R;
    // Position and size are fractions of the control's area. With an area from x = 100 to 900 and
    // no insets, x 0.25 and width 0.5 give left 300 and right 700. Right and bottom are measured
    // from the left and top just computed, insets included.
    if (P == POSITIONING_PERCENTS || P == POSITIONING_ORIENTED_PERCENTS) {
        const Rect A = c.GetControlAbsoluteRect();
        const float W = A.right - A.left;
        const float H = A.bottom - A.top;
        R.left = c.GetX() * W + A.left + n[0];
        R.top = c.GetY() * H + A.top + n[1];
        R.right = c.GetWidth() * W + R.left - n[2];
        R.bottom = c.GetHeight() * H + R.top - n[3];
    } else if (P == POSITIONING_PROJECTED) {
        // The insets are not applied to a projected rect.
        const Rect projected = c.GetAbsoluteRect(); // projects and keeps the point
        R = projected;
    } else {
        R.left = c.GetX() + n[0];
        R.top = c.GetY() + n[1];
        R.right = c.GetWidth() + R.left - n[2];
        R.bottom = c.GetHeight() + R.top - n[3];
    }

    ParentControl* parent = c.GetParent();
    // A control with flat positioning still becomes a 3-D quad when its parent is a container with
    // oriented positioning. This test also guarantees a non-null parent for the second quad branch
    // below.
    const bool inOrientedWindow =
        parent && parent->IsContainer() && parent->GetPositioning() == POSITIONING_ORIENTED;
    const bool oriented =
        P == POSITIONING_ORIENTED || P == POSITIONING_ORIENTED_PERCENTS ||
        ((P == POSITIONING_PERCENTS || P == POSITIONING_ABSOLUTE || P == POSITIONING_PROJECTED) &&
         inOrientedWindow);
    // Declared outside the layout branches because the vertical fill in step 4 reads the height of
    // the top row. Where no grid is laid out, that height stays 0.
    float Y[4] = {R.top, R.top, R.bottom, R.bottom};

    if (!oriented &&
        (P == POSITIONING_PERCENTS || P == POSITIONING_ABSOLUTE || P == POSITIONING_PROJECTED)) {
        // 2. Grid lines.
        float X[4];
        bool placed = true;
        if (orientation == 0) {
            // Borders keep their pixel size and the middle takes the rest: a rect from 0 to 200
            // with borders 10 and 20 has its lines at 0, 10, 180 and 200.
            const float x[4] = {R.left, R.left + b[0], R.right - b[2], R.right};
            const float y[4] = {R.top, R.top + b[1], R.bottom - b[3], R.bottom};
            std::copy(x, x + 4, X);
            std::copy(y, y + 4, Y);
        } else if (orientation == 1) {
            // The borders turn by a quarter.
            const float x[4] = {R.left, R.left + b[1], R.right - b[3], R.right};
            float y[4] = {R.top, R.top + b[0], R.bottom - b[2], R.bottom};
            // Keeps the lines in order when the control is shorter than its two borders. With a
            // height of 30 and borders of 20 each, 0, 20, 10, 30 becomes 0, 10, 10, 30; with a
            // height of 15, 0, 20, -5, 15 ends as 0, 0, 0, 15.
            if (y[1] > y[2])
                y[1] = y[2];
            if (y[1] > y[3])
                y[1] = y[2] = y[3];
            if (y[0] > y[2])
                y[1] = y[2] = y[0];
            std::copy(x, x + 4, X);
            std::copy(y, y + 4, Y);
        } else {
            // For any other orientation the vertices keep the positions they already had.
            placed = false;
        }
        if (placed) {
            const float z = P == POSITIONING_PROJECTED ? 0.0f : c.GetZ();
            for (int row = 0; row < 4; ++row)
                for (int column = 0; column < 4; ++column) {
                    ScreenVertex& v = vertices[4 * row + column];
                    v.x = X[column];
                    v.y = Y[row];
                    v.z = z;
                }
        }
    } else if (oriented) {
        // 3. A quad in 3-D.
        const float hw = (R.right - R.left) / 2.0f;
        const float hh = (R.bottom - R.top) / 2.0f;
        Vector3f points[16];
        if (P == POSITIONING_ORIENTED || P == POSITIONING_ORIENTED_PERCENTS) {
            const Matrix4f* view = c.GetViewMatrix();
            const Vector3f a = axis(view, 0).normalized();
            const Vector3f d = axis(view, 1).normalized();
            Vector3f origin(R.left, R.top, c.GetZ());
            if (parent) {
                // With a parent, R.left and R.top are not used: the quad starts from the parent's
                // origin, and x and y count in halves of the area. With an area 400 wide, x 0.5
                // and a left border of 10, origin.x drops by 100 - 5 = 95. The y value moves
                // origin.z, not origin.y.
                origin = parent->getOrigin();
                const Rect A = c.GetControlAbsoluteRect();
                origin.x -= ((A.right - A.left) / 2.0f) * c.GetX() - static_cast<float>(b[0] / 2);
                origin.z -= ((A.bottom - A.top) / 2.0f) * c.GetY();
            }
            // For width 200 and borders 10 and 20, hw is 100 and w is 85, so k is 105, 85, -85,
            // -95, which still spans 200. Column 0 lies at the positive end of the axis. The row
            // offsets coincide in pairs, so the top and bottom rows of cells have no height.
            const float w = hw - static_cast<float>((b[0] + b[2]) / 2);
            const float k[4] = {w + b[2], w, -w, -(w + b[0])};
            const float h[4] = {hh, hh, -hh, -hh};
            for (int row = 0; row < 4; ++row)
                for (int column = 0; column < 4; ++column)
                    points[4 * row + column] = origin + a * k[column] + d * h[row];
        } else {
            // The axes are the first two rows of the parent's rotation, used without normalizing.
            // The quad is centred on the parent's origin, and since the offsets coincide in pairs
            // only the centre cell has any area.
            const Matrix3f rotation = parent->GetRotation();
            const Vector3f a(rotation.m[0], rotation.m[1], rotation.m[2]);
            const Vector3f d(rotation.m[3], rotation.m[4], rotation.m[5]);
            const Vector3f origin = parent->getOrigin();
            const float k[4] = {hw, hw, -hw, -hw};
            const float h[4] = {hh, hh, -hh, -hh};
            for (int row = 0; row < 4; ++row)
                for (int column = 0; column < 4; ++column)
                    points[4 * row + column] = origin + a * k[column] + d * h[row];
        }
        for (int i = 0; i < 16; ++i) {
            vertices[i].x = points[i].x;
            vertices[i].y = points[i].y;
            vertices[i].z = points[i].z;
        }
    }

    // 4. Texture coordinates.
    const Vector2f* uv = s->uv;
    if (mode == WIDGET_STRETCH) {
        if (orientation == 0) {
            for (int i = 0; i < 16; ++i) {
                vertices[i].u = uv[i].x;
                vertices[i].v = uv[i].y;
            }
        } else if (orientation == 1) {
            turnCoordinates(uv, vertices);
        }
    } else if (mode == WIDGET_TILE) {
        const Texture* texture = s->texture;
        // A rect 300 wide over a texture 100 wide gives su = 3, so coordinates from 0 to 1 become
        // 0 to 3 and the texture repeats three times. A missing texture or a zero size leaves the
        // scale at 1, which also avoids a division by zero.
        const float su = texture && texture->width ? (R.right - R.left) / texture->width : 1.0f;
        const float sv = texture && texture->height ? (R.bottom - R.top) / texture->height : 1.0f;
        for (int i = 0; i < 16; ++i) {
            vertices[i].u = uv[i].x * su;
            vertices[i].v = uv[i].y * sv;
        }
    } else if (mode == WIDGET_FILL) {
        // The fill works in the picture's own coordinates (0 at U0, 1 at U3), so a picture
        // in the middle of an atlas fills as one at its left edge does.
        const float U0 = uv[0].x, U1 = uv[1].x, U2 = uv[2].x, U3 = uv[3].x;
        const float span = U3 - U0;
        const std::int32_t limit = orientation == 1 ? c.get_maxHeight() : c.get_maxWidth();
        // An empty span or a zero limit has no fill to show: the picture stays as stretched.
        const bool usable = span != 0.0f && limit != 0;
        const float u1 = usable ? (U1 - U0) / span : 0.0f;
        const float u2 = usable ? (U2 - U0) / span : 0.0f;
        float l = std::fabs(u1); // the left border's share of the picture
        float r = std::fabs(1.0f - u2);
        // A picture without a right border has r = 0, which would pin the third column to U0 in
        // the horizontal fill; 1 lets that column follow the fill instead.
        if (r == 0.0f)
            r = 1.0f;
        auto atlas = [&](float share) { return U0 + share * span; };
        if (orientation == 0) {
            const float t = usable ? c.GetWidth() / static_cast<float>(limit) : 1.0f;
            // For a picture without borders, U1 equals U0 and U2 equals U3, so l is 0, r is 1 and
            // the columns are U0, U0, atlas(t), U3. At half width the middle cells thus show the
            // left half of the picture.
            float columns[4] = {U0, usable ? atlas(l * t * u1) : U1,
                                usable ? atlas(r * t * u2) : U2, U3};
            // In these modes column 0 lies at the positive end of the quad's axis, so the
            // coordinates are laid in the opposite order.
            if (P == POSITIONING_ORIENTED || P == POSITIONING_ORIENTED_PERCENTS)
                std::reverse(columns, columns + 4);
            for (int i = 0; i < 16; ++i) {
                vertices[i].u = columns[i % 4];
                vertices[i].v = uv[i].y;
            }
        } else if (orientation == 1) {
            // This sets v for good and u provisionally. A usable fill then replaces u row by row;
            // otherwise the turned picture stays whole.
            turnCoordinates(uv, vertices);
            if (usable) {
                const float t = c.GetHeight() / static_cast<float>(limit);
                const float e = l;
                float rows[4]; // by row, 0 at the top
                // The fill is still inside the first border, so all rows above the bottom one
                // share a single cut. With e = 0.2 and t = 0.1 the cut is halfway from U0 to U1.
                // The test on e avoids dividing by zero.
                if (t <= e) {
                    rows[3] = U0;
                    rows[0] = rows[1] = rows[2] = lerpClamped(e != 0.0f ? t / e : 1.0f, U0, U1);
                } else if (t >= 1.0f - r) {
                    rows[3] = U0;
                    rows[2] = U1;
                    rows[1] = U2;
                    rows[0] = U3;
                } else {
                    rows[3] = U0;
                    rows[2] = U1;
                    rows[1] = U2;
                    // Between the two borders, only the top edge is adjusted, by the height of the
                    // top row relative to b[2]: a row 4 high with b[2] = 10 gives f = 0.4, so the
                    // picture ends 0.4 of the way from U2 to U3.
                    float f = b[2] != 0 ? (Y[1] - Y[0]) / static_cast<float>(b[2])
                                        : (Y[1] > Y[0] ? 1.0f : 0.0f);
                    f = std::clamp(f, 0.0f, 1.0f);
                    rows[0] = lerpClamped(f, U2, U3);
                }
                for (int i = 0; i < 16; ++i)
                    vertices[i].u = rows[i / 4];
            }
        }
    }

    // 5. Into the chunk, copied.
    if (chunk)
        chunk->setVertexData(vertices, kScreenVertexFvf, sizeof(ScreenVertex), 16, true);
}

} // namespace ruvo::GUI
