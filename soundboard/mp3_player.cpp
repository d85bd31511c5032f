/*
 * Loads the MP3 player library at run time and looks up its entry points. Any entry point it lacks
 * is left null, so the wrappers can check each before calling.
 */
#include "soundboard/mp3_player.h"
#include "platform/program_folder.h"

juce::File mp3_player::default_file()
{
#if JUCE_WINDOWS
    return platform::program_folder().getChildFile("libmp3.dll");
#else
    return platform::program_folder().getChildFile("libmp3.so");
#endif
}

void mp3_player::bind(const juce::File& library)
{
    // Unbinding first frees a library already loaded, so binding twice does not keep two modules
    // open.
    unbind();
    module = platform::load_library(library);
    if (module == nullptr) return;
    Load = reinterpret_cast<load_fn>(platform::get_proc_address(module, "Load"));
    Play = reinterpret_cast<call_fn>(platform::get_proc_address(module, "Play"));
    Stop = reinterpret_cast<call_fn>(platform::get_proc_address(module, "Stop"));
    SetVolume = reinterpret_cast<volume_fn>(platform::get_proc_address(module, "SetVolume"));
    KeepOutputOpen = reinterpret_cast<keep_fn>(platform::get_proc_address(module, "KeepOutputOpen"));
    IsPlaying = reinterpret_cast<call_fn>(platform::get_proc_address(module, "IsPlaying"));
}

void mp3_player::unbind()
{
    if (module != nullptr) platform::free_library(module);
    module = nullptr;
    Load = nullptr;
    Play = Stop = nullptr;
    SetVolume = nullptr;
    KeepOutputOpen = nullptr;
    IsPlaying = nullptr;
}

void mp3_player::play(const juce::String& path, int level) const
{
    // Stopping first ends any sound still playing before the new file is loaded; the level is set
    // before Play so the new sound starts at it.
    stop();
    if (Load != nullptr)
    {
        const auto utf16 = path.toUTF16();
        Load(reinterpret_cast<const char16_t*>(utf16.getAddress()));
    }
    set_level(level);
    if (Play != nullptr) Play();
}
