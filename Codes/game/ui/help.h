// grv::Help: the handler of the help popup "popup-help" (window "help"): 39 illustrated pages in
// three tabs, turned with the previous and next buttons. A page's name gives its picture
// ("store/textures/ui/help/<name>") and its text key ("$<name>"). The owner opens and closes
// the popup and finds its controls. Deletable: the window deletes it.
#pragma once

#include "gui/menu_handler.h"

#include <cstdint>

namespace grv {

class IHelpController;

class Help : public ruvo::GUI::MenuHandler {
public:
    static constexpr std::int32_t kPageCount = 39;
    // The first page of each tab.
    static constexpr std::int32_t kTabPages[3] = {1, 21, 30};
    // The page whose text takes the second description label.
    static constexpr std::int32_t kSecondLabelPage = 31;

    // owner is kept, not owned.
    explicit Help(IHelpController* owner);

    // The name of page 1 to 39 ("help_page_1_1"), null for any other number.
    static const char* pageName(std::int32_t page);

    // Tab 0, page 1.
    void onShow() override;
    void onHide() override {}
    void onUpdate(ruvo::GUI::Container*) override {}
    // Clicks only: the tabs go to their first page, prev and next turn the page (prev stays on
    // page 1), the popup's close button closes the help through the owner.
    void onEvent(ruvo::GUI::Control* sender, std::int32_t type, std::int32_t a, std::int32_t b,
                 std::int32_t c) override;

    // Shows page p (1 to 39): the tab that holds it checked, the number, the text, the
    // picture and the page turners' states. Nothing for any other p.
    void showPage(std::int32_t p);

    std::int32_t getTab() const { return tab; }
    std::int32_t getPage() const { return page; }

private:
    std::int32_t tab = 0;
    IHelpController* owner;
    std::int32_t page = 1;
};

} // namespace grv
