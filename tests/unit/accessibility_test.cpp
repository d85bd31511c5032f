// What a screen reader finds on every page: each control a hand could use has a title, its role,
// its state and its value, in the interface's language (the English run is its own ctest entry).
#include "tests/support/main_page_fixture.h"
#include <gtest/gtest.h>

namespace
{
bool interactive(juce::AccessibilityRole role)
{
    using R = juce::AccessibilityRole;
    return role == R::button || role == R::toggleButton || role == R::radioButton || role == R::slider ||
           role == R::comboBox || role == R::editableText || role == R::list || role == R::listItem;
}

// The problems of the showing controls under C, one line each: what is missing, and where.
void walk(juce::Component& c, const juce::String& where, juce::StringArray& problems)
{
    if (!c.isShowing()) return;
    if (auto* h = c.getAccessibilityHandler(); h != nullptr && !h->isIgnored() && interactive(h->getRole()))
    {
        const auto title = h->getTitle().trim();
        const auto place = where + " " + c.getBounds().toString();
        if (title.isEmpty()) problems.add("no title: " + place);
        if (h->getRole() == juce::AccessibilityRole::slider)
            if (auto* v = h->getValueInterface(); v == nullptr || v->getCurrentValueAsString().isEmpty())
                problems.add("no value: " + title + " " + place);
        if (h->getRole() == juce::AccessibilityRole::toggleButton && !h->getCurrentState().isCheckable())
            problems.add("no on/off state: " + title + " " + place);
    }
    for (auto* child : c.getChildren())
        walk(*child, where, problems);
}
} // namespace

// The quick page with the parts every page shares (the navigation, the levels and switches, the
// wireless row); the content pages, dialogs and menus are next.
TEST_F(main_page, every_control_has_a_name_role_state_and_value)
{
    open();
    page->setSize(1008, 566);
    page->addToDesktop(0);
    page->setVisible(true);
    connect("LN7", record());
    juce::StringArray problems;
    for (int i : {0})
    {
        click(page->nav_button(i));
        walk(*page, "page " + juce::String(i), problems);
    }
    problems.removeDuplicates(false);
    EXPECT_TRUE(problems.isEmpty()) << problems.size() << " problems:\n" << problems.joinIntoString("\n");
}
