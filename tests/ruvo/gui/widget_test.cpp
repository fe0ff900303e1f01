// Widgets on the recording renderer: the nine-slice grid by positioning mode, orientation and
// insets, texture coordinates in stretch, tile and fill modes, the chunk's material and
// indices, and when nothing is drawn.
#include "gui/skin.h"
#include "gui/widget.h"
#include "gui/window.h"

#include "graphics/texture.h"
#include "graphics/win32/directx9/directx9_geometry_chunk.h"
#include "gui_fixture.h"
#include "ruvo/graphics/renderer_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace ruvo::GUI;

// A skinned control with one described state whose borders and grid coordinates the test sets.
class Part : public SkinnedControl {
public:
    // The state must be marked as described and the element attached before a widget has anything
    // to draw. The grid holds u 0 to 0.75 by column and v 0 to 0.375 by row; the different steps
    // make swapped axes or a turned grid visible.
    explicit Part(ParentControl* parent = nullptr)
        : SkinnedControl(CONTROL_PANEL, "part", parent, false) {
        element.states[0].described = true;
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                element.states[0].uv[4 * row + column] = {column / 4.0f, row / 8.0f};
        SetElementsSkin(&element);
        set_positioning(POSITIONING_ABSOLUTE);
    }
    // Every row's texture coordinates: u by column as given, v 0.5.
    void columns(const std::vector<float>& u) {
        // The remainder picks the column, so the four rows are alike. A constant v leaves u as the
        // one coordinate under test.
        for (int i = 0; i < 16; ++i)
            element.states[0].uv[i] = {u[std::size_t(i % 4)], 0.5f};
    }
    // The order is left, top, right, bottom, in pixels of the drawn rect.
    void borders(int l, int t, int r, int b) {
        std::int32_t* d = element.states[0].borders;
        d[0] = l;
        d[1] = t;
        d[2] = r;
        d[3] = b;
    }
    // The control reads this very element, so a change to its borders, coordinates or texture
    // takes effect at the next BuildGeometry.
    SkinElement element;
};

// Gives the four values along one row, left to right. The 16 vertices are stored row by row, so
// (row, c) is at 4 * row + c.
std::vector<float> column(const DirectXWidget& w, int row, float ScreenVertex::*field) {
    std::vector<float> out;
    for (int c = 0; c < 4; ++c)
        out.push_back(w.GetVertices()[4 * row + c].*field);
    return out;
}

// The counterpart of column: one column's four values from the top row to the bottom row.
std::vector<float> rowsOf(const DirectXWidget& w, int col, float ScreenVertex::*field) {
    std::vector<float> out;
    for (int r = 0; r < 4; ++r)
        out.push_back(w.GetVertices()[4 * r + col].*field);
    return out;
}

class WidgetTest : public renderertest::RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        startOrFail();
    }
    // Needs at least one chunk in the renderer; with none the index would be -1.
    ruvo::DirectXGeometryChunk* lastChunk() {
        return renderer->getChunk(renderer->getChunkCount() - 1);
    }
    // The cast relies on the factory making a DirectXWidget. The caller owns the widget, which
    // refers to the part, so the part is declared first in each test and outlives it.
    std::unique_ptr<DirectXWidget> widgetFor(Part& part) {
        Widget* made = createDirectXWidget(&part);
        EXPECT_NE(made, nullptr);
        return std::unique_ptr<DirectXWidget>(static_cast<DirectXWidget*>(made));
    }

    guitest::ScreenSize screen;
};

// The grid lines along an axis are the near edge, near edge plus border, far edge minus border,
// far edge: 100, 110, 290, 300 for a border of 10.
TEST_F(WidgetTest, NineSliceLinesFollowTheBorders) {
    Part part;
    part.SetRect(100, 50, 300, 90);
    part.borders(10, 10, 10, 10);
    auto widget = widgetFor(part);
    widget->BuildGeometry(nullptr);
    EXPECT_EQ(column(*widget, 0, &ScreenVertex::x), (std::vector<float>{100, 110, 290, 300}));
    EXPECT_EQ(rowsOf(*widget, 0, &ScreenVertex::y), (std::vector<float>{50, 60, 80, 90}));

    // Borders wider than the rect are not clamped across; insets move the rect.
    part.borders(150, 4, 100, 6);
    // The first inset shifts both sides, the third pulls in the right one: left 100 + 5 = 105,
    // right 300 + 5 - 20 = 285. The inner lines, 105 + 150 = 255 and 285 - 100 = 185, then cross
    // and are left so.
    widget->insets[0] = 5;
    widget->insets[2] = 20;
    part.SetZ(0.25f);
    widget->BuildGeometry(nullptr);
    EXPECT_EQ(column(*widget, 3, &ScreenVertex::x), (std::vector<float>{105, 255, 185, 285}));
    EXPECT_EQ(widget->GetVertices()[15].z, 0.25f);
}

