/*
 * Drives the audio recorder through its device callbacks with a fake device and synthetic stereo
 * blocks, then reads back the WAV and FLAC files it writes to check their length, format and
 * sample values. Each test sets the rate by starting the device, starts a take into two files in a
 * temporary folder, feeds blocks through the IO callback and stops the take. Pausing, the waveform
 * thumbnail and the lost-frame counter are checked along the way. A last test checks the file stem
 * made from a clock time.
 */
#include "recorder/audio_recorder.h"
#include "tests/support/fake_audio_device.h"
#include <gtest/gtest.h>

namespace
{

struct recorder_engine : testing::Test
{
    juce::AudioFormatManager formats;
    juce::AudioThumbnailCache cache{4};
    juce::AudioThumbnail thumbnail{512, formats, cache};
    // Used only for its unique path: SetUp makes a directory there and TearDown deletes it with
    // everything inside.
    juce::TemporaryFile folder;
    // Declared after the thumbnail it is given, so it is built after it; TearDown destroys it
    // first, so the takes are closed before their folder is removed.
    std::unique_ptr<AudioRecorder> recorder = std::make_unique<AudioRecorder>(thumbnail);
    int64_t fed = 0;

    void SetUp() override
    {
        formats.registerBasicFormats();
        folder.getFile().createDirectory();
    }
    void TearDown() override
    {
        recorder.reset();
        folder.getFile().deleteRecursively();
    }
    juce::File file(const char* name) const { return folder.getFile().getChildFile(name); }
    void run_device(double rate)
    {
        // The device is destroyed when this returns, so only what the recorder reads during
        // audioDeviceAboutToStart, such as the rate, carries over.
        fake_audio_device d(rate);
        recorder->audioDeviceAboutToStart(&d);
    }
    // One block whose samples count up from the frames fed so far; returns the outputs.
    std::vector<float> feed(int frames)
    {
        // Outputs start at 1.0 so the tests can see the callback write silence over them.
        std::vector<float> left((size_t)frames), right((size_t)frames), outL((size_t)frames, 1.0f),
            outR((size_t)frames, 1.0f);
        for (int i = 0; i < frames; ++i)
        {
            // Values run from 0 to 0.4995 and wrap every 1000 frames; frame 1836 gives 836 / 2000
            // = 0.418. The right channel is the negation, so swapped channels would show.
            left[(size_t)i] = (float)((fed + i) % 1000) / 2000.0f;
            right[(size_t)i] = -left[(size_t)i];
        }
        const float* in[2] = {left.data(), right.data()};
        // Three outputs with a null middle channel, which the callback has to skip.
        float* out[3] = {outL.data(), nullptr, outR.data()};
        recorder->audioDeviceIOCallbackWithContext(in, 2, out, 3, frames, {});
        fed += frames;
        outL.insert(outL.end(), outR.begin(), outR.end());
        return outL;
    }
    std::unique_ptr<juce::AudioFormatReader> read(const char* name)
    {
        return std::unique_ptr<juce::AudioFormatReader>(formats.createReaderFor(file(name)));
    }
};
} // namespace

TEST_F(recorder_engine, nothing_is_recorded_without_a_rate_a_folder_or_a_take)
{
    // No take: the outputs are silenced and nothing is counted.
    recorder->paused = 1; // a pause before recording changes nothing
    for (float v : feed(256))
        EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(recorder->recorded_frames(), 0);

    recorder->paused = 0;
    EXPECT_FALSE(recorder->start_recording(file("a.wav"), file("a.flac"))); // no device yet
    EXPECT_FALSE(file("a.wav").exists());
    run_device(48000);
    // With a rate set, a folder that does not exist still makes the start fail and leaves no take
    // running.
    EXPECT_FALSE(recorder->start_recording(file("missing/a.wav"), file("missing/a.flac")));
    EXPECT_FALSE(recorder->recording());
    recorder->audioDeviceStopped();
    // Stopping the device clears the rate back to zero.
    EXPECT_EQ(recorder->sample_rate(), 0.0);
}

