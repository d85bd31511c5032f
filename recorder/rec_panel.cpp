/*
 * The recorder page records a take through AudioRecorder into a WAV and a FLAC file in the data
 * folder's wav folder. While recording it shows the live waveform; afterwards it shows the FLAC's
 * waveform with a playback marker and plays it through a chain of reader source, transport and
 * player on the shared audio device. Saving to MP3 (from the WAV) or FLAC (a copy) runs as a
 * save_job with a progress window. While that job runs, record and save stay disabled so that a
 * new take cannot delete the files it reads. The job's completion restores both buttons and
 * reports the outcome.
 */
#include "recorder/rec_panel.h"
#include "platform/data_folder.h"
#include "platform/diagnostics.h"
#include "platform/file_replace.h"
#include "platform/ui_language.h"
#include "recorder/mp3_export.h"
#include "recorder/shared_audio_device.h"
#include "skin/image_root.h"
#include <cstdio>

using platform::tr;

namespace
{
const juce::Colour waveColour(0xFF5BCBFB);
// Set by the constructor and cleared by a panel's destructor only while it still points to that
// panel, so the_recorder() never returns a destroyed panel.
recPanel* theRecorder = nullptr;

// The recorder's image sets: 1 over, 2 on, 4 normal, 3 disabled.
void use_set(skin_toggle& button, const juce::String& folder)
{
    button.set_images(folder + "1.png", folder + "2.png", folder + "4.png", folder + "3.png");
}

void message(juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text)
{
    // showMessageBox blocks until the box is closed, so every caller resumes only after the user
    // has seen the message.
    juce::AlertWindow::showMessageBox(icon, title, text);
}
} // namespace

recPanel* the_recorder()
{
    return theRecorder;
}

RecordingThumbnail::RecordingThumbnail()
{
    formatManager.registerBasicFormats();
    thumbnail.addChangeListener(this);
}

RecordingThumbnail::~RecordingThumbnail()
{
    thumbnail.removeChangeListener(this);
}

void RecordingThumbnail::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black.withAlpha(0.3f));
    g.setColour(waveColour);
    if (thumbnail.getTotalLength() > 0.0)
    {
        // The scale is never shorter than 30 seconds: a 6-second take fills the left fifth of the
        // view, and only past 30 s is the whole take squeezed to the width.
        const double end = juce::jmax(30.0, thumbnail.getTotalLength());
        thumbnail.drawChannels(g, getLocalBounds().reduced(2), 0.0, end, 1.0f);
    }
}

DemoThumbnailComp::DemoThumbnailComp(juce::AudioFormatManager& formats, juce::AudioTransportSource& transport)
    : transportSource(transport), thumbnail(512, formats, thumbnailCache)
{
    thumbnail.addChangeListener(this);
    transportSource.addChangeListener(this);
    positionMarker.setFill(juce::Colours::red.withAlpha(0.85f));
    addAndMakeVisible(positionMarker);
}

DemoThumbnailComp::~DemoThumbnailComp()
{
    transportSource.removeChangeListener(this);
    thumbnail.removeChangeListener(this);
}

void DemoThumbnailComp::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    // The marker moves while the take plays: its timer runs from a start to the marker's hiding.
    if (source == &transportSource)
    {
        if (transportSource.isPlaying()) startTimer(25);
    }
    else
        repaint();
}

void DemoThumbnailComp::set_file(const juce::File& file)
{
    if (file.isDirectory()) return;
    // A missing file clears the thumbnail through a null source, so paint shows the placeholder
    // text instead of a stale waveform.
    thumbnail.setSource(file.existsAsFile() ? new juce::FileInputSource(file) : nullptr);
    // With no source the range is 0..0, which seek_to and timerCallback treat as nothing to place
    // the marker on.
    visibleRange = {0.0, juce::jmax(thumbnail.getTotalLength(), 0.0)};
    // Called directly to hide the marker and stop a running timer unless playback or a press is
    // under way.
    timerCallback();
    repaint();
}

void DemoThumbnailComp::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black.withAlpha(0.3f));
    g.setColour(waveColour);
    if (thumbnail.getTotalLength() > 0.0)
    {
        auto area = getLocalBounds();
        // The bottom 4 pixels stay free of the waveform.
        area.removeFromBottom(4);
        thumbnail.drawChannels(g, area.reduced(2), visibleRange.getStart(), visibleRange.getEnd(), 1.0f);
    }
    else
    {
        g.setFont(14.0f);
        g.drawFittedText(juce::String(juce::CharPointer_UTF8("这里显示录音波形")), getLocalBounds(),
                         juce::Justification::centred, 2, 0.7f);
    }
}

