#pragma once
#include <functional>
#include <juce_core/juce_core.h>

// Converts the take's WAV file to MP3 through the encoder library beside the executable
// ("mp3.dll" on Windows, "mp3.so" here), appending its report to "\log.log". 0 on success,
// -1 on failure (no library, a missing entry point, a rejected configuration, an output that
// could not be written whole). PROGRESS, where given, hears the share done (0 to 1, estimated
// from the output's size) after each step, and stops the export, as a failure, by answering false.
using export_progress = std::function<bool(double)>;
int export_mp3(const juce::String& inputPath, const juce::String& outputPath,
               const export_progress& progress = {});
juce::File mp3_encoder_file();
juce::File export_log_file();
