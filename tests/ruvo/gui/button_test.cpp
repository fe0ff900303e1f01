// Buttons, check buttons and check boxes on the recording renderer with the default skin: the
// glyph's square and coordinates, padded textures and regions, the caption's alpha, the glyph
// scale's spellings, disabled glyphs, the check box's click rule and the check button's key.
#include "gui/button.h"
#include "gui/container.h"
#include "gui/window.h"

#include "controls_fixture.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace ruvo::GUI;
using guitest::rectIs;

class ButtonTest : public guitest::ControlsTest {
protected:
    // A skinned button of 200 x 50 at (0, 0).
    template <class T> std::unique_ptr<T> make(const char* name = "b") {
        // A new control is placed in percents, so the switch to absolute makes the numbers given
        // to SetRect pixels. Left in percents, 200 x 50 would be taken as multiples of the
        // parent's size.
        auto c = std::make_unique<T>(name, &area);
        c->set_positioning(POSITIONING_ABSOLUTE);
        c->SetRect(0, 0, 200, 50);
        c->SetSkin(skin, "default");
        return c;
    }
    // The four corners and coordinates of the glyph quad drawn with texture.
    std::vector<float> quad(const ruvo::Texture* t, std::int32_t from) {
        // ASSERT macros need a function that returns void, so a glyph that was not drawn is
        // reported with EXPECT_GE and answered with an empty vector instead of indexing the chunks
        // with a negative number. Callers that read single elements must check the size first.
        const std::int32_t i = chunkWith(t, from);
        EXPECT_GE(i, 0);
        std::vector<float> out;
        if (i < 0)
            return out;
        EXPECT_EQ(chunk(i)->getVertexCount(), 4);
        // The result is flat, four floats a vertex in the order x, y, u, v. Vertex k starts at
        // index 4k, so its u is at 4k + 2 and its v at 4k + 3.
        for (int k = 0; k < 4; ++k)
            for (float f : {vertices(i)[k].x, vertices(i)[k].y, vertices(i)[k].u, vertices(i)[k].v})
                out.push_back(f);
        return out;
    }
};

TEST_F(ButtonTest, GlyphIsACentredSquareOfTheShorterSide) {
    auto button = make<Button>();
    ASSERT_NE(button->GetCurrentState(), nullptr);
    ruvo::Texture* glyph = texture(64, 64);
    button->SetGlyphTexture(glyph);
    // The chunk count is taken just before each Draw, so that quad() looks for the glyph among the
    // chunks of this Draw and not of an earlier one.
    std::int32_t before = chunks();
    // The button is 200 wide and 50 high, so the glyph's side is 50 and its left edge (200 - 50) /
    // 2 = 75. It runs from 75 to 125 across and fills the height from 0 to 50.
    button->Draw();
    // Bottom-left, top-left, top-right, bottom-right: position and coordinates.
    EXPECT_EQ(quad(glyph, before),
              (std::vector<float>{75, 50, 0, 1, 75, 0, 0, 0, 125, 0, 1, 0, 125, 50, 1, 1}));
    EXPECT_FALSE(glyph->mipmaps);
    // The scale shrinks the square about its centre (100, 25): the side becomes 25, which gives
    // 87.5 to 112.5 across and 12.5 to 37.5 down. The texture coordinates stay as they were.
    button->SetProperty("glyphScale", "0.5");
    before = chunks();
    button->Draw();
    EXPECT_EQ(quad(glyph, before), (std::vector<float>{87.5f, 37.5f, 0, 1, 87.5f, 12.5f, 0, 0,
                                                       112.5f, 12.5f, 1, 0, 112.5f, 37.5f, 1, 1}));
}

