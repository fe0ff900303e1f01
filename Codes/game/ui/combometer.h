// grv::Combometer ("GRVCombometer"): the HUD's combo gauge, a vertical progress bar with five
// graduation marks labelled 20, 50, 100, 300 and 500 from the bottom up. The bar remembers the
// highest fill it showed since it was last empty or full and lights every mark up to there.
//
// Everything but drawing is the progress bar's: the layout's properties, its skin entry (type
// 3, the progress bar's elements; the body's font labels the marks) and SetPercent.
#pragma once

#include "gui/bars.h"

#include <array>
#include <cstdint>
#include <memory>

namespace ruvo::GUI {
class Image;
}

namespace grv {

class Combometer : public ruvo::GUI::ProgressBar {
public:
    static constexpr const char* kGraduationPath = "store/textures/ui/combometr_graduate";
    // The label colours (the material's 0xAABBGGRR): a reached mark, one not yet reached.
    static constexpr std::uint32_t kReachedColour = 0xFF00F2FF;
    static constexpr std::uint32_t kPendingColour = 0x80FFFFFF;

    Combometer(const char* name, ruvo::GUI::ParentControl* parent);
    ~Combometer() override;

    // The bar, then the five marks from the top, each label before its picture.
    void Draw() override;

    float GetPeak() const { return peak; }
    ruvo::GUI::Image* GetGraduation() const { return graduation.get(); }

private:
    // One picture placed and drawn five times; it lies in the bar's area.
    std::unique_ptr<ruvo::GUI::Image> graduation;
    // From the lowest mark to the highest.
    std::array<std::int32_t, 5> thresholds{20, 50, 100, 300, 500};
    // The highest fill (0..1) since the bar was last empty or full.
    float peak = 0.0f;
};

} // namespace grv
