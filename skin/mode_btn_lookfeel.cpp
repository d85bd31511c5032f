/*
 * Draws a toggle button as one of four images chosen by its state. set_images loads them by path
 * through skin::image; drawToggleButton sends every paint to drawTickBox, which picks one image
 * and draws it at the top-left corner.
 */
#include "skin/mode_btn_lookfeel.h"
#include "skin/image_root.h"

void mode_btn_lookfeel::set_images(const juce::String& over, const juce::String& on,
                                   const juce::String& normal, const juce::String& disabled)
{
    overImage = skin::image(over);
    onImage = skin::image(on);
    normalImage = skin::image(normal);
    disabledImage = skin::image(disabled);
}

void mode_btn_lookfeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool isMouseOver,
                                         bool isButtonDown)
{
    // The 128 by 30 box passed here is ignored by drawTickBox, which draws the image at its own
    // size from 0,0.
    drawTickBox(g, button, 0.0f, 0.0f, 128.0f, 30.0f, button.getToggleState(), button.isEnabled(),
                isMouseOver, isButtonDown);
}

void mode_btn_lookfeel::drawTickBox(juce::Graphics& g, juce::Component&, float, float, float, float,
                                    bool ticked, bool isEnabled, bool isMouseOverButton, bool)
{
    // Disabled outranks every other state, and ticked outranks hover. For example, an enabled,
    // ticked button under the mouse shows onImage, not overImage. The pressed flag is never used.
    const auto& img = !isEnabled          ? disabledImage
                      : ticked            ? onImage
                      : isMouseOverButton ? overImage
                                          : normalImage;
    g.drawImageAt(img, 0, 0);
}
