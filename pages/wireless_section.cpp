#include "pages/wireless_section.h"

wireless_section::wireless_section(sound_controls& controls) : model(controls)
{
    setInterceptsMouseClicks(false, true);
    mainPair.setBounds(293, 81, 90, 28);
    mainState.setBounds(393, 87, 100, 15);
    headOn.setBounds(700, 81, 44, 28);
    headOff.setBounds(700, 81, 44, 28);
    headPair.setBounds(803, 81, 90, 28);
    headState.setBounds(903, 87, 100, 15);
    for (juce::Button* b : std::initializer_list<juce::Button*>{&mainPair, &headOn, &headOff, &headPair})
    {
        b->addListener(this);
        addAndMakeVisible(*b);
    }
    addAndMakeVisible(mainState);
    addAndMakeVisible(headState);
    show_on_off(headOn, headOff, true, true);
    headState.show("wirestate\\head_work.png");
    mainState.show("wirestate\\main_unconnect.png");
}

wireless_section::~wireless_section()
{
    for (juce::Button* b : std::initializer_list<juce::Button*>{&mainPair, &headOn, &headOff, &headPair})
        b->removeListener(this);
}

void wireless_section::set_controls_enabled(bool enabled)
{
    headOn.setEnabled(enabled);
    headOff.setEnabled(enabled);
    headPair.setEnabled(enabled);
    mainPair.setEnabled(enabled);
    headState.setVisible(enabled);
}

void wireless_section::redraw()
{
    const bool headEnabled = model.record().headEnable != 0;
    show_on_off(headOn, headOff, headEnabled, true);
    headPair.setEnabled(headEnabled);
}

void wireless_section::show_states(const ui_para& record)
{
    if (record.headEnable == 1)
    {
        const char* head[3] = {"wirestate\\head_close.png", "wirestate\\head_work.png",
                               "wirestate\\head_pair.png"};
        if (record.headState <= 2) headState.show(head[record.headState]);
    }
    else
        headState.show("wirestate\\head_close.png");

    if (record.mainState == 1)
        mainState.show("wirestate\\main_connected.png");
    else if (record.mainState == 2)
        mainState.show("wirestate\\main_pair.png");
}

void wireless_section::show_link(bool linked)
{
    mainState.show(linked ? "wirestate\\main_connected.png" : "wirestate\\main_unconnect.png");
}

void wireless_section::show_not_connected()
{
    mainState.show("wirestate\\main_unconnect.png");
}

void wireless_section::buttonClicked(juce::Button* button)
{
    if (button == &headPair || button == &mainPair)
    {
        button->setToggleState(false, juce::dontSendNotification);
        if (auto* setEnv = model.device().library().SetEnv) setEnv(button == &headPair ? 3 : 2, 0);
        return;
    }
    if (button == &headOn || button == &headOff)
    {
        // Only the button of the current state shows: a click asks for the other.
        model.set_head_unit(button == &headOff);
        redraw();
    }
}