void DemoThumbnailComp::seek_to(float x)
{
    // Returns only when both the transport and the view are empty; either one alone lets the seek
    // go ahead.
    if (transportSource.getLengthInSeconds() <= 0 && visibleRange.getLength() <= 0) return;
    // The x position maps linearly onto the visible range. For example, x = 331 in a 662-pixel
    // view over 0..10 s gives 5 s, and a drag left of the view clamps to 0.
    const double t = juce::jmax(0.0, x / getWidth() * visibleRange.getLength() + visibleRange.getStart());
    transportSource.setPosition(t);
}

void DemoThumbnailComp::mouseDown(const juce::MouseEvent& e)
{
    // The timer starts before the seek so the marker follows the press and the drag; timerCallback
    // keeps it running while the button is down.
    startTimer(25);
    seek_to((float)e.x);
}
void DemoThumbnailComp::mouseDrag(const juce::MouseEvent& e)
{
    seek_to((float)e.x);
}
void DemoThumbnailComp::mouseUp(const juce::MouseEvent&)
{
    // Playback starts from the spot chosen by the last seek; the transport's change broadcast then
    // keeps the marker timer going.
    transportSource.start();
}

void DemoThumbnailComp::timerCallback()
{
    // The timer stops itself once neither playback nor a press needs the marker.
    const bool shown = transportSource.isPlaying() || isMouseButtonDown();
    positionMarker.setVisible(shown);
    if (!shown) stopTimer();
    if (shown && visibleRange.getLength() > 0)
    {
        // For example, 2.5 s into a 0..10 s range on a 662-pixel view gives x = 165.5, and the
        // marker is drawn 1.5 px wide, centred there.
        const double x = (transportSource.getCurrentPosition() - visibleRange.getStart()) /
                         visibleRange.getLength() * getWidth();
        positionMarker.setRectangle(juce::Parallelogram<float>(
            juce::Rectangle<float>((float)x - 0.75f, 0.0f, 1.5f, (float)getHeight())));
    }
}

recPanel::recPanel() : deviceManager(shared_audio_device())
{
    setSize(822, 238);
    formatManager.registerBasicFormats();
    // The transport buffers through this thread, so it must run before load_into_transport uses
    // it.
    readAheadThread.startThread();
    fileView.setBounds(80, 40, 662, 120);
    liveView.setBounds(80, 40, 662, 120);
    addChildComponent(fileView);
    addAndMakeVisible(liveView);
    // The recorder writes into the live view's thumbnail, so the live waveform grows as input
    // arrives.
    recorder = std::make_unique<AudioRecorder>(liveView.getAudioThumbnail());

    use_set(recordButton, "record\\rec\\");
    use_set(pauseButton, "record\\pause\\");
    use_set(playButton, "record\\play\\");
    use_set(saveButton, "record\\save\\");
    recordButton.setBounds(80, 180, 82, 26);
    pauseButton.setBounds(200, 180, 82, 26);
    playButton.setBounds(320, 180, 82, 26);
    saveButton.setBounds(440, 180, 82, 26);
    for (auto* b : {&recordButton, &pauseButton, &playButton, &saveButton})
    {
        b->addListener(this);
        addAndMakeVisible(*b);
    }
    // Pause, play and save have nothing to act on until the first take ends.
    pauseButton.setEnabled(false);
    playButton.setEnabled(false);
    saveButton.setEnabled(false);

    player.setSource(&transportSource);
    // Both callbacks share one device: the player plays the transport's output and the recorder
    // receives the input.
    deviceManager.addAudioCallback(&player);
    deviceManager.addAudioCallback(recorder.get());
    theRecorder = this;
}

recPanel::~recPanel()
{
    job.reset(); // a save still running stops (a cancelled export) before its take goes
    if (theRecorder == this) theRecorder = nullptr;
    for (auto* b : {&recordButton, &pauseButton, &playButton, &saveButton})
        b->removeListener(this);
    // Drops the transport's reader on the take before the take's files are deleted.
    show_file({});
    wavPath.deleteFile();
    flacPath.deleteFile();
    // The callbacks are removed before the recorder and the sources they call into are destroyed.
    deviceManager.removeAudioCallback(recorder.get());
    deviceManager.removeAudioCallback(&player);
    recorder.reset();
    transportSource.setSource(nullptr);
    player.setSource(nullptr);
    release_shared_audio_device();
}

void recPanel::load_into_transport(const juce::File& file)
{
    // Order matters: the transport is stopped and detached before readerSource is freed, so it
    // never holds a pointer to a destroyed source.
    transportSource.stop();
    transportSource.setSource(nullptr);
    readerSource.reset();
    auto* reader = file.existsAsFile() ? formatManager.createReaderFor(file) : nullptr;
    // A missing or unreadable file leaves the transport without a source and readerSource null.
    if (reader == nullptr) return;
    readerSource = std::make_unique<juce::AudioFormatReaderSource>(reader, true);
    // Buffers 32768 samples ahead on readAheadThread and passes the file's own rate, so the
    // transport can resample to the device's rate.
    transportSource.setSource(readerSource.get(), 32768, &readAheadThread, reader->sampleRate);
}

