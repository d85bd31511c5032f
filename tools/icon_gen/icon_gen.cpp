// Draws the program's icon (a microphone on a dark square, as the 32-pixel tray icon shows it) at
// the sizes desktops ask for, and as SVG for any size:
//   icon_gen OUT_DIR  ->  OUT_DIR/SIZExSIZE/rx40panel.png for each size, OUT_DIR/rx40panel.svg
#include <cstdio>
#include <juce_graphics/juce_graphics.h>

namespace
{
const juce::Colour background(0xFF2C343F), microphone(0xFF5BCBFB);

// The shapes in a 32-unit square, as the tray icon draws them.
struct shapes
{
    juce::Rectangle<float> capsule{11.0f, 4.0f, 10.0f, 16.0f};
    juce::Rectangle<float> stem{15.0f, 20.0f, 2.0f, 6.0f};
    juce::Rectangle<float> base{10.0f, 26.0f, 12.0f, 3.0f};
    float corner = 5.0f; // of the background
};

juce::Image draw(int size)
{
    juce::Image image(juce::Image::ARGB, size, size, true);
    juce::Graphics g(image);
    g.addTransform(juce::AffineTransform::scale((float)size / 32.0f));
    const shapes s;
    g.setColour(background);
    g.fillRoundedRectangle(0.0f, 0.0f, 32.0f, 32.0f, s.corner);
    g.setColour(microphone);
    g.fillRoundedRectangle(s.capsule, s.capsule.getWidth() / 2.0f);
    g.fillRect(s.stem);
    g.fillRect(s.base);
    return image;
}

juce::String svg()
{
    const shapes s;
    const auto rect = [](juce::Rectangle<float> r, float radius, juce::Colour c)
    {
        return juce::String::formatted(
            "<rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" rx=\"%g\" fill=\"#%s\"/>", r.getX(), r.getY(),
            r.getWidth(), r.getHeight(), radius, c.toDisplayString(false).toRawUTF8());
    };
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" viewBox=\"0 0 32 32\">" +
           rect({0.0f, 0.0f, 32.0f, 32.0f}, s.corner, background) +
           rect(s.capsule, s.capsule.getWidth() / 2.0f, microphone) + rect(s.stem, 0.0f, microphone) +
           rect(s.base, 0.0f, microphone) + "</svg>\n";
}
} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: icon_gen OUT_DIR\n");
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI framework;
    const juce::File out(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]));
    juce::PNGImageFormat png;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
    {
        const auto file =
            out.getChildFile(juce::String(size) + "x" + juce::String(size)).getChildFile("rx40panel.png");
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::FileOutputStream stream(file);
        if (!stream.openedOk() || !png.writeImageToStream(draw(size), stream))
        {
            std::fprintf(stderr, "icon_gen: cannot write %s\n", file.getFullPathName().toRawUTF8());
            return 1;
        }
    }
    if (!out.getChildFile("rx40panel.svg").replaceWithText(svg()))
    {
        std::fprintf(stderr, "icon_gen: cannot write the SVG\n");
        return 1;
    }
    return 0;
}
