// The layers as the build gives them: each folder's code finds the headers of its own folder and of
// the layers below it, and not one above (an include of a higher layer does not compile).
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <map>

namespace
{
const std::map<juce::String, juce::StringArray> below = {
    {"platform", {}},
    {"skin", {"platform"}},
    {"device", {"skin", "platform"}},
    {"presets", {"device", "skin", "platform"}},
    {"soundboard", {"device", "skin", "platform"}},
    {"recorder", {"device", "skin", "platform"}},
    {"pages", {"presets", "soundboard", "recorder", "device", "skin", "platform"}},
    {"control", {"presets", "soundboard", "recorder", "device", "skin", "platform"}},
    {"app", {"pages", "control", "presets", "soundboard", "recorder", "device", "skin", "platform"}},
};

// Whether code of FOLDER finds HEADER (a path below the source folder) through its layer's view.
bool finds(const juce::String& folder, const juce::String& header)
{
    juce::TemporaryFile source(".cpp");
    source.getFile().replaceWithText("#include \"" + header + "\"\n");
    // Missing headers are listed as written instead of failing, found ones by the path found.
    juce::ChildProcess compiler;
    const juce::StringArray command{RX40_CXX_COMPILER, "-MM", "-MG", "-I",
                                    juce::String(RX40_BUILD_DIR) + "/layers/" + folder,
                                    source.getFile().getFullPathName()};
    if (!compiler.start(command)) return false;
    const auto out = compiler.readAllProcessOutput();
    compiler.waitForProcessToFinish(30000);
    return out.contains("/layers/" + folder + "/" + header);
}
} // namespace

TEST(layering, each_folder_sees_its_own_and_the_layers_below)
{
    for (const auto& [folder, lower] : below)
        for (const auto& [other, unused] : below)
        {
            // A header of the other folder, any one.
            const auto headers = juce::File(RX40_SOURCE_DIR).getChildFile(other).findChildFiles(juce::File::findFiles, false, "*.h");
            ASSERT_FALSE(headers.isEmpty()) << other;
            const auto header = other + "/" + headers[0].getFileName();
            const bool allowed = other == folder || lower.contains(other);
            EXPECT_EQ(finds(folder, header), allowed) << folder << " including " << header;
        }
}
