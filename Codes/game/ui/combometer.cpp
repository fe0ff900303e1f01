// The combometer.
#include "ui/combometer.h"

#include "gui/font.h"
#include "gui/image.h"
#include "gui/skin.h"

#include <algorithm>

namespace grv {

// Draws five labelled marks over the progress bar and colours each label by the highest fill kept
// in peak. One picture is moved and redrawn for each mark. Since peak is updated only while
// drawing, a rise and fall between two draws leaves no trace.
Combometer::Combometer(const char* name, ruvo::GUI::ParentControl* parent)
    : ProgressBar(name, parent),
      graduation(std::make_unique<ruvo::GUI::Image>("", GetPartParent())) {
    graduation->SetImage(kGraduationPath);
}

Combometer::~Combometer() = default;

void Combometer::Draw() {
    ProgressBar::Draw();
    const float v = static_cast<float>(GetPercent()) / 100.0f;
    // An empty or full bar starts a new combo: a full one lights every mark again below.
    if (v <= 0.0f || v >= 1.0f)
        peak = 0.0f;
    const ruvo::GUI::SkinState* look = body->GetCurrentState();
    ruvo::GUI::Font* font = look ? look->font : nullptr;
    for (int i = 0; i < 5; ++i) {
        const float y = static_cast<float>(i) / 5.0f;
        // Marks go from the top down but thresholds from the lowest up. At i = 3, y is 0.6, the
        // label is 50 and it lights once peak reaches 0.4.
        const std::int32_t threshold = thresholds[std::size_t(4 - i)];
        graduation->set_left(0.0f);
        graduation->set_top(y - 0.04f);
        graduation->SetWidth(1.0f);
        graduation->SetHeight(0.11f);
        const ruvo::Rect R = graduation->GetAbsoluteRect();
        peak = std::max(peak, v);
        if (font) {
            font->SetSize(20);
            font->colour = peak >= 1.0f - y ? kReachedColour : kPendingColour;
            const float width = font->GetTextWidthF(u"%d", threshold);
            font->DrawTextF(R.left - 5.0f - width, R.top, u"%d", threshold);
            font->colour = 0xFFFFFFFF;
            font->SetSize(24);
        }
        graduation->Draw();
    }
}

} // namespace grv
