// ruvo::GUI::PartParent: the parent of the inner parts a control makes for itself (the body and
// mark of a check box, the pieces of the bars, a list's items and scroll bar). Inner parts keep
// the default geometry (0, 0, 1 x 1, percents) and so fill the area their owner gives them:
// the owner's screen rect in the positioning modes the owner names, else the zero rect.
#pragma once

#include "gui/control.h"

#include <cstdint>

namespace ruvo::GUI {

class PartParent : public ParentControl {
public:
    // modes: a bit per positioning mode (1 << mode) in which the area is the owner's screen
    // rect. matrices: the owner's matrices (else none). origin: the owner's x, y, z.
    PartParent(Control* owner, std::uint32_t modes, bool matrices, bool origin = false)
        : owner(owner), modes(modes), matrices(matrices), origin(origin) {}

    Rect GetAreaRect() override {
        const std::int32_t mode = owner->GetPositioning();
        if (mode < 0 || mode > 31 || !(modes & (1u << mode)))
            return {};
        return owner->GetAbsoluteRect();
    }
    const Matrix4f* GetWorldMatrix() override {
        return matrices ? owner->GetWorldMatrix() : nullptr;
    }
    const Matrix4f* GetViewMatrix() override { return matrices ? owner->GetViewMatrix() : nullptr; }
    const Matrix4f* GetProjectionMatrix() override {
        return matrices ? owner->GetProjectionMatrix() : nullptr;
    }
    Vector3f getOrigin() override {
        return origin ? Vector3f(owner->GetX(), owner->GetY(), owner->GetZ())
                      : ParentControl::getOrigin();
    }

    Control* GetOwner() const { return owner; }

    static constexpr std::uint32_t kAllModes = 0xFFFFFFFFu;
    static constexpr std::uint32_t mode(std::int32_t m) { return 1u << m; }

private:
    Control* owner;
    std::uint32_t modes;
    bool matrices;
    bool origin;
};

} // namespace ruvo::GUI
