/*
 * Row for the wireless units on the main page: the receiver's pairing button and state picture,
 * and the head unit's on/off pair, pairing button and state picture. Pairing clicks go straight to
 * the device library's SetEnv, while on/off clicks go to the sound controls model, after which
 * redraw() reads the model's record back. Each state picture is shown with a spoken text derived
 * from its file name, so callers only pick the picture; show_states(), show_link() and
 * show_not_connected() set the pictures from a record, a link flag or a lost connection.
 */
#include "pages/wireless_section.h"
#include "platform/ui_language.h"

namespace
{
// What a state picture says, for a screen reader.
juce::String state_text(const juce::String& picture)
{
    using platform::tr;
    // Matched by substring of the path, in this order; any other picture, such as main_unconnect,
    // reads as receiver not connected.
    if (picture.contains("head_close")) return tr("发射器已关闭", "Transmitter off");
    if (picture.contains("head_work")) return tr("发射器工作中", "Transmitter working");
    if (picture.contains("head_pair")) return tr("发射器配对中", "Transmitter pairing");
    if (picture.contains("main_connected")) return tr("接收器已连接", "Receiver connected");
    if (picture.contains("main_pair")) return tr("接收器配对中", "Receiver pairing");
    return tr("接收器未连接", "Receiver not connected");
}

void show_state(skin_picture& picture, const juce::String& path)
{
    picture.show(path, state_text(path));
}
} // namespace

wireless_section::wireless_section(sound_controls& controls) : model(controls)
{
    // Clicks on the section itself pass to what lies under it, while its child buttons still get
    // theirs.
    setInterceptsMouseClicks(false, true);
    mainPair.setBounds(293, 81, 90, 28);
    mainPair.setTitle(platform::tr("接收器配对", "Pair the receiver"));
    headPair.setTitle(platform::tr("发射器配对", "Pair the transmitter"));
    headOn.setTitle(platform::tr("发射器", "Transmitter"));
    headOff.setTitle(platform::tr("发射器", "Transmitter"));
    mainState.setBounds(393, 87, 100, 15);
    // headOn and headOff share the same bounds, one over the other.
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
    // The row starts with the head unit on and working and the receiver unconnected, until a
    // record or link report arrives.
    show_on_off(headOn, headOff, true, true);
    show_state(headState, "wirestate\\head_work.png");
    show_state(mainState, "wirestate\\main_unconnect.png");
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
    // When controls are disabled, the head's state picture is hidden rather than greyed; the
    // receiver's stays.
    headState.setVisible(enabled);
}

void wireless_section::redraw()
{
    const bool headEnabled = model.record().headEnable != 0;
    show_on_off(headOn, headOff, headEnabled, true);
    // Pairing the head unit is allowed only while it is switched on.
    headPair.setEnabled(headEnabled);
}

void wireless_section::show_states(const ui_para& record)
{
    if (record.headEnable == 1)
    {
        const char* head[3] = {"wirestate\\head_close.png", "wirestate\\head_work.png",
                               "wirestate\\head_pair.png"};
        // headState values above 2 leave the picture as it was.
        if (record.headState <= 2) show_state(headState, head[record.headState]);
    }
    else
        show_state(headState, "wirestate\\head_close.png");

    // mainState values other than 1 and 2 leave the receiver picture unchanged.
    if (record.mainState == 1)
        show_state(mainState, "wirestate\\main_connected.png");
    else if (record.mainState == 2)
        show_state(mainState, "wirestate\\main_pair.png");
}

void wireless_section::show_link(bool linked)
{
    show_state(mainState, linked ? "wirestate\\main_connected.png" : "wirestate\\main_unconnect.png");
}

void wireless_section::show_not_connected()
{
    show_state(mainState, "wirestate\\main_unconnect.png");
}

void wireless_section::buttonClicked(juce::Button* button)
{
    if (button == &headPair || button == &mainPair)
    {
        // Pairing buttons act as pushes: their toggle state is reset so they never stay lit.
        button->setToggleState(false, juce::dontSendNotification);
        // The head's pairing button passes 3 and the receiver's passes 2; when the library has no
        // SetEnv, the click only resets the button.
        if (auto* setEnv = model.device().library().SetEnv) setEnv(button == &headPair ? 3 : 2, 0);
        return;
    }
    if (button == &headOn || button == &headOff)
    {
        // Only the button of the current state shows: a click asks for the other.
        model.set_head_unit(button == &headOff);
        // Redrawn from the model's record after the change, so the shown switch follows what the
        // model now holds.
        redraw();
    }
}