TEST_F(WidgetTest, PercentRectsAndTheVerticalTurn) {
    guitest::AreaParent area({0, 0, 800, 600});
    Part part(&area);
    part.set_positioning(POSITIONING_PERCENTS);
    part.SetRect(0.25f, 0.5f, 0.5f, 0.625f); // (200, 300) to (400, 375)
    part.borders(4, 8, 12, 16);
    part.set_orientation(1);
    auto widget = widgetFor(part);
    widget->BuildGeometry(nullptr);
    // The borders turn: left and right columns take top and bottom borders.
    EXPECT_EQ(column(*widget, 0, &ScreenVertex::x), (std::vector<float>{200, 208, 384, 400}));
    // The rows take the left and right borders: 300 + 4 and 375 - 12.
    EXPECT_EQ(rowsOf(*widget, 0, &ScreenVertex::y), (std::vector<float>{300, 304, 363, 375}));
    // Turned texture coordinates: vertex (row, column) takes uv[4 (3 - column) + (3 - row)].
    EXPECT_FLOAT_EQ(widget->GetVertices()[0].u, 0.75f);
    // Vertex 0 takes uv[15], which is (0.75, 3/8), and vertex 1 takes uv[11], so a step across the
    // screen is a step between rows of the picture.
    EXPECT_FLOAT_EQ(widget->GetVertices()[0].v, 3 / 8.0f);
    EXPECT_FLOAT_EQ(widget->GetVertices()[1].v, 2 / 8.0f);

    // A rect too short for its turned borders collapses its middle row to its top.
    part.set_positioning(POSITIONING_ABSOLUTE);
    // The turned borders need 4 + 12 pixels of a height of 6. Both inner lines go to the top, 300,
    // unlike the lines across, which may cross.
    part.SetRect(200, 300, 400, 306);
    widget->BuildGeometry(nullptr);
    EXPECT_EQ(rowsOf(*widget, 0, &ScreenVertex::y), (std::vector<float>{300, 300, 300, 306}));
}

TEST_F(WidgetTest, AProjectedRectMovesByItsScreenOffset) {
    Part part;
    part.set_positioning(POSITIONING_PROJECTED);
    // Left and top give the point to project; width and height give the size of the rect centred
    // on its projection.
    part.SetRect(10.0f, -20.0f, 50.0f, 0.0f); // a 40 x 20 rect about the point (10, -20, 0)
    part.borders(0, 0, 0, 0);
    EXPECT_EQ(part.GetScreenOffset().x, 0.0f);
    EXPECT_EQ(part.GetScreenOffset().y, 0.0f);
    auto widget = widgetFor(part);
    widget->BuildGeometry(nullptr);
    const ruvo::Rect on = part.GetAbsoluteRect();
    const ruvo::Vector2f point = part.GetProjectedPoint();
    EXPECT_FLOAT_EQ((on.left + on.right) / 2.0f, point.x);
    EXPECT_FLOAT_EQ((on.top + on.bottom) / 2.0f, point.y);
    // Copies, since the next BuildGeometry overwrites the widget's vertices.
    const std::vector<float> xs = column(*widget, 0, &ScreenVertex::x);
    const std::vector<float> ys = rowsOf(*widget, 0, &ScreenVertex::y);

    // Pixels on the projected point: the rect and the drawn quad move, the point does not.
    part.SetScreenOffset(-130.0f, 15.5f);
    widget->BuildGeometry(nullptr);
    const ruvo::Rect beside = part.GetAbsoluteRect();
    EXPECT_FLOAT_EQ(beside.left, on.left - 130.0f);
    EXPECT_FLOAT_EQ(beside.right, on.right - 130.0f);
    EXPECT_FLOAT_EQ(beside.top, on.top + 15.5f);
    EXPECT_FLOAT_EQ(beside.bottom, on.bottom + 15.5f);
    EXPECT_FLOAT_EQ(part.GetProjectedPoint().x, point.x);
    // The inner lines must move as well as the outer edges, or the offset would distort the
    // slices.
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(column(*widget, 0, &ScreenVertex::x)[std::size_t(i)],
                        xs[std::size_t(i)] - 130.0f);
        EXPECT_FLOAT_EQ(rowsOf(*widget, 0, &ScreenVertex::y)[std::size_t(i)],
                        ys[std::size_t(i)] + 15.5f);
    }
    // Other positionings do not read it.
    part.set_positioning(POSITIONING_ABSOLUTE);
    // The offset is still (-130, 15.5) here, yet the rect comes back exactly as it was set.
    const ruvo::Rect plain = part.GetAbsoluteRect();
    EXPECT_FLOAT_EQ(plain.left, 10.0f);
    EXPECT_FLOAT_EQ(plain.top, -20.0f);
}

