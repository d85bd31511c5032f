/*
 * An audio device with no hardware behind it. It reports one sample rate, two channels each way
 * named L and R, and a 512-frame buffer, and its open, start and stop do nothing.
 */
#pragma once
#include <juce_audio_devices/juce_audio_devices.h>

// Just enough of a device for the recorder to read its rate.
struct fake_audio_device : juce::AudioIODevice
{
    double rate;
    // The default rate is 48000. The same value is given by both getAvailableSampleRates and
    // getCurrentSampleRate.
    explicit fake_audio_device(double r = 48000) : juce::AudioIODevice("fake", "fake"), rate(r) {}
    juce::StringArray getOutputChannelNames() override { return {"L", "R"}; }
    juce::StringArray getInputChannelNames() override { return {"L", "R"}; }
    juce::Array<double> getAvailableSampleRates() override { return {rate}; }
    juce::Array<int> getAvailableBufferSizes() override { return {512}; }
    int getDefaultBufferSize() override { return 512; }
    juce::String open(const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
    void close() override {}
    // Always reports open and playing, so code that checks these goes on to read the rate.
    bool isOpen() override { return true; }
    void start(juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return true; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return 512; }
    double getCurrentSampleRate() override { return rate; }
    int getCurrentBitDepth() override { return 16; }
    // 3 sets bits 0 and 1: both of the two named channels are active.
    juce::BigInteger getActiveOutputChannels() const override { return 3; }
    juce::BigInteger getActiveInputChannels() const override { return 3; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }
};
