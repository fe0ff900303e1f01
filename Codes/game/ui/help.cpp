// The help pages.
#include "ui/help.h"

#include "gui/button.h"
#include "gui/container.h"
#include "gui/control.h"
#include "gui/image.h"
#include "gui/label.h"
#include "ui/help_controller.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

namespace grv {

namespace {

// Pages 1 to 39 in order: each entry is one group of the name "help_page_<group>_<n>".
constexpr std::int32_t kGroupSizes[] = {2, 2, 1, 3, 2, 5, 5, 3, 4, 2, 2, 2, 2, 4};

// The names are written one after another with no bounds check, so the group sizes must add up to
// exactly kPageCount, as they do now: 39. A change to one group shifts the number of every page
// after it, and with it the meaning of kTabPages and kSecondLabelPage.
struct PageNames {
    char names[Help::kPageCount][40];
    PageNames() {
        std::int32_t page = 0;
        // Groups and entries both count from 1. Pages 1 and 2 are group 1, 3 and 4 group 2, page 5
        // is group 3, so page 6 is "help_page_4_1".
        for (std::int32_t group = 0; group < std::int32_t(std::size(kGroupSizes)); ++group)
            for (std::int32_t n = 1; n <= kGroupSizes[group]; ++n)
                std::snprintf(names[page++], sizeof names[0], "help_page_%d_%d", int(group + 1),
                              int(n));
    }
};

// Built on the first call and kept until the program ends, so the pointers that pageName hands out
// stay valid.
const PageNames& pageNames() {
    static const PageNames names;
    return names;
}

} // namespace

Help::Help(IHelpController* owner_) : MenuHandler(true), owner(owner_) {}

const char* Help::pageName(std::int32_t page) {
    if (page < 1 || page > kPageCount)
        return nullptr;
    return pageNames().names[page - 1];
}

void Help::onShow() {
    tab = 0;
    showPage(1);
}

void Help::showPage(std::int32_t p) {
    // Page 0 has no name: nothing below 1 either.
    const char* name = pageName(p);
    // Leaves before anything changes, so a refused page keeps the current one on display and in
    // the page field.
    if (!name || !owner)
        return;
    auto find = [this](const char* control) { return owner->findHelpControl(control); };

    // Tested from the last tab down: page 20 gives tab 0, pages 21 to 29 tab 1, page 30 and up tab
    // 2.
    const std::int32_t selected = p >= kTabPages[2] ? 2 : p >= kTabPages[1] ? 1 : 0;
    const char* tabs[3] = {"tab-1", "tab-2", "tab-3"};
    for (std::int32_t t = 0; t < 3; ++t)
        if (auto* button = dynamic_cast<ruvo::GUI::CheckButton*>(find(tabs[t])))
            button->checked = t == selected;

    if (auto* number = dynamic_cast<ruvo::GUI::Label*>(find("help-number")))
        number->SetText(u"%d/%d", int(p), int(kPageCount));

    // Widening char by char works because the names are plain ASCII.
    std::u16string key = u"$";
    for (const char* c = name; *c; ++c)
        key += char16_t(*c);
    // The two description labels take turns: the one in use is filled and shown, the other hidden,
    // so two texts never overlap.
    const bool second = p == kSecondLabelPage;
    auto* shown =
        dynamic_cast<ruvo::GUI::Label*>(find(second ? "help-description2" : "help-description"));
    if (shown) {
        shown->SetPlainText(key.c_str());
        shown->SetVisible(true);
    }
    if (ruvo::GUI::Control* other = find(second ? "help-description" : "help-description2"))
        other->SetVisible(false);

    if (auto* image = dynamic_cast<ruvo::GUI::Image*>(find("help-image"))) {
        char path[64];
        std::snprintf(path, sizeof path, "store/textures/ui/help/%s", name);
        image->SetImage(path);
    }

    if (ruvo::GUI::Control* prev = find("help-prev"))
        prev->SetEnabled(p >= 2);
    if (ruvo::GUI::Control* next = find("help-next"))
        next->SetEnabled(p < kPageCount);
    // Set last; the previous and next buttons count from it.
    page = p;
}

void Help::onEvent(ruvo::GUI::Control* sender, std::int32_t type, std::int32_t, std::int32_t,
                   std::int32_t) {
    if (type != ruvo::GUI::GUI_EVENT_CLICK || !sender || !sender->GetName())
        return;
    const char* name = sender->GetName();
    const char* tabs[3] = {"tab-1", "tab-2", "tab-3"};
    for (std::int32_t t = 0; t < 3; ++t)
        if (std::strcmp(name, tabs[t]) == 0) {
            tab = t;
            showPage(kTabPages[t]);
            return;
        }
    if (std::strcmp(name, "help-prev") == 0) {
        // Page 1 stays: there is no page 0.
        if (page > 1)
            showPage(page - 1);
    } else if (std::strcmp(name, "help-next") == 0) {
        // Needs no check of its own: on page 39 this asks for page 40, which showPage ignores.
        showPage(page + 1);
    } else if (std::strcmp(name, "popup-help-close") == 0) {
        if (owner)
            owner->showHelp(false);
    }
}

} // namespace grv
