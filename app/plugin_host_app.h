#pragma once
#include "app/main_host_window.h"
#include "app/mytrayicon.h"
#include "app/panel_engines.h"
#include "control/away_switch.h"
#include "control/command_channel.h"
#include "control/obs_switch.h"
#include "control/remote_page.h"
#include "control/status_feed.h"
#include "platform/single_instance.h"
#include "skin/dialog_lookfeel.h"
#include <atomic>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

class PluginHostApp : public juce::JUCEApplication, private device_link::listener
{
  public:
    PluginHostApp();

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    static juce::String version();
    // One copy per user; where the framework's lock cannot guarantee that, our own does.
    // The framework's lock is machine-wide: our own per-user one does the job.
    bool moreThanOneInstanceAllowed() override { return true; }
    void initialise(const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted(const juce::String& commandLine) override;
    void systemRequestedQuit() override;
    void unhandledException(const std::exception*, const juce::String&, int) override {}

    MainHostWindow* window() { return mainWindow.get(); }
    // The per-user properties of the running application; null outside it.
    static juce::ApplicationProperties* properties();
    // Where the per-user properties file lives and how it is written.
    static juce::PropertiesFile::Options properties_options();

    // "Tavri控制面板PRO" when [pset] profession is 1, else "Tavri控制面板".
    static juce::String application_name();

    // A later start's command, on the message thread.
    static command_channel::answer answer_command(const juce::StringArray& args);

  private:
    // The device link's news that the application answers: the locale prompt, the library's
    // problems, the tray's battery.
    void device_event_happened(const device_event& event) override;
    // A desktop notice where the window is not seen: hidden in the tray, or minimised.
    void notify_if_hidden(const juce::String& title, const juce::String& text);

    std::unique_ptr<juce::ApplicationProperties> appProperties;
    dialog_lookfeel dialogLook;
    std::unique_ptr<panel_engines> engines;
    std::unique_ptr<status_feed> statusFeed;
    std::atomic<status_feed*> watched{nullptr}; // the feed, for the channel's threads
    std::unique_ptr<MainHostWindow> mainWindow;
    std::unique_ptr<mytrayicon> trayIcon;
    std::unique_ptr<remote_page> remotePage;
    std::shared_ptr<away_switch> awaySwitch;
    std::unique_ptr<obs_link> obsLink;
    std::unique_ptr<obs_switch> obsSwitch;
    std::unique_ptr<platform::session_events> sessionEvents; // ended before the switch it tells
    std::unique_ptr<platform::single_instance> singleInstance;
    std::unique_ptr<juce::Timer> repaintPump; // where the system needs one (Wine)
};
