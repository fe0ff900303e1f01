// The hint bubble's sixteen layouts and the medal modes of layout 10.
//
// Two different "narrow" rules: the layout table's narrow screens are the window sizes
// 1280 x 1024 and 1024 x 768; the medal modes' narrow windows are those whose long side is less
// than 1.5 times the short one.
#include "ui/hint.h"

#include "core/device_manager.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/panel.h"

namespace grv {

using namespace ruvo::GUI;
using P = HintPart;

namespace {

// Matches exact window sizes, not a ratio: 1280 x 960 is not narrow here, though narrowWindow
// accepts it at about 1.33.
bool narrowScreen() {
    const ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    const std::int32_t w = device.getWidth();
    const std::int32_t h = device.getHeight();
    return (w == 1280 && h == 1024) || (w == 1024 && h == 768);
}

bool narrowWindow() {
    return ruvo::DeviceManager::getInstance().getAspectRatio() < 1.5f;
}

const char kPling[] = "store/textures/ui/hints/pling";

} // namespace

// Moves and sizes a part without changing its visibility. The part must already exist, as the
// pointer is used unchecked. A rectangle of 0, 0, 1, 1 fills the bubble. drawStorage also calls
// this during drawing to step its shared controls across the grid.
void Hint::place(HintPart which, float left, float top, float width, float height) {
    Control* p = part(which);
    p->set_left(left);
    p->set_top(top);
    p->SetWidth(width);
    p->SetHeight(height);
}

void Hint::show(HintPart which, bool value) {
    part(which)->SetVisible(value);
}

// Leaves the position alone; among the layouts, only production and upgrade also set left and top.
void Hint::sizeBubble(float width, float height) {
    SetWidth(width);
    SetHeight(height);
}

// The caption control is shared between layouts and keeps its last skin, so a layout that uses it
// must choose the skin again.
void Hint::skinCaption(const char* name) {
    caption->SetSkin(skin, name);
}

// The small wood follows the caption's text, grown by the margins (drawing updates it).
void Hint::frameCaption() {
    smallWood->SetVisible(true);
    // The target and margins are set before the attachment is switched on below. setMedalLayout
    // switches it off again for the modes where the wood fills the bubble.
    smallWood->SetAttachTarget(caption.get());
    smallWood->SetAttachMargins(margins.left, margins.top, margins.right, margins.bottom);
    smallWood->SetAttached(true);
}

// Arranges layouts 3 to 8 itself and hands the rest to relayout. Parts keep their state from one
// layout to the next, so a case has to show, hide or empty whatever an earlier layout could have
// left behind.
void Hint::setLayout(std::int32_t type) {
    // Must be stored before the switch, because relayout reads the member and takes no argument.
    layoutType = type;
    const bool narrow = narrowScreen();
    // The caption of layout 4, which layouts 5, 7 and 8 share.
    const auto textCaption = [this] {
        skinCaption("label-default");
        place(P::Caption, 0.03146f, 0.17482f, 0.93706f, 0.16783f);
    };
    switch (type) {
    // Two rows, each with text on the left and an icon on the right. Label2 shares the top and
    // height of Icon1, and Label3 those of Icon3, so the two must be moved together.
    case HINT_ANIMAL:
        sizeBubble(0.22343f, 0.44027f);
        skinCaption("label-default");
        place(P::Icon1, 0.50349f, 0.13564f, 0.44755f, 0.40378f);
        show(P::Icon1, true);
        place(P::Icon3, 0.50349f, 0.56151f, 0.44755f, 0.40378f);
        show(P::Icon3, true);
        place(P::Caption, 0.04895f, 0.05362f, 0.90209f, 0.0757f);
        place(P::Label2, 0.04895f, 0.13564f, 0.44755f, 0.40378f);
        show(P::Label2, true);
        label2->SetText(u"$animal_buy_info_product");
        place(P::Label3, 0.04895f, 0.56151f, 0.44755f, 0.40378f);
        show(P::Label3, true);
        label3->SetText(u"$animal_buy_info_feel");
        return;
    case HINT_TEXT:
        sizeBubble(0.22343f, 0.19861f);
        textCaption();
        place(P::Label2, 0.04895f, 0.37062f, 0.8986f, 0.53846f);
        // The caption mode of the medal layout hides Label2, and it would stay hidden here without
        // this.
        show(P::Label2, true);
        return;
    case HINT_WELL:
        // The smaller height keeps the bubble's shape on narrow screens. Taken as shares of the
        // window, it is about 286 by 143 pixels at 1280 x 720 and 229 by 115 at 1024 x 768, both
        // close to two to one.
        sizeBubble(0.22343f, narrow ? 0.15f : 0.19861f);
        textCaption();
        place(P::Icon1, 0.26287f, 0.35356f, 0.45426f, 0.79484f);
        // The storage's layout hides the icons this bubble may have shown before.
        show(P::Icon1, true);
        return;
    case HINT_WELL_TOP:
        sizeBubble(0.22343f, narrow ? 0.22f : 0.28f);
        skinCaption("label-default");
        place(P::Caption, 0.03146f, 0.08982f, 0.93706f, 0.08783f);
        place(P::Label2, 0.04895f, 0.25562f, 0.8986f, 0.13846f);
        show(P::Label2, true);
        place(P::Icon1, 0.26287f, 0.45356f, 0.45426f, 0.5358f);
        show(P::Icon1, true);
        return;
    case HINT_BOARD:
        sizeBubble(0.22343f, narrow ? 0.15f : 0.19861f);
        textCaption();
        // Clears text left by an earlier layout, as is done for Label2 below. The real text
        // therefore has to be set after setLayout; anything set before is lost.
        caption->SetText(u"");
        arrow[1]->SetImage("store/textures/ui/hint_arrow");
        place(P::Arrow2, 0.42657f, 0.50349f, 0.15734f, 0.30769f);
        place(P::Icon1, 0.23776f, 0.43356f, 0.23426f, 0.47552f);
        show(P::Icon1, true);
        place(P::Icon3, 0.52797f, 0.43356f, 0.23426f, 0.47552f);
        show(P::Icon3, true);
        // Has the left edge and width of Icon1 and lies over its lower part: the label spans 0.720
        // to 0.846, the icon 0.434 to 0.909. kBoard draws it after the icon so that it stays on
        // top.
        place(P::Label2, 0.23776f, 0.72027f, 0.23426f, 0.12587f);
        label2->SetText(u"");
        return;
    case HINT_BOARD_TWO:
        sizeBubble(0.22343f, narrow ? 0.15f : 0.19861f);
        textCaption();
        caption->SetText(u"");
        // From left to right the row reads Icon1, plus, Icon2, arrow, Icon3. The first arrow
        // control carries the plus sign, so its image is set here along with the position.
        arrow[0]->SetImage("store/textures/ui/hint_plus");
        place(P::Arrow1, 0.27972f, 0.50349f, 0.15734f, 0.30769f);
        arrow[1]->SetImage("store/textures/ui/hint_arrow");
        place(P::Arrow2, 0.57342f, 0.50349f, 0.15734f, 0.30769f);
        place(P::Icon1, 0.0944f, 0.43356f, 0.23426f, 0.47552f);
        place(P::Icon2, 0.38461f, 0.43356f, 0.23426f, 0.47552f);
        place(P::Icon3, 0.67482f, 0.43356f, 0.23426f, 0.47552f);
        for (P p : {P::Icon1, P::Icon2, P::Icon3})
            show(p, true);
        place(P::Label2, 0.0944f, 0.72027f, 0.23426f, 0.12587f);
        label2->SetText(u"");
        // Label3 belongs to Icon2 here and uses its left edge and width, just as Label2 does with
        // Icon1.
        place(P::Label3, 0.38461f, 0.72027f, 0.23426f, 0.12587f);
        label3->SetText(u"");
        return;
    default:
        relayout();
        return;
    }
}

// Rearranges the bubble from the stored layout, so it can run again when the window size or the
// icons have changed.
void Hint::relayout() {
    const ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    const bool narrow = narrowScreen();
    switch (layoutType) {
    case HINT_PRODUCTION: {
        // A texture in the second icon selects the two-row form, so the icons must be set before
        // this runs.
        const bool second = icon[1]->GetTexture() != nullptr;
        set_left(0.40078f);
        set_top(0.27778f);
        // The narrow test comes first, so a narrow screen gets 0.2 with or without a second icon.
        sizeBubble(0.19922f, narrow ? 0.2f : second ? 0.41666f : 0.29167f);
        for (P p : {P::Icon1, P::IconBack1, P::Icon3, P::IconBack3, P::Arrow1, P::Timer1,
                    P::BackPanel, P::Caption, P::Label2})
            show(p, true);
        skinCaption("label-default");
        if (second) {
            show(P::Icon2, true);
            show(P::IconBack2, true);
            // An icon and its back take the same rectangle in both forms. kProduction draws the
            // backs first, which leaves the icons visible on them.
            for (P p : {P::Icon1, P::IconBack1})
                place(p, 0.05882f, 0.18333f, 0.35294f, 0.3f);
            for (P p : {P::Icon2, P::IconBack2})
                place(p, 0.05882f, 0.49667f, 0.35294f, 0.3f);
            // The result sits between the two source rows. They span 0.183 to 0.797, with the
            // middle at 0.49, and this one's middle is at 0.48.
            for (P p : {P::Icon3, P::IconBack3})
                place(p, 0.58824f, 0.33f, 0.35294f, 0.3f);
            place(P::Arrow1, 0.30588f, 0.32f, 0.39216f, 0.33333f);
            place(P::Timer1, 0.26275f, 0.81f, 0.48627f, 0.13667f);
            place(P::BackPanel, 0.05098f, 0.04667f, 0.93333f, 0.12667f);
            place(P::Caption, 0.0f, 0.04667f, 1.0f, 0.12667f);
            place(P::Label2, 0.4196f, 0.81714f, 0.27843f, 0.11428f);
        } else {
            // Undoes the two-row form for a bubble that showed a second icon earlier. kProduction
            // lists these parts in both forms, so the back is shrunk to nothing as well as hidden.
            show(P::Icon2, false);
            show(P::IconBack2, false);
            place(P::IconBack2, 0.0f, 0.0f, 0.0f, 0.0f);
            for (P p : {P::Icon1, P::IconBack1})
                place(p, 0.05882f, 0.27143f, 0.35294f, 0.42857f);
            for (P p : {P::Icon3, P::IconBack3})
                place(p, 0.58824f, 0.27143f, 0.35294f, 0.42857f);
            place(P::Arrow1, 0.30588f, 0.24286f, 0.39216f, 0.47619f);
            place(P::Timer1, 0.26275f, 0.71905f, 0.48627f, 0.19524f);
            place(P::BackPanel, 0.05098f, 0.06667f, 0.93333f, 0.18095f);
            place(P::Caption, 0.0f, 0.06667f, 1.0f, 0.18095f);
            place(P::Label2, 0.419608f, 0.757143f, 0.278431f, 0.11428f);
        }
        return;
    }
    // Two columns joined by arrows: Icon1, Timer1 and Label2 on the left, Icon3, Timer2 and Label3
    // on the right.
    case HINT_UPGRADE:
        set_left(0.23203f);
        set_top(0.39167f);
        sizeBubble(0.28672f, 0.31944f);
        show(P::Icon1, true);
        show(P::Icon3, true);
        show(P::Icon2, false);
        for (P p : {P::Icon1, P::IconBack1})
            place(p, 0.12262f, 0.26087f, 0.24523f, 0.3913f);
        for (P p : {P::Icon3, P::IconBack3})
            place(p, 0.62943f, 0.26087f, 0.24523f, 0.3913f);
        place(P::Arrow1, 0.3624f, 0.24783f, 0.27248f, 0.43478f);
        place(P::Arrow2, 0.3624f, 0.63478f, 0.27248f, 0.43478f);
        place(P::Timer1, 0.07629f, 0.75217f, 0.33787f, 0.17826f);
        place(P::Timer2, 0.58856f, 0.75217f, 0.33787f, 0.17826f);
        place(P::BackPanel, 0.03542f, 0.06087f, 0.92098f, 0.16522f);
        skinCaption("label-default");
        place(P::Caption, 0.0f, 0.04667f, 1.0f, 0.12667f);
        place(P::Label2, 0.18529f, 0.78696f, 0.19619f, 0.11304f);
        place(P::Label3, 0.69755f, 0.78696f, 0.19619f, 0.11304f);
        return;
    // Only the size is set here; drawStorage places the lines and cells while drawing, as they
    // reuse a few controls.
    case HINT_STORAGE:
        sizeBubble(0.269531f, 0.256944f);
        for (P p : {P::Icon1, P::Icon2, P::Icon3})
            show(p, false);
        return;
    case HINT_CAPTION:
        sizeBubble(0.16953f, 0.15f);
        skinCaption("label-large");
        place(P::Caption, 0.01843f, 0.4074f, 0.95852f, 0.19444f);
        return;
    // Starts from the gold arrangement for a wide window. setMedalLayout must come after this,
    // since this case resets the cup, the clock and the caption's skin.
    case HINT_MEDAL:
        sizeBubble(0.16953f, 0.15f);
        cup->SetImage("store/textures/ui/hints/gold_cup");
        place(P::Cup, 0.74654f, 0.39814f, 0.26728f, 0.62962f);
        place(P::Clock, 0.19354f, 0.47222f, 0.19354f, 0.38888f);
        place(P::Label2, 0.43778f, 0.58333f, 0.20276f, 0.16666f);
        skinCaption("label-default");
        place(P::Caption, 0.02304f, 0.12962f, 0.95852f, 0.19444f);
        return;
    case HINT_TUTORIAL:
    case HINT_ARROW_TEXT:
        // The tutorial's size is given in pixels, the other's as shares: at 1280 x 720, 0.25781
        // and 0.19861 come to the same 330 by 143.
        if (layoutType == HINT_TUTORIAL)
            sizeBubble(330.0f, 143.0f);
        else
            sizeBubble(0.25781f, 0.19861f);
        skinCaption("label-default");
        place(P::Caption, 0.07575f, 0.18181f, 0.83333f, 0.60839f);
        return;
    case HINT_PLAIN:
        // This size is worked out in pixels from the current window, for example 422.4 by 180 at
        // 1280 x 720. It does not follow a later change of window size until relayout runs again.
        sizeBubble(0.33f * float(device.getWidth()), 0.25f * float(device.getHeight()));
        SetFocusable(false);
        skinCaption("label-default");
        place(P::Caption, 0.0f, 0.0f, 1.0f, 1.0f);
        frameCaption();
        return;
    case HINT_NOTICE:
        sizeBubble(0.25781f, narrow ? 0.15f : 0.19861f);
        skinCaption("label-medium");
        place(P::Caption, 0.02912f, 0.13986f, 0.94174f, 0.14685f);
        place(P::Icon1, 0.3398f, 0.34265f, 0.31067f, 0.67132f);
        show(P::Icon1, true);
        round[0]->SetImage(kPling);
        round[0]->SetEffect(EFFECT_BLINK);
        // The round mark sits at the icon's lower right. Their right edges meet: 0.3398 + 0.31067
        // and 0.54045 + 0.11003 both give about 0.6505, so moving the icon means moving the mark.
        place(P::Round1, 0.54045f, 0.58741f, 0.11003f, 0.23776f);
        return;
    case HINT_NOTICE_TWO:
        sizeBubble(0.25781f, narrow ? 0.15f : 0.19861f);
        skinCaption("label-default");
        place(P::Caption, 0.02912f, 0.13986f, 0.94174f, 0.14685f);
        place(P::Icon1, 0.18122f, 0.34265f, 0.31067f, 0.67132f);
        place(P::Round1, 0.38187f, 0.58741f, 0.11003f, 0.23776f);
        place(P::Icon3, 0.48543f, 0.34265f, 0.31067f, 0.67132f);
        place(P::Round2, 0.68284f, 0.58741f, 0.11003f, 0.23776f);
        // The storage layout hides these icons, so they must be shown again when the bubble is
        // reused.
        show(P::Icon1, true);
        show(P::Icon3, true);
        for (auto& r : round) {
            r->SetImage(kPling);
            r->SetEffect(EFFECT_BLINK);
        }
        return;
    default:
        return; // 3 to 8 are arranged by setLayout; other values arrange nothing
    }
}

// Adjusts the parts for one medal mode on top of what relayout has set. An unknown mode is
// remembered but changes nothing on screen.
void Hint::setMedalLayout(std::int32_t mode) {
    medalMode = mode;
    const bool narrow = narrowWindow();
    switch (mode) {
    case HINT_MEDAL_TIME:
        show(P::Cup, false);
        show(P::Clock, true);
        // The wider share keeps the clock square. In a bubble of 0.16953 by 0.15, it comes to
        // about 42 by 42 pixels at 1280 x 720 with 0.19354, and about 45 by 45 at 1024 x 768 with
        // 0.26.
        if (narrow)
            place(P::Clock, 0.2611f, 0.48148f, 0.26f, 0.38888f);
        else
            place(P::Clock, 0.2811f, 0.48148f, 0.19354f, 0.38888f);
        show(P::Label2, true);
        place(P::Label2, 0.52534f, 0.58333f, 0.20276f, 0.16666f);
        break;
    case HINT_MEDAL_CAPTION:
        for (P p : {P::Cup, P::Clock, P::Label2})
            show(p, false);
        skinCaption("label-large");
        place(P::Caption, 0.01843f, 0.4074f, 0.95852f, 0.19444f);
        frameCaption();
        // Leaves before the shared ending, which would replace the large caption and detach the
        // wood from it.
        return;
    case HINT_MEDAL_SILVER:
    case HINT_MEDAL_GOLD:
        // Silver and gold differ only in this picture; placement and visibility are the same.
        cup->SetImage(mode == HINT_MEDAL_SILVER ? "store/textures/ui/hints/silver_cup"
                                                : "store/textures/ui/hints/gold_cup");
        show(P::Cup, true);
        show(P::Clock, true);
        if (narrow) {
            place(P::Cup, 0.74654f, 0.45f, 0.39728f, 0.62962f);
            place(P::Clock, 0.16354f, 0.5f, 0.26f, 0.38888f);
        } else {
            place(P::Cup, 0.74654f, 0.39814f, 0.26728f, 0.62962f);
            place(P::Clock, 0.19354f, 0.47222f, 0.19354f, 0.38888f);
        }
        show(P::Label2, true);
        place(P::Label2, 0.43778f, 0.58333f, 0.20276f, 0.16666f);
        break;
    default:
        return; // only stored
    }
    // Modes 0, 2 and 3: the default caption over the small wood filling the bubble.
    skinCaption("label-default");
    place(P::Caption, 0.02304f, 0.12962f, 0.95852f, 0.19444f);
    // Detached before it is placed; while attached, drawing would fit the wood to the caption's
    // text again and undo the full-bubble rectangle.
    smallWood->SetAttached(false);
    smallWood->SetVisible(true);
    place(P::SmallWood, 0.0f, 0.0f, 1.0f, 1.0f);
}

} // namespace grv