void recPanel::show_file(const juce::File& file)
{
    load_into_transport(file);
    fileView.set_file(file);
}

void recPanel::start_take()
{
    reopen_shared_audio_device();
    playButton.setEnabled(false);
    juce::AudioDeviceManager::AudioDeviceSetup setup;
    deviceManager.getAudioDeviceSetup(setup);
    // A setup without an input or output name means the device could not be opened for recording.
    if (setup.inputDeviceName.isEmpty() || setup.outputDeviceName.isEmpty())
    {
        message(juce::MessageBoxIconType::InfoIcon, tr("提示", "Tip"),
                tr("录音模块打开声音设备失败!", "Failed to open audio device for recording module!"));
        reopen_shared_audio_device();
        recordButton.setToggleState(false, juce::dontSendNotification);
        return;
    }
    // take = 1 makes recording() true even before the recorder itself reports recording.
    take = 1;
    // Releases the previous take's reader so its files can be deleted on the next two lines.
    show_file({});
    wavPath.deleteFile();
    flacPath.deleteFile();
    fileView.setVisible(false);
    liveView.setVisible(true);

    const auto stem = take_file_stem(juce::Time::getCurrentTime());
    const auto folder = platform::data_file("\\wav");
    for (const auto& entry : folder.findChildFiles(juce::File::findFilesAndDirectories, true, "*"))
        entry.deleteFile(); // folders only once they are empty
    wavPath = platform::data_file("\\wav\\" + stem + ".wav");
    flacPath = platform::data_file("\\wav\\" + stem + ".flac");
    // start_recording answers false when the files cannot be created or the device has no sample
    // rate, as the message below tells the user.
    if (!recorder->start_recording(wavPath, flacPath))
    {
        // Nothing would be recorded: say so and stay idle instead of showing a take. The last
        // take's files are gone, so there is nothing to save either.
        take = 0;
        saveButton.setEnabled(false);
        recordButton.setToggleState(false, juce::dontSendNotification);
        fileView.setVisible(true);
        liveView.setVisible(false);
        message(
            juce::MessageBoxIconType::WarningIcon, tr("提示", "Tip"),
            tr("无法开始录音: 录音文件无法创建或声音设备没有采样率!",
               "Cannot start recording: the recording files could not be created or the audio device has no "
               "sample rate!"));
        return;
    }
    // The record button now shows the stop images; stop_take puts the rec images back.
    use_set(recordButton, "record\\stop\\");
    saveButton.setEnabled(false);
    pauseButton.setEnabled(true);
}

void recPanel::stop_take()
{
    // Cleared first, so that from here on recording() depends only on the recorder.
    take = 0;
    recorder->stop_recording();
    const auto frames = recorder->recorded_frames(), lost = recorder->dropped_frames();
    diagnostics::log("take frames %lld lost %lld", (long long)frames, (long long)lost);
    std::fflush(stdout);
    liveView.setVisible(false);
    fileView.setVisible(true);
    // The FLAC is loaded for playback and display; the WAV is kept only as the source for an MP3
    // export.
    show_file(flacPath);
    use_set(recordButton, "record\\rec\\");
    use_set(pauseButton, "record\\pause\\");
    playButton.setEnabled(true);
    saveButton.setEnabled(true);
    pauseButton.setEnabled(false);
    recordButton.setToggleState(false, juce::dontSendNotification);
    pauseButton.setToggleState(false, juce::dontSendNotification);
    if (lost > 0)
    {
        // A full buffer dropped audio: the take has gaps, and the user should know.
        const double rate = juce::jmax(1.0, recorder->sample_rate());
        message(juce::MessageBoxIconType::WarningIcon, tr("提示", "Tip"),
                tr("录音时有部分声音未能写入文件 (",
                   "Part of the sound could not be written during the recording (") +
                    juce::String(lost / rate, 2) + tr(" 秒)。", " s)."));
    }
}

void recPanel::stop_if_recording()
{
    if (recording()) stop_take();
}

void recPanel::pause_or_resume()
{
    // The recorder's paused flag changes only while it records; otherwise only the button's image
    // flips.
    if (recorder->paused == 1 && recording())
    {
        if (recorder->recording()) recorder->paused = 0;
        use_set(pauseButton, "record\\pause\\");
    }
    else
    {
        if (recorder->recording()) recorder->paused = 1;
        use_set(pauseButton, "record\\Resume\\");
    }
}

