/*
 * Implements image-driven looks that pick one picture per control state and draw it unscaled at
 * the component's top-left. Disabled wins first, then pressed, then hover where the control has
 * one. hard_set_look, flat_btn_look2 and combox_look_blue load their pictures once through
 * set_images and hold null images until then. image_slider_look instead fetches its track and
 * thumb images by folder name at every paint. flat_btn_look2 also fits button text into a box from
 * text_area, sized with the same font height it draws with.
 */
#include "skin/image_looks.h"
#include "skin/image_root.h"

void hard_set_look::set_images(const juce::String& normal, const juce::String& over,
                               const juce::String& pressed, const juce::String& disabled)
{
    normalImage = skin::image(normal);
    overImage = skin::image(over);
    pressedImage = skin::image(pressed);
    disabledImage = skin::image(disabled);
}

// Only the state flags reach the picture: drawTickBox ignores the geometry and the toggle state
// passed here.
void hard_set_look::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool isMouseOver,
                                     bool isButtonDown)
{
    const float w = (float)button.getWidth(), h = (float)button.getHeight();
    drawTickBox(g, button, 4.0f, (h - w) * 0.5f, w, h, button.getToggleState(), button.isEnabled(),
                isMouseOver, isButtonDown);
}

void hard_set_look::drawTickBox(juce::Graphics& g, juce::Component&, float, float, float, float, bool,
                                bool isEnabled, bool isMouseOverButton, bool isButtonDown)
{
    const auto& img = !isEnabled          ? disabledImage
                      : isButtonDown      ? pressedImage
                      : isMouseOverButton ? overImage
                                          : normalImage;
    g.drawImageAt(img, 0, 0);
}

// Takes the hover image first, unlike hard_set_look, which takes normal first; callers must pass
// paths in this order.
void flat_btn_look2::set_images(const juce::String& over, const juce::String& pressed,
                                const juce::String& normal, const juce::String& disabled)
{
    overImage = skin::image(over);
    pressedImage = skin::image(pressed);
    normalImage = skin::image(normal);
    disabledImage = skin::image(disabled);
}

void flat_btn_look2::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                          bool isMouseOver, bool isButtonDown)
{
    const auto& img = !button.isEnabled() ? disabledImage
                      : isButtonDown      ? pressedImage
                      : isMouseOver       ? overImage
                                          : normalImage;
    g.drawImageAt(img, 0, 0);
}

// For an 80 by 24 unconnected button: font 16.8, yIndent 4, corner 12 and limit 8, so both indents
// are 8 and the box is {8, 4, 64, 16}. A connected edge cuts its indent to 2 + 12/4 = 5. Buttons
// 20 or fewer pixels high move the box 2 pixels down without shrinking it.
juce::Rectangle<int> flat_btn_look2::text_area(int width, int height, bool connectedLeft, bool connectedRight)
{
    const float fontHeight = juce::jmin((float)height * 0.7f, 17.0f);
    const int yIndent = juce::jmin(4, juce::roundToInt((float)height * 0.3f));
    const int cornerSize = juce::jmin(width, height) / 2;
    const int limit = juce::roundToInt(fontHeight * 0.5f);
    const int leftIndent = juce::jmin(limit, 2 + cornerSize / (connectedLeft ? 4 : 2));
    const int rightIndent = juce::jmin(limit, 2 + cornerSize / (connectedRight ? 4 : 2));
    return {leftIndent, height <= 20 ? yIndent + 2 : yIndent, width - leftIndent - rightIndent,
            height - yIndent * 2};
}

void flat_btn_look2::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // The same height formula as text_area, so the box and the font agree; disabled text is drawn
    // at half alpha.
    g.setFont(juce::jmin((float)button.getHeight() * 0.7f, 17.0f));
    g.setColour(button
                    .findColour(button.getToggleState() ? juce::TextButton::textColourOnId
                                                        : juce::TextButton::textColourOffId)
                    .withMultipliedAlpha(button.isEnabled() ? 1.0f : 0.5f));
    const auto area = text_area(button.getWidth(), button.getHeight(), button.isConnectedOnLeft(),
                                button.isConnectedOnRight());
    // Up to two lines, squeezing glyphs horizontally down to 70% of their width if needed.
    g.drawFittedText(button.getButtonText(), area, juce::Justification::centred, 2, 0.7f);
}