TEST_F(ButtonTest, InTheViewPlaneTheGlyphCoversTheWholeQuad) {
    auto button = make<Button>();
    ruvo::Texture* glyph = texture(64, 64);
    button->SetGlyphTexture(glyph);
    button->set_positioning(POSITIONING_ORIENTED);
    button->set_left(1.0f);
    button->set_top(2.0f);
    button->SetWidth(4.0f);
    button->SetHeight(2.0f);
    const ruvo::Matrix4f* view = button->GetViewMatrix();
    const ruvo::Matrix4f identity;
    // The expected corners are computed from the button's own position, depth and size, so the
    // test pins which corner each vertex takes and not the billboard arithmetic itself. The 4 x 2
    // quad is deliberately not square: a glyph squared as in pixel mode would miss these corners.
    // Without a view matrix the identity stands in.
    const ruvo::BillboardCorners q = ruvo::billboardCorners(
        ruvo::Vector3f(1.0f, 2.0f, button->GetZ()), (view ? *view : identity).m, 4.0f, 2.0f);
    const std::int32_t before = chunks();
    button->Draw();
    const std::int32_t i = chunkWith(glyph, before);
    ASSERT_GE(i, 0);
    ASSERT_EQ(chunk(i)->getVertexCount(), 4);
    // Bottom-left, top-left, top-right, bottom-right are corners 3, 1, 0 and 2, glyphScale unused.
    const int order[4] = {3, 1, 0, 2};
    const float uv[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    for (int k = 0; k < 4; ++k) {
        const ruvo::Vector3f& c = q.corner[order[k]];
        EXPECT_FLOAT_EQ(vertices(i)[k].x, c.x) << k;
        EXPECT_FLOAT_EQ(vertices(i)[k].y, c.y) << k;
        EXPECT_FLOAT_EQ(vertices(i)[k].z, c.z) << k;
        EXPECT_EQ(vertices(i)[k].u, uv[k][0]) << k;
        EXPECT_EQ(vertices(i)[k].v, uv[k][1]) << k;
    }
}

TEST_F(ButtonTest, PaddedTexturesAndRegionsMapToThePicturesShare) {
    auto button = make<Button>();
    ruvo::Texture* padded = texture(64, 64, 64, 64); // a 64 x 64 picture in 128 x 128
    button->SetGlyphTexture(padded);
    std::int32_t before = chunks();
    button->Draw();
    std::vector<float> q = quad(padded, before);
    // quad() returns an empty vector when no chunk carries the glyph, so the size must hold before
    // single values are read.
    ASSERT_EQ(q.size(), 16u);
    EXPECT_EQ(q[3], 0.5f);  // bottom-left v
    EXPECT_EQ(q[10], 0.5f); // top-right u
    // The region is given in pixels of the picture, but its coordinates are shares of the whole
    // padded texture: 32 / 128 = 0.25, not 32 / 64 = 0.5. The position of the square does not
    // depend on the region.
    EXPECT_TRUE(button->SetGlyphRegion(padded, {0, 0, 32, 32}));
    before = chunks();
    button->Draw();
    q = quad(padded, before);
    EXPECT_EQ(q, (std::vector<float>{75, 50, 0, 0.25f, 75, 0, 0, 0, 125, 0, 0.25f, 0, 125, 50,
                                     0.25f, 0.25f}));
    // Without a texture there is no size to divide the region by, and the call answers false.
    EXPECT_FALSE(button->SetGlyphRegion(nullptr, {0, 0, 1, 1}));
}

TEST_F(ButtonTest, CaptionFadesWithTheButtonAndTheFontIsGivenBack) {
    auto button = make<Button>();
    button->SetProperty("caption", "OK");
    button->SetOpacity(0.5f);
    Font* font = button->GetCurrentState()->font;
    ASSERT_NE(font, nullptr);
    const std::uint32_t colour = font->colour;
    const std::int32_t before = chunks();
    // The caption's alpha follows the button's opacity: 0.5 * 255 = 127.5, cut to 127. The text is
    // looked up as the last chunk, so there must be at least two new chunks, or the check would
    // read the background.
    button->Draw();
    ASSERT_GT(chunks(), before + 1);
    EXPECT_EQ(chunk(chunks() - 1)->getMaterial().colour >> 24, 127u); // the text pass
    // The faded colour is put on the font only for the time of the draw. If it stayed, whatever is
    // written with this font next would come out faded as well.
    EXPECT_EQ(font->colour, colour);
    EXPECT_EQ(std::u16string(button->GetCaption()), u"OK");

    // The check button differs here: at the same opacity of 0.5 its caption is still drawn with
    // the full alpha of 255.
    auto check = make<CheckButton>("c");
    check->SetProperty("caption", "Music");
    check->SetOpacity(0.5f);
    const std::int32_t first = chunks();
    check->Draw();
    ASSERT_GT(chunks(), first + 1);
    EXPECT_EQ(chunk(chunks() - 1)->getMaterial().colour >> 24, 255u);
}

TEST_F(ButtonTest, GlyphScaleIsSpeltPerClass) {
    auto button = make<Button>();
    // Property names are compared with their case, and the two classes spell this one differently:
    // Button takes glyphScale, CheckButton takes glyphscale. The other spelling is passed over and
    // leaves the default of 1.0, so changing either one also changes which property data takes
    // effect.
    button->SetProperty("glyphscale", "0.5");
    EXPECT_EQ(button->GetGlyphScale(), 1.0f);
    button->SetProperty("glyphScale", "0.5");
    EXPECT_EQ(button->GetGlyphScale(), 0.5f);
    auto check = make<CheckButton>();
    check->SetProperty("glyphScale", "0.5");
    EXPECT_EQ(check->GetGlyphScale(), 1.0f);
    check->SetProperty("glyphscale", "0.5");
    EXPECT_EQ(check->GetGlyphScale(), 0.5f);
}

TEST_F(ButtonTest, DisabledGlyphs) {
    ruvo::Texture* glyph = texture(16, 16);
    auto button = make<Button>();
    button->SetGlyphTexture(glyph);
    button->SetEnabled(false);
    std::int32_t before = chunks();
    button->Draw();
    EXPECT_GE(chunkWith(glyph, before), 0); // no disabled glyph: the normal one

    auto check = make<CheckButton>();
    // Unlike the button above, a disabled check button without a disabled glyph does not fall back
    // to the normal one. It draws a quad of four vertices with texturing off in its place, which
    // the loop below looks for among the new chunks.
    check->SetGlyphTexture(glyph);
    check->SetEnabled(false);
    before = chunks();
    check->Draw();
    EXPECT_LT(chunkWith(glyph, before), 0);
    bool untexturedSquare = false;
    for (std::int32_t i = before; i < chunks(); ++i)
        untexturedSquare |=
            chunk(i)->getVertexCount() == 4 && chunk(i)->getMaterial().texturing == 0;
    EXPECT_TRUE(untexturedSquare);

    ruvo::Texture* off = texture(16, 16);
    check->SetDisabledGlyph(nullptr);
    EXPECT_TRUE(check->SetGlyphTexture(glyph));
    // The setters answer null differently: CheckButton::SetGlyphTexture refuses it with false,
    // while Button::SetGlyph accepts it with true and clears the glyph.
    EXPECT_FALSE(check->SetGlyphTexture(nullptr));
    EXPECT_TRUE(button->SetGlyph(nullptr));
    EXPECT_EQ(button->GetGlyph(), nullptr);
    (void)off;
}

TEST_F(ButtonTest, MissingSkinEntriesAreNamed) {
    testsupport::LogCapture log;
    // These controls are built by hand because make() would already give them a valid skin entry,
    // and the state record checked at the end would then not be null.
    Button button("b", &area);
    button.SetSkin(skin, "nowhere");
    CheckBox box("x", &area);
    box.SetSkin(skin, "nowhere");
    // A null skin takes the same way as an unknown entry: the container's name is logged, here
    // 'default', and the button is left without a state record.
    button.SetSkin(nullptr, "default"); // no skin loaded yet
    EXPECT_EQ(log.count("GUI::Button::SetSkin() Skin 'nowhere' not found in container\n"), 1);
    EXPECT_TRUE(log.contains("GUI::CheckBox::SetSkin() Skin 'nowhere' not found in container\n"));
    EXPECT_TRUE(log.contains("GUI::Button::SetSkin() Skin 'default' not found in container\n"));
    EXPECT_EQ(button.GetCurrentState(), nullptr);
}

// Records the check box's flag as the handler sees it with each click event.
class CheckReader : public guitest::RecordingHandler {
public:
    void onEvent(Control* sender, std::int32_t type, std::int32_t a, std::int32_t b,
                 std::int32_t c) override {
        // The flag is read inside the callback, so seen shows whether the box had already flipped
        // when the event was raised. The cast holds only for check boxes: a click event of another
        // kind of control must not reach this handler.
        if (type == GUI_EVENT_CLICK)
            seen.push_back(static_cast<CheckBox*>(sender)->checked);
        RecordingHandler::onEvent(sender, type, a, b, c);
    }
    std::vector<bool> seen;
};

TEST_F(ButtonTest, CheckBoxFlipsOnlyOnAClickOfItsOwn) {
    Container container(&area);
    CheckReader handler;
    container.SetHandler(&handler);
    auto* box = new CheckBox("box", &container);
    box->set_positioning(POSITIONING_ABSOLUTE);
    box->SetRect(0, 0, 40, 40);
    box->SetSkin(skin, "default");
    container.AddChild(box);
    auto* other = new Button("other", &container);
    other->set_positioning(POSITIONING_ABSOLUTE);
    other->SetRect(100, 0, 200, 40);
    other->SetSkin(skin, "default");
    container.AddChild(other);
    // A complete click at one point. The move carries button 0 and makes the child under the point
    // the hovered one before the press and release of button 1.
    auto click = [&](int x, int y) {
        container.OnPointer(POINTER_MOVE, x, y, 0);
        container.OnPointer(POINTER_DOWN, x, y, 1);
        container.OnPointer(POINTER_UP, x, y, 1);
    };

    click(10, 10);
    EXPECT_TRUE(box->checked);
    EXPECT_EQ(handler.seen, (std::vector<bool>{true})); // flipped before event 1
    click(10, 10);
    EXPECT_FALSE(box->checked);

    // A press elsewhere released on the box.
    container.OnPointer(POINTER_MOVE, 150, 10, 0);
    container.OnPointer(POINTER_DOWN, 150, 10, 1);
    // A release over a hovered child reaches that child even when the press began on another one,
    // so the box cannot flip on the release alone. It has to know that the press was its own.
    container.OnPointer(POINTER_MOVE, 10, 10, 0);
    container.OnPointer(POINTER_UP, 10, 10, 1);
    EXPECT_FALSE(box->checked);
    // After the release on the box the other button still counts as pressed, so one more release
    // over it is sent before the next case.
    container.OnPointer(POINTER_UP, 150, 10, 1);

    // A press on the box dragged out before the release.
    container.OnPointer(POINTER_MOVE, 10, 10, 0);
    container.OnPointer(POINTER_DOWN, 10, 10, 1);
    container.OnPointer(POINTER_MOVE, 300, 300, 0);
    container.OnPointer(POINTER_UP, 300, 300, 1);
    EXPECT_FALSE(box->checked);

    // Disabled.
    box->SetEnabled(false);
    click(10, 10);
    EXPECT_FALSE(box->checked);
    box->SetEnabled(true);
    click(10, 10);
    EXPECT_TRUE(box->checked);
    // Just three click events over the whole test: two from the first pair of clicks and one from
    // the last. Neither the dragged presses nor the click on the disabled box added one.
    EXPECT_EQ(handler.seen, (std::vector<bool>{true, false, true}));
}

TEST_F(ButtonTest, CheckBoxStaysVisibleAndDrawsItsMarkWhenChecked) {
    Window window("w", &area);
    window.SetVisible(true);
    auto* box = new CheckBox("box", window.GetContainer());
    box->SetRect(0.1f, 0.1f, 0.2f, 0.2f); // percents: (80, 60) to (160, 120)
    box->SetSkin(skin, "default");
    window.GetContainer()->AddChild(box);
    window.GetContainer()->Activate();
    window.GetContainer()->OnPointer(POINTER_MOVE, 100, 80, 0);
    // Resetting states and showing make a skinned control look for a state record and hide when it
    // has none. A check box keeps its look in its parts, so the lack of a record of its own must
    // not hide it.
    window.GetContainer()->ResetStates();
    EXPECT_TRUE(box->IsVisible());
    box->Show();
    EXPECT_TRUE(box->IsVisible());
    EXPECT_TRUE(rectIs(box->GetBodyPart()->GetAbsoluteRect(), 80, 60, 160, 120));

    std::int32_t before = chunks();
    box->Draw();
    // One chunk for the body while unchecked, and a second one for the mark once checked is set.
    // The field is read at draw time, so setting it directly is enough.
    EXPECT_EQ(chunks(), before + 1);
    box->checked = true;
    before = chunks();
    box->Draw();
    EXPECT_EQ(chunks(), before + 2);

    // In pixels the parts have no area.
    box->set_positioning(POSITIONING_ABSOLUTE);
    EXPECT_TRUE(rectIs(box->GetBodyPart()->GetAbsoluteRect(), 0, 0, 0, 0));
}

TEST_F(ButtonTest, KeyOnAFocusedCheckButtonChecksItAndShowsStateFive) {
    Container container(&area);
    auto* check = new CheckButton("music", &container);
    check->set_positioning(POSITIONING_ABSOLUTE);
    check->SetRect(0, 0, 100, 40);
    check->SetSkin(skin, "default");
    container.AddChild(check);
    container.SetFocus(check);
    // The first argument tells the direction: false is a press, true a release. The check button
    // changes on the release, so the press alone leaves it unchecked.
    container.OnKey(false, ruvo::KeyEvent{0, 32, 0, u' '});
    EXPECT_FALSE(check->checked);
    container.OnKey(true, ruvo::KeyEvent{1, 32, 0, u' '});
    EXPECT_TRUE(check->checked);
    EXPECT_EQ(check->GetState(), STATE_CHECKED);
    EXPECT_EQ(check->GetCurrentState(), &check->GetElement()->states[STATE_CHECKED]);
    // A click does not toggle it; the look follows the field every frame.
    container.OnPointer(POINTER_DOWN, 10, 10, 1);
    container.OnPointer(POINTER_UP, 10, 10, 1);
    EXPECT_TRUE(check->checked);
    check->checked = false;
    check->Draw();
    EXPECT_NE(check->GetState(), STATE_CHECKED);
    // Two releases bring the field from false to true and back to false, which shows that a key
    // toggles the button and does not merely check it.
    container.OnKey(true, ruvo::KeyEvent{1, 32, 0, u' '});
    container.OnKey(true, ruvo::KeyEvent{1, 32, 0, u' '});
    EXPECT_FALSE(check->checked);

    // Another listener takes the check button's key releases (and presses) in its place.
    struct Keys : ControlListener {
        void OnKeyUp(const ruvo::KeyEvent& k) override { ups.push_back(k.key); }
        void OnKeyDown(const ruvo::KeyEvent& k) override { downs.push_back(k.key); }
        std::vector<std::uint16_t> ups, downs;
    } keys;
    // The check button is its own listener and does its toggling in the key release it hears that
    // way. Another listener in its place therefore gets the keys and leaves checked as it was.
    check->SetListener(&keys);
    container.OnKey(false, ruvo::KeyEvent{0, 13, 0, u'\r'});
    container.OnKey(true, ruvo::KeyEvent{1, 13, 0, u'\r'});
    EXPECT_EQ(keys.ups, std::vector<std::uint16_t>{13});
    EXPECT_EQ(keys.downs, std::vector<std::uint16_t>{13});
    EXPECT_FALSE(check->checked);
    // keys is declared after the container and destroyed before it. Making the check button its
    // own listener again keeps it from holding a pointer to a dead object while the container is
    // torn down.
    check->SetListener(check);
}

} // namespace