void recPanel::play_or_stop()
{
    if (transportSource.isPlaying())
    {
        transportSource.stop();
        return;
    }
    // Each play rewinds to the start when a file is loaded, so only a click on the waveform plays
    // from a chosen spot.
    if (readerSource != nullptr && transportSource.getLengthInSeconds() > 0) transportSource.setPosition(0);
    transportSource.start();
}

void recPanel::buttonClicked(juce::Button* button)
{
    // The toggles act as push buttons: each click clears the toggle state, and the mode is shown
    // through the image sets instead.
    button->setToggleState(false, juce::dontSendNotification);
    if (button == &recordButton)
    {
        if (recording())
            stop_take();
        else
            start_take();
    }
    else if (button == &pauseButton)
        pause_or_resume();
    else if (button == &playButton)
        play_or_stop();
    else if (button == &saveButton)
        save();
}

void recPanel::save()
{
    juce::FileChooser chooser(tr("请输入要保存的文件名和格式，如xx.mp3 ; xx.flac",
                                 "Please enter the file name and format to save, e.g. xx.mp3 ; xx.flac"),
                              juce::File::getSpecialLocation(juce::File::userDesktopDirectory),
                              "*.mp3;*.flac");
    if (chooser.browseForFileToSave(true)) save_to(chooser.getResult().getFullPathName());
}

void recPanel::save_to(juce::String path)
{
    if (job != nullptr) return; // one save at a time
    // FLAC is chosen only when the name contains .flac and no .mp3, anywhere in the path. For
    // example, a.flac.mp3 stays MP3, and a plain name such as take becomes take.mp3.
    const auto kind = !path.containsIgnoreCase(".mp3") && path.containsIgnoreCase(".flac") ? save_kind::flac
                                                                                           : save_kind::mp3;
    if (kind == save_kind::mp3 && !path.containsIgnoreCase(".mp3")) path << ".mp3";
    const juce::File target(path);
    save_job::work_fn work;
    if (kind == save_kind::flac)
        // The target is replaced only by a take that is there; a failed copy leaves a file
        // already there as it was.
        work = [target, take = flacPath](const auto& progress)
        {
            // Saving onto the take file itself counts as success without any copy.
            return take.existsAsFile() &&
                   (target == take || platform::replace_file_with_copy(target, take, false, progress));
        };
    else
        work = [target, take = wavPath](const auto& progress)
        {
            return take.existsAsFile() &&
                   export_mp3(take.getFullPathName(), target.getFullPathName(), progress) == 0;
        };
    // A new take would delete the files the save reads.
    const bool couldSave = saveButton.isEnabled();
    recordButton.setEnabled(false);
    saveButton.setEnabled(false);
    job = std::make_unique<save_job>(
        path, std::move(work),
        [this, kind, target, couldSave, haveTake = wavPath.existsAsFile()](auto outcome)
        {
            // Resetting the job from inside its own completion works because
            // save_job::threadComplete copies this callback before calling it.
            job.reset();
            recordButton.setEnabled(true);
            saveButton.setEnabled(couldSave);
            save_ended(kind, target, haveTake, outcome);
        });
    job->launchThread(juce::Thread::Priority::low); // the keys and the window come first
}

void recPanel::save_ended(save_kind kind, const juce::File& target, bool haveTake, save_job::outcome outcome)
{
    if (outcome == save_job::saved)
        message(juce::MessageBoxIconType::InfoIcon, tr("消息", "Tip"), tr("保存成功!", "Save succeeded!"));
    else if (kind == save_kind::flac)
    {
        // A cancelled FLAC save shows nothing.
        if (outcome == save_job::failed)
            message(juce::MessageBoxIconType::WarningIcon, tr("消息", "Tip"),
                    tr("保存失败!", "Save failed!"));
    }
    else
    {
        // A cancelled MP3 save shows no message but still reaches the deletion of the target
        // below.
        if (outcome == save_job::failed)
            message(juce::MessageBoxIconType::WarningIcon, tr("错误", "Error"),
                    tr("保存mp3文件失败，您的系统可能存在系统文件缺失。您可以选择保存为Flac格式（文件名加上."
                       "flac后缀），或者联系Tavri客服！",
                       "Failed to save MP3 file. Your system may have missing system files. You can save in "
                       "FLAC format instead (add the .flac suffix to the filename)"));
        // The half-written export (also a cancelled one); without a take it is untouched.
        if (haveTake) target.deleteFile();
    }
}

record_panel::record_panel()
{
    setSize(822, 238);
    // The panel covers the whole page; paint draws the background image beneath it.
    panel.setBounds(0, 0, 822, 238);
    addAndMakeVisible(panel);
}

void record_panel::paint(juce::Graphics& g)
{
    g.drawImageAt(skin::image("PANEL\\rec.jpg"), 0, 0);
}