void combox_look_blue::set_images(const juce::String& normal, const juce::String& pressed,
                                  const juce::String& unused, const juce::String& disabled)
{
    normalImage = skin::image(normal);
    pressedImage = skin::image(pressed);
    unusedImage = skin::image(unused);
    disabledImage = skin::image(disabled);
}

void combox_look_blue::drawComboBox(juce::Graphics& g, int, int, bool isButtonDown, int, int, int, int,
                                    juce::ComboBox& box)
{
    // There is no hover picture here: disabled beats pressed, and anything else shows normal.
    const auto& img = !box.isEnabled() ? disabledImage : isButtonDown ? pressedImage : normalImage;
    g.drawImageAt(img, 0, 0);
}

juce::Font combox_look_blue::getComboBoxFont(juce::ComboBox& box)
{
    // 0.85 of the box height, capped at 16: a 16-high box gets 13.6, a 22-high one 16.
    return juce::Font(juce::jmin((float)box.getHeight() * 0.85f, 16.0f));
}

juce::Point<int> image_slider_look::thumb_origin(float sliderPos) const
{
    // The cast truncates toward zero: position 50.7 with offset 6 puts the image at 44 along the
    // slider, on y when vertical and on x otherwise.
    const int along = (int)(sliderPos - (float)shape.thumbOffset);
    return shape.vertical ? juce::Point<int>(0, along) : juce::Point<int>(along, 0);
}

void image_slider_look::drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height,
                                         float sliderPos, float minSliderPos, float maxSliderPos,
                                         juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // Track first, so the thumb paints over it.
    drawLinearSliderBackground(g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
    drawLinearSliderThumb(g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

void image_slider_look::drawLinearSliderBackground(juce::Graphics& g, int, int, int, int, float, float, float,
                                                   juce::Slider::SliderStyle, juce::Slider& slider)
{
    const juce::String folder(shape.folder);
    // Stacked tracks ignore trackX and trackY and draw at 0,0; the others draw a single picture at
    // the track offset.
    if (shape.stackedTrack)
    {
        g.drawImageAt(skin::image(folder + "1.png"), 0, 0);
        if (slider.isEnabled()) g.drawImageAt(skin::image(folder + "2.png"), 0, 0);
        return;
    }
    g.drawImageAt(skin::image(folder + (slider.isEnabled() ? "2.png" : "1.png")), shape.trackX, shape.trackY);
}

void image_slider_look::drawLinearSliderThumb(juce::Graphics& g, int x, int y, int width, int height,
                                              float sliderPos, float minSliderPos, float maxSliderPos,
                                              juce::Slider::SliderStyle, juce::Slider& slider)
{
#if JUCE_DEBUG
    // Logs only in debug builds, and only for geometries built with debugLine set.
    if (shape.debugLine)
        juce::Logger::outputDebugString(
            juce::String::formatted("x(%d),y(%d),w(%d),h(%d),pos(%d),min(%d),max(%d)", x, y, width, height,
                                    (int)sliderPos, (int)minSliderPos, (int)maxSliderPos));
#else
    juce::ignoreUnused(x, y, width, height, minSliderPos, maxSliderPos);
#endif
    // A held mouse picks th4.png before hover, so a drag shows the pressed image.
    const char* name = !slider.isEnabled()              ? "th1.png"
                       : slider.isMouseButtonDown()     ? "th4.png"
                       : slider.isMouseOverOrDragging() ? "th3.png"
                                                        : "th2.png";
    const auto at = thumb_origin(sliderPos);
    g.drawImageAt(skin::image(juce::String(shape.folder) + name), at.x, at.y);
}
