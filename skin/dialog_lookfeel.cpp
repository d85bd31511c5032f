/*
 * Gives the program's windows their look. dialog_lookfeel paints the title bar from one of two
 * pictures, chosen by a file-wide width flag. It also builds the close, minimise and maximise
 * buttons as image buttons and lays them out. A CJK typeface, loaded once from a platform font
 * file, stands in for the default sans-serif face. flat_look keeps those buttons and that typeface
 * but paints a flat bar with the window's name and rounded button backgrounds.
 */
#include "skin/dialog_lookfeel.h"
#include "platform/cjk_font.h"
#include "skin/image_root.h"

namespace skin
{
namespace
{
// Starts at 0, so title1.jpg is painted until set_width_flag(1) is called; the flag is read at
// every title-bar paint, so a change shows on the next repaint.
int widthFlag = 0;
}
int width_flag()
{
    return widthFlag;
}
void set_width_flag(int flag)
{
    widthFlag = flag;
}

// Built once, on the first call, into a function-local static; a failed or empty read leaves a
// null pointer that is kept, so the file is never read again.
juce::Typeface::Ptr cjk_typeface()
{
    // Loaded from its bytes where the system names one; otherwise the system draws the font.
    static juce::Typeface::Ptr typeface = []
    {
        juce::MemoryBlock data;
        if (platform::cjk_font_file().loadFileAsData(data) && data.getSize() > 0)
            return juce::Typeface::createSystemTypefaceFor(data.getData(), data.getSize());
        return juce::Typeface::Ptr();
    }();
    return typeface;
}
} // namespace skin

// Only the default sans-serif name and the one other name listed are redirected, and only while
// the CJK typeface is non-null; every other font goes to LookAndFeel_V3.
juce::Typeface::Ptr dialog_lookfeel::getTypefaceForFont(const juce::Font& font)
{
    const auto& name = font.getTypefaceName();
    if (name == juce::Font::getDefaultSansSerifFontName() || name == juce::CharPointer_UTF8("微软雅黑"))
        if (auto cjk = skin::cjk_typeface()) return cjk;
    return LookAndFeel_V3::getTypefaceForFont(font);
}

// The picture is drawn unscaled at the top-left whatever the window size; width flag 1 picks
// title.jpg, any other value title1.jpg.
void dialog_lookfeel::drawDocumentWindowTitleBar(juce::DocumentWindow&, juce::Graphics& g, int, int, int, int,
                                                 const juce::Image*, bool)
{
    g.drawImageAt(skin::image(skin::width_flag() == 1 ? "PANEL\\title.jpg" : "PANEL\\title1.jpg"), 0, 0);
}

// Other button types fall back to the base class. Hover shows 3.png and pressed 4.png; normal is
// 1.png, except for maximise, which shows 4.png.
juce::Button* dialog_lookfeel::createDocumentWindowButton(int buttonType)
{
    const char* folder = buttonType == juce::DocumentWindow::closeButton      ? "title\\off\\"
                         : buttonType == juce::DocumentWindow::minimiseButton ? "title\\texiao\\"
                         : buttonType == juce::DocumentWindow::maximiseButton ? "title\\update\\"
                                                                              : nullptr;
    if (folder == nullptr) return LookAndFeel_V3::createDocumentWindowButton(buttonType);

    const juce::String f(folder);
    const bool maximise = buttonType == juce::DocumentWindow::maximiseButton;
    auto* button = new juce::ImageButton(); // owned by the window, as the framework expects
    button->setImages(false, false, false, skin::image(f + (maximise ? "4.png" : "1.png")), 1.0f, {},
                      skin::image(f + "3.png"), 1.0f, {}, skin::image(f + "4.png"), 1.0f, {});
    return button;
}

void dialog_lookfeel::positionDocumentWindowButtons(juce::DocumentWindow&, int titleBarX, int titleBarY,
                                                    int titleBarW, int titleBarH,
                                                    juce::Button* minimiseButton,
                                                    juce::Button* maximiseButton, juce::Button* closeButton,
                                                    bool positionTitleBarButtonsOnLeft)
{
    // Seven eighths of the bar height: a 32-pixel bar gives 32 - 4 = 28.
    const int w = titleBarH - titleBarH / 8;
    if (positionTitleBarButtonsOnLeft)
    {
        int x = titleBarX + 4;
        if (closeButton != nullptr)
        {
            closeButton->setBounds(x, titleBarY, w, titleBarH);
            x += w;
        }
        if (minimiseButton != nullptr)
        {
            minimiseButton->setBounds(x + w - 94, titleBarY, 94, titleBarH);
            x += 98;
        }
        if (maximiseButton != nullptr) maximiseButton->setBounds(x, titleBarY, w, titleBarH);
        return;
    }
    // With titleBarX 0, width 1000 and w 28, close spans 965 to 993 and maximise, 94 wide, spans
    // 864 to 958, right-aligned to a w-wide slot. Minimise then spans 832 to 860, 4 pixels left of
    // maximise.
    int x = titleBarX + titleBarW - w - w / 4;
    if (closeButton != nullptr)
    {
        closeButton->setBounds(x, titleBarY, w, titleBarH);
        x -= w + w / 4;
    }
    if (maximiseButton != nullptr)
    {
        maximiseButton->setBounds(x + w - 94, titleBarY, 94, titleBarH);
        x -= 98;
    }
    if (minimiseButton != nullptr) minimiseButton->setBounds(x, titleBarY, w, titleBarH);
}

// The text box starts 12 pixels in and ends h + 12 short of the right edge. For h 30 and w 400
// that is a 16.5-high font in a 346-wide box, with an ellipsis when the name is longer.
void flat_look::drawDocumentWindowTitleBar(juce::DocumentWindow& window, juce::Graphics& g, int w, int h, int,
                                           int, const juce::Image*, bool)
{
    g.fillAll(juce::Colour(0xFF252936));
    g.setColour(juce::Colour(0xFFDCE0EA));
    g.setFont(juce::Font((float)h * 0.55f));
    g.drawText(window.getName(), 12, 0, w - 24 - h, h, juce::Justification::centredLeft, true);
}

void flat_look::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                     bool isMouseOver, bool isButtonDown)
{
    // Half a pixel in keeps the 1-pixel outline drawn below inside the button's bounds.
    const auto area = button.getLocalBounds().toFloat().reduced(0.5f);
    const auto fill = !button.isEnabled() ? juce::Colour(0xFF3A3F52)
                      : isButtonDown      ? juce::Colour(0xFF3E9FD6)
                      : isMouseOver       ? juce::Colour(0xFF5A6180)
                                          : juce::Colour(0xFF4B5169);
    g.setColour(fill);
    g.fillRoundedRectangle(area, 4.0f);
    g.setColour(juce::Colour(0xFF6A7190));
    g.drawRoundedRectangle(area, 4.0f, 1.0f);
}
