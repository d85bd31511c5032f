#include "platform/data_folder.h"
#include "platform/file_replace.h"
#include "platform/program_folder.h"

namespace platform
{
namespace
{
const char* const dataSubFolders[] = {"setting", "sound", "wav"};
// What the program folder ships for a new data folder: its settings files and its sounds.
const char* const shippedSubFolders[] = {"setting", "sound"};

bool can_create_files_in(const juce::File& folder)
{
    if (!folder.isDirectory() && !folder.createDirectory().wasOk()) return false;
    const auto probe = folder.getNonexistentChildFile(".rx40panel-write-test", {}, false);
    if (!probe.create().wasOk()) return false;
    probe.deleteFile();
    return true;
}

// The shipped files go into a folder beside the new one, which then takes its name: a start cut
// short leaves no half-filled data folder, and the copy is made once only.
void create_with_defaults(const juce::File& programFolder, const juce::File& dataFolder)
{
    // Named for this process: a command-line start may be making the same folder.
    const auto staging = dataFolder.getSiblingFile(dataFolder.getFileName() + ".new-" +
                                                   juce::String::toHexString(juce::Random().nextInt64()));
    juce::Array<juce::File> failed;
    for (const auto* sub : shippedSubFolders)
    {
        const auto to = staging.getChildFile(sub);
        to.createDirectory();
        for (const auto& from :
             programFolder.getChildFile(sub).findChildFiles(juce::File::findFiles, false, "*"))
            if (!replace_file_with_copy(to.getChildFile(from.getFileName()), from, false))
                failed.add(dataFolder.getChildFile(sub).getChildFile(from.getFileName()));
    }
    if (!staging.moveFileTo(dataFolder))
    {
        // Not even the folder: every later save will say so, with its own path.
        staging.deleteRecursively();
        dataFolder.createDirectory();
    }
    for (const auto& f : failed)
        report_save_failure(f);
}
} // namespace

data_folder_choice choose_data_folder(const juce::File& programFolder, const juce::File& perUserFolder)
{
    if (can_create_files_in(programFolder.getChildFile("setting"))) return {programFolder, false};
    if (!perUserFolder.isDirectory()) create_with_defaults(programFolder, perUserFolder);
    for (const auto* sub : dataSubFolders)
        perUserFolder.getChildFile(sub).createDirectory();
    return {perUserFolder, true};
}

juce::File data_folder()
{
    static const auto choice = choose_data_folder(program_folder(), per_user_data_folder());
    return choice.folder;
}

juce::File data_file(const juce::String& subPath)
{
    return child_of(data_folder(), subPath);
}
} // namespace platform