// A new widget stretches: it copies the element's coordinates whatever the rect's size. Tiling
// scales them by rect size over texture size, here 128 / 64 = 2 across and 32 / 64 = 0.5 down.
TEST_F(WidgetTest, StretchAndTileCoordinates) {
    Part part;
    part.SetRect(0, 0, 128, 32);
    auto widget = widgetFor(part);
    widget->BuildGeometry(nullptr);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(widget->GetVertices()[i].u, part.element.states[0].uv[i].x);
        EXPECT_EQ(widget->GetVertices()[i].v, part.element.states[0].uv[i].y);
    }

    // Tiling needs the texture's size, so the state gets a 64 x 64 one before the mode changes.
    std::unique_ptr<ruvo::Texture> atlas(renderer->createTexture());
    atlas->width = atlas->height = 64;
    part.element.states[0].texture = atlas.get();
    widget->mode = WIDGET_TILE;
    widget->BuildGeometry(nullptr);
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(widget->GetVertices()[i].u, part.element.states[0].uv[i].x * 2.0f);
        EXPECT_FLOAT_EQ(widget->GetVertices()[i].v, part.element.states[0].uv[i].y * 0.5f);
    }
    // Draw sets the addressing on the texture itself. Tiled u reaches 0.75 * 2 = 1.5, which
    // repeats the picture only with Wrap; stretching sets Clamp again, so widgets sharing a
    // texture each have to set it when they draw.
    widget->Draw();
    EXPECT_EQ(atlas->address, static_cast<std::int32_t>(ruvo::TextureAddress::Wrap));
    widget->mode = WIDGET_STRETCH;
    widget->Draw();
    EXPECT_EQ(atlas->address, static_cast<std::int32_t>(ruvo::TextureAddress::Clamp));
    EXPECT_EQ(lastChunk()->getMaterial().getTexture("diffuse"), atlas.get());
    // The texture is destroyed before the part, being declared later, so the element must not keep
    // its pointer.
    part.element.states[0].texture = nullptr;
}

TEST_F(WidgetTest, FillModeFollowsTheShareOfTheLimit) {
    // The same picture at the atlas's left edge and moved to u 0.5 to 0.75 of it: the fill
    // maps the same shares onto the picture's own coordinates.
    struct Case {
        std::vector<float> picture; // u of the grid's columns
        std::vector<float> filled;  // at half the limit
    } cases[] = {
        {{0.0f, 0.25f, 0.75f, 1.0f}, {0.0f, 0.03125f, 0.09375f, 1.0f}},
        {{0.5f, 0.5625f, 0.6875f, 0.75f}, {0.5f, 0.5078125f, 0.5234375f, 0.75f}},
    };
    // The inner columns land at shares 0.03125 and 0.09375 of the picture. For the one from 0.5 to
    // 0.75, 0.25 wide, that is 0.5 + 0.25 * 0.03125 = 0.5078125 and 0.5 + 0.25 * 0.09375 =
    // 0.5234375. The outer columns keep the picture's own edges.
    for (const Case& c : cases) {
        Part part;
        part.columns(c.picture);
        // The share is width over maximum width, 0.5 / 1.0.
        part.SetRect(0, 0, 0.5f, 1.0f);
        part.set_maxWidth(1.0f);
        auto widget = widgetFor(part);
        widget->mode = WIDGET_FILL;
        widget->BuildGeometry(nullptr);
        EXPECT_EQ(column(*widget, 2, &ScreenVertex::u), c.filled);
        EXPECT_EQ(widget->GetVertices()[9].v, 0.5f);
        // Oriented quads run from the right side to the left, so the same coordinates appear in
        // reverse order.
        part.set_positioning(POSITIONING_ORIENTED);
        widget->BuildGeometry(nullptr);
        EXPECT_EQ(column(*widget, 0, &ScreenVertex::u),
                  std::vector<float>(c.filled.rbegin(), c.filled.rend()));
    }
}