TEST_F(recorder_engine, start_and_stop_at_once_leaves_two_empty_files)
{
    run_device(44100);
    ASSERT_TRUE(recorder->start_recording(file("a.wav"), file("a.flac")));
    EXPECT_TRUE(recorder->recording());
    recorder->stop_recording();
    for (auto* name : {"a.wav", "a.flac"})
    {
        auto r = read(name);
        ASSERT_NE(r, nullptr) << name;
        // A take with no blocks still leaves readable files: 16-bit, two channels, at the device
        // rate, with zero frames.
        EXPECT_EQ(r->lengthInSamples, 0) << name;
        EXPECT_EQ(r->numChannels, 2u) << name;
        EXPECT_EQ(r->sampleRate, 44100.0) << name;
        EXPECT_EQ(r->bitsPerSample, 16u) << name;
    }
}

TEST_F(recorder_engine, paused_blocks_are_left_out_and_outputs_stay_silent)
{
    run_device(48000);
    ASSERT_TRUE(recorder->start_recording(file("b.wav"), file("b.flac")));
    std::vector<float> kept;
    auto keep = [&](int frames)
    {
        // Expected values come from the frame count at the time of each block, so they jump across
        // the paused gap: kept[1024] holds frame 1836's value, 0.418.
        const int64_t first = fed;
        for (float v : feed(frames))
            EXPECT_EQ(v, 0.0f);
        for (int64_t i = first; i < first + frames; ++i)
            kept.push_back((float)(i % 1000) / 2000.0f);
    };
    keep(512);
    keep(512);
    recorder->paused = 1;
    feed(512);
    feed(300);
    recorder->paused = 0;
    keep(700);
    // 512 + 512 + 700 frames were kept; the 512 + 300 paused frames are not counted.
    EXPECT_EQ(recorder->recorded_frames(), 1724);
    recorder->feed_waveform(); // the page's timer does this on the message thread
    EXPECT_NEAR((double)thumbnail.getNumSamplesFinished(), 1724, 512); // in steps of its resolution
    recorder->stop_recording();
    // Stopping a take also clears the pause flag.
    EXPECT_EQ(recorder->paused, 0);

    for (auto* name : {"b.wav", "b.flac"})
    {
        auto r = read(name);
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(r->lengthInSamples, 1724) << name;
        juce::AudioBuffer<float> got(2, 1724);
        r->read(&got, 0, 1724, 0, true, true);
        // Every 97th frame is compared in both files, within one 16-bit step (1/32768), and the
        // right channel must be the negation.
        for (int i = 0; i < 1724; i += 97)
        {
            EXPECT_NEAR(got.getSample(0, i), kept[(size_t)i], 1.0 / 32768) << name << " " << i;
            EXPECT_NEAR(got.getSample(1, i), -kept[(size_t)i], 1.0 / 32768) << name << " " << i;
        }
    }
    // No block was too big for the FIFO, so nothing was lost.
    EXPECT_EQ(recorder->dropped_frames(), 0);
}

TEST_F(recorder_engine, a_block_that_cannot_fit_is_counted_as_lost)
{
    run_device(48000);
    ASSERT_TRUE(recorder->start_recording(file("c.wav"), file("c.flac")));
    feed(AudioRecorder::fifo_samples + 100); // more than a FIFO holds: lost in both files
    // The time lost is that of one file, not the sum of both.
    EXPECT_EQ(recorder->dropped_frames(), AudioRecorder::fifo_samples + 100);
    recorder->stop_recording();
}

TEST(take_names, from_the_clock)
{
    // The stem joins the zero-based month, then day, hour, minute and second with no padding:
    // month index 2, day 9, 14:05:07 gives data291457. The year is not used.
    EXPECT_EQ(take_file_stem(juce::Time(2026, 0, 1, 0, 0, 0)), "data01000");
    EXPECT_EQ(take_file_stem(juce::Time(2026, 2, 9, 14, 5, 7)), "data291457");
}
