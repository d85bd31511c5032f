#include "recorder/mp3_export.h"
#include "platform/code_page.h"
#include "platform/data_folder.h"
#include "platform/dynamic_library.h"
#include "platform/file_replace.h"
#include "platform/program_folder.h"
#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
using init_fn = int (*)();
using set_fn = int (*)(int item, int, const char* path);
using get_fn = int (*)(int item, int* value);

juce::String hex8(uint64_t v)
{
    return juce::String::toHexString((int64_t)(uint32_t)v).toUpperCase().paddedLeft('0', 8);
}

// The path in the system's code page (UTF-8 here) in a zero-filled 2048-byte buffer, at most
// 2000 bytes, cut at a character boundary.
std::vector<char> code_page_path(const juce::String& path)
{
    std::vector<char> buffer(2048, 0);
    const auto bytes = platform::code_page_bytes(path, 2000);
    std::memcpy(buffer.data(), bytes.data(), bytes.size());
    return buffer;
}

// The output's size at the end, for the share done: the take's length at the encoder's bit rate
// (item 15, kbit/s; 128 where it says nothing useful).
double expected_mp3_bytes(const juce::File& wav, int kbps)
{
    if (kbps < 8 || kbps > 640) kbps = 128;
    double seconds = 0;
    if (auto stream = wav.createInputStream())
    {
        juce::WavAudioFormat format;
        if (std::unique_ptr<juce::AudioFormatReader> reader{format.createReaderFor(stream.release(), true)};
            reader != nullptr && reader->sampleRate > 0)
            seconds = (double)reader->lengthInSamples / reader->sampleRate;
    }
    return juce::jmax(1.0, seconds * kbps * 125);
}
} // namespace

juce::File mp3_encoder_file()
{
#if JUCE_WINDOWS
    return platform::program_file("\\mp3.dll");
#else
    return platform::program_file("\\mp3.so");
#endif
}

juce::File export_log_file()
{
    return platform::data_file("\\log.log");
}

int export_mp3(const juce::String& inputPath, const juce::String& outputPath, const export_progress& progress)
{
    auto* library = platform::load_library(mp3_encoder_file());
    const auto lastError = platform::last_load_error();
    juce::MemoryOutputStream log;
    log << juce::String::repeatedString("=", 53) << "\r\n"
        << "load mp3.dll fail?lasterror:" << hex8(lastError) << "\r\n"
        << "loadlibrary return:" << hex8((uint64_t)(uintptr_t)library) << "\r\n";
    platform::append_to_file(export_log_file(), log.toString());
    if (library == nullptr) return -1;
    juce::Logger::outputDebugString("find mp3.dll is ok");

    auto find = [&](const char* name) { return platform::get_proc_address(library, name); };
    auto initializeWork = reinterpret_cast<init_fn>(find("MPGE_initializeWork"));
    auto setConfigure = reinterpret_cast<set_fn>(find("MPGE_setConfigure"));
    auto detectConfigure = reinterpret_cast<init_fn>(find("MPGE_detectConfigure"));
    auto getConfigure = reinterpret_cast<get_fn>(find("MPGE_getConfigure"));
    auto processFrame = reinterpret_cast<init_fn>(find("MPGE_processFrame"));
    auto closeCoder = reinterpret_cast<init_fn>(find("MPGE_closeCoder"));
    auto endCoder = reinterpret_cast<init_fn>(find("MPGE_endCoder"));
    // A library without all seven cannot be driven: a failure, not a call through null.
    if (!initializeWork || !setConfigure || !detectConfigure || !getConfigure || !processFrame ||
        !closeCoder || !endCoder)
    {
        platform::free_library(library);
        return -1;
    }

    initializeWork();
    juce::Logger::outputDebugString(inputPath);
    juce::Logger::outputDebugString(outputPath);
    auto in = code_page_path(inputPath), out = code_page_path(outputPath);
    setConfigure(1, 0, in.data());
    setConfigure(2, 0, out.data());
    const int r = detectConfigure();
    const auto now = juce::Time::getCurrentTime();
    log.reset();
    log << "mp3,convert fail?,detect config return value:" << r << ",time is:" << now.getYear() << "-"
        << now.getMonth() << "-" << now.getDayOfMonth() << "," << now.getHours() << ":" << now.getMinutes()
        << ":" << now.getSeconds() << "\r\n"
        << "infile:\r\n"
        << inputPath << "\r\noutfile:\r\n"
        << outputPath;
    platform::append_to_file(export_log_file(), log.toString());
    if (r != 0) return -1; // the library stays loaded, as before

    int value = 0;
    getConfigure(15, &value);
    const auto expectedBytes = expected_mp3_bytes(juce::File(inputPath), value);
    const juce::File output(outputPath);
    int step = 0;
    bool stopped = false;
    while ((step = processFrame()) == 0)
        if (progress && !progress(juce::jmin(0.99, (double)output.getSize() / expectedBytes)))
        {
            stopped = true;
            break;
        }
    // A write that failed (a full disk) leaves a cut file: a failure, not "the end". A stop skips
    // the close, which would encode the rest of the take first (and keep Cancel waiting for it).
    const bool complete = !stopped && closeCoder() == 0 && step > 0;
    endCoder();
    platform::free_library(library);
    return complete ? 0 : -1;
}