TEST_F(WidgetTest, UprightFillStaysInsideAPictureInTheMiddleOfAnAtlas) {
    // By rows from the bottom; a picture without a left border has no share to grow through
    // before its body.
    Part part;
    // The vertical turn makes u change down the rows: the top row takes the grid's last column and
    // the bottom row its first, so the fill grows upwards.
    part.set_orientation(1);
    part.SetRect(0, 0, 1.0f, 0.5f);
    part.set_maxHeight(1.0f);
    auto widget = widgetFor(part);
    widget->mode = WIDGET_FILL;
    struct Case {
        std::vector<float> picture;
        float height;
        std::vector<float> rows; // top to bottom
    };
    // At 0.125 the fill is still within the first border's share of 0.25: the upper three rows
    // stop at 0.5 + 0.25 * 0.125 = 0.53125. At 0.875 it is past the third column's share of 0.75
    // and the whole picture shows. Without a left border, half the limit reaches to the end of the
    // body, 0.6875.
    const Case cases[] = {
        {{0.5f, 0.5625f, 0.6875f, 0.75f}, 0.125f, {0.53125f, 0.53125f, 0.53125f, 0.5f}},
        {{0.5f, 0.5625f, 0.6875f, 0.75f}, 0.875f, {0.75f, 0.6875f, 0.5625f, 0.5f}},
        {{0.5f, 0.5f, 0.6875f, 0.75f}, 0.5f, {0.6875f, 0.6875f, 0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        part.columns(c.picture);
        // With a maximum of 1 the height is itself the share. The widget is reused, so each build
        // must replace the coordinates of the one before.
        part.SetHeight(c.height);
        widget->BuildGeometry(nullptr);
        EXPECT_EQ(rowsOf(*widget, 1, &ScreenVertex::u), c.rows) << c.height;
    }
}

TEST_F(WidgetTest, DrawnChunkCarriesTheOpacityAndTheScreenMaterial) {
    Part part;
    part.SetRect(0, 0, 64, 64);
    part.SetOpacity(0.5f);
    auto widget = widgetFor(part);
    // Counts are compared with this start value, so chunks already in the renderer do not matter.
    const std::int32_t before = renderer->getChunkCount();
    widget->Draw();
    ASSERT_EQ(renderer->getChunkCount(), before + 1);
    ruvo::DirectXGeometryChunk* chunk = lastChunk();
    const ruvo::MOMaterial& m = chunk->getMaterial();
    // Opacity goes into the alpha byte and is cut, not rounded: 0.5 * 255 = 127.5 gives 0x7F over
    // white.
    EXPECT_EQ(m.colour, 0x7FFFFFFFu);
    EXPECT_EQ(m.blend, 1);
    EXPECT_EQ(m.depthTest, 0);
    EXPECT_EQ(m.depthWrite, 0);
    EXPECT_EQ(m.texturing, 1);
    EXPECT_EQ(m.lighting, 0);
    // A 4 x 4 grid has 9 cells of two triangles, so 9 * 6 = 54 indices. The stride of 20 bytes is
    // five floats: x, y, z, u and v.
    EXPECT_EQ(chunk->getVertexCount(), 16);
    EXPECT_EQ(chunk->getIndexCount(), 54);
    EXPECT_EQ(chunk->getStride(), 20);
    EXPECT_EQ(chunk->getPrimitiveType(), ruvo::PRIMITIVE_TRIANGLE_LIST);
    // Six indices per cell: entry 6 opens the second cell at vertex 1, and the last entry belongs
    // to the cell of vertices 10, 11, 14 and 15.
    EXPECT_EQ(kWidgetIndices[6], 1);
    EXPECT_EQ(kWidgetIndices[53], 11);

    // The colour's own alpha of 0 is replaced by 0xFF and the part's opacity of 0.5 is not used:
    // the quad is opaque, without texture or blending.
    widget->DrawColored(0x00336699);
    const ruvo::MOMaterial& colored = lastChunk()->getMaterial();
    EXPECT_EQ(colored.colour, 0xFF336699u);
    EXPECT_EQ(colored.texturing, 0);
    EXPECT_EQ(colored.blend, 0);
    EXPECT_EQ(renderer->getChunkCount(), before + 2);
}

TEST_F(WidgetTest, NothingIsDrawnWithoutAStateOrWhenNotDrawable) {
    Part part;
    auto widget = widgetFor(part);
    const std::int32_t before = renderer->getChunkCount();
    // Hidden and empty at once; neither draw call may add a chunk.
    part.SetVisible(false);
    part.SetRect(0, 0, 0, 0);
    widget->Draw();
    widget->DrawColored(0);
    EXPECT_EQ(renderer->getChunkCount(), before);

    // No element is attached to this control, so it has no state to draw. The factory still makes
    // a widget for it, and Draw leaves quietly.
    SkinnedControl bare(CONTROL_PANEL, "bare", nullptr, false);
    std::unique_ptr<Widget> plain(createDirectXWidget(&bare));
    plain->Draw();
    EXPECT_EQ(renderer->getChunkCount(), before);
}

// The rect's left and top give the quad's centre, not its corner, and its size of 100 x 40 spreads
// by half to each side. The first vertex is at the right and up, the last at 10 - 50 = -40 and 20
// - 20 = 0.
TEST_F(WidgetTest, OrientedQuadsLieInTheViewPlane) {
    Part part;
    part.SetRect(10, 20, 110, 60);
    part.set_positioning(POSITIONING_ORIENTED);
    auto widget = widgetFor(part);
    widget->BuildGeometry(nullptr);
    const ScreenVertex* v = widget->GetVertices();
    EXPECT_EQ(v[0].x, 60.0f); // origin (10, 20) + 50 along the right axis, + 20 up
    EXPECT_EQ(v[0].y, 40.0f);
    EXPECT_EQ(v[15].x, -40.0f);
    EXPECT_EQ(v[15].y, 0.0f);

    // A plain child of a window in mode 2 is a quad around the window's origin.
    guitest::AreaParent area;
    Window window("plane", &area);
    window.set_positioning(POSITIONING_ORIENTED);
    window.SetRect(300, 200, 400, 300);
    // The child is itself positioned absolutely; the window's mode is what turns it into a quad.
    // Its 40 x 20 spread around (300, 200) gives 300 ± 20 and 200 ± 10.
    Part child(window.GetContainer());
    child.SetRect(0, 0, 40, 20);
    auto childWidget = widgetFor(child);
    childWidget->BuildGeometry(nullptr);
    const ScreenVertex* c = childWidget->GetVertices();
    EXPECT_EQ(c[0].x, 320.0f);
    EXPECT_EQ(c[0].y, 210.0f);
    EXPECT_EQ(c[15].x, 280.0f);
    EXPECT_EQ(c[15].y, 190.0f);
}

// Runs without the fixture, so no renderer is started for it, and the factory returns null instead
// of a widget that could not draw.
TEST(WidgetFactory, NoRendererNoWidget) {
    SkinnedControl control(CONTROL_PANEL, "p", nullptr, false);
    EXPECT_EQ(createDirectXWidget(&control), nullptr);
    // An inner part goes with its widget.
    ruvo::DeviceManager::getInstance().setRenderer(nullptr);
    // The last argument marks the part as inner, which hands it to the widget: deleting the widget
    // deletes the part too, and a second delete here would free it twice. The parts on the stack
    // in the other tests pass false for that reason.
    auto* part = new SkinnedControl(CONTROL_PANEL, "", nullptr, true);
    delete new DirectXWidget(part);
}

} // namespace
