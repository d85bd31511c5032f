/*
 * Runs the panel as a JUCE application. initialise first stops when there is no usable display,
 * then lets a per-user single-instance lock decide whether this copy serves or only hands its
 * request to the copy that already runs. The serving copy builds the look, the properties, the
 * engines and the main window, then the helpers around the engines' control: status feed, remote
 * page, away switch, obs link and switch, and tray icon. After that it hears device events as the
 * link's listener. shutdown takes these down in a set order, so no hook, thread or listener
 * reaches an object that is already gone.
 */
#include "app/plugin_host_app.h"
#include "app/locale_prompt.h"
#include "app/obs_window.h"
#include "app/profiles_window.h"
#include "app/save_failure_notice.h"
#include "control/panel_command.h"
#include "control/panel_commands.h"
#include "device/connected_model.h"
#include "platform/data_folder.h"
#include "platform/diagnostics.h"
#include "platform/display.h"
#include "platform/program_settings.h"
#include "platform/quit_signals.h"
#include "platform/repaint_pump.h"
#include "platform/ui_language.h"
#include "platform/user_settings.h"
#include "skin/tip_box.h"
#include <cstdio>

juce::String PluginHostApp::application_name()
{
    // A value of 1 picks the longer name; any other value picks the plain one.
    return platform::read_pset("profession", 0) == 1
               ? juce::String(juce::CharPointer_UTF8("Tavri控制面板PRO"))
               : juce::String(juce::CharPointer_UTF8("Tavri控制面板"));
}

PluginHostApp::PluginHostApp()
{
    // Diagnostic lines show as they happen, also when standard output is a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
}

juce::PropertiesFile::Options PluginHostApp::properties_options()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "TAVRIRX4";
    options.filenameSuffix = "settings";
    options.osxLibrarySubFolder = "Preferences";
    // The folder name comes from the platform layer, so the file's place follows it; the macOS
    // subfolder counts only there.
    options.folderName = platform::properties_folder_name();
    return options;
}

const juce::String PluginHostApp::getApplicationVersion()
{
    return version();
}

juce::String PluginHostApp::version()
{
    return RX40_VERSION; // the CMake project's
}

const juce::String PluginHostApp::getApplicationName()
{
    return application_name();
}

juce::ApplicationProperties* PluginHostApp::properties()
{
    // dynamic_cast gives null when no application object runs or it is of another type, so callers
    // outside the running application get null rather than a bad pointer.
    auto* app = dynamic_cast<PluginHostApp*>(juce::JUCEApplication::getInstance());
    return app != nullptr ? app->appProperties.get() : nullptr;
}

void PluginHostApp::initialise(const juce::String&)
{
    // Parsed first, because a hidden start and a bare start act differently when another copy
    // already runs.
    const bool hiddenStart =
        panel_command::parse(getCommandLineParameterArray()).what == panel_command::start_hidden;
    // Without a display the problem is printed and the application quits with status 1 before any
    // lock, engine or window exists; shutdown's null checks cover that case.
    if (const auto problem = platform::display_problem(); problem.isNotEmpty())
    {
        std::fprintf(stderr, "%s\n", problem.toRawUTF8());
        setApplicationReturnValue(1);
        quit();
        return;
    }
    // Each later start's connection is answered through answer_command, and watched is read at
    // that moment, so a connection made before the feed exists is given null.
    singleInstance = std::make_unique<platform::single_instance>(
        getApplicationName(),
        [this](platform::local_connection& connection)
        {
            command_channel::serve(
                connection, [](const juce::StringArray& args) { return answer_command(args); },
                watched.load());
        });
    if (singleInstance->another_copy_runs())
    {
        // The login entry beside a copy the user started already: that copy stays as it is.
        if (hiddenStart)
        {
            std::printf("rx40panel runs already: nothing to do\n");
            quit();
            return;
        }
        // A bare second start: the running copy shows its window.
        if (run_command_line(getApplicationName(), {}) == exit_status::ok)
            std::printf("rx40panel runs already: its window is shown\n");
        // This copy quits whether or not the running copy answered; the line above prints only on
        // ok.
        quit();
        return;
    }

    device_parameter_lock();
    // The callback looks the application up at each call rather than capturing this, and a notice
    // goes to the tray only while the window is not seen.
    save_failure_notice::install(
        [](const juce::String& text)
        {
            if (auto* app = dynamic_cast<PluginHostApp*>(juce::JUCEApplication::getInstance()))
                app->notify_if_hidden(platform::tr("无法保存文件", "Could not save a file"), text);
        });
    // Decided here, once: the first start in a new per-user folder copies the shipped files.
    diagnostics::log("data folder: %s", platform::data_folder().getFullPathName().toRawUTF8());

    repaintPump = platform::start_repaint_pump();
    dialogLook.setUsingNativeAlertWindows(true);
    dialogLook.setDefaultSansSerifTypefaceName(juce::CharPointer_UTF8("微软雅黑"));
    // The default look is cleared at the end of shutdown, while dialogLook still exists.
    juce::LookAndFeel::setDefaultLookAndFeel(&dialogLook);

    appProperties = std::make_unique<juce::ApplicationProperties>();
    appProperties->setStorageParameters(properties_options());

    // Hidden only where the tray icon can bring the window back; a desktop that starts its tray
    // beside the panel at login gets a few seconds.
    const bool hidden = hiddenStart && mytrayicon::can_show(5000);
    if (hiddenStart)
        diagnostics::log("window %s", hidden ? "hidden in the tray" : "shown: no tray to hide it in");
    engines = std::make_unique<panel_engines>();
    // The window is given the engines; shutdown resets the window before the engines, so they
    // outlive it.
    mainWindow = std::make_unique<MainHostWindow>(*engines, !hidden);
    mainWindow->setResizable(false, false);
    mainWindow->setTitleBarHeight(34);
    // After the window's: the page shows a new device before the locale prompt asks.
    engines->link.add_listener(this);
    statusFeed = std::make_unique<status_feed>(engines->control);
    // The channel's threads see the feed only once it is built; shutdown clears watched before
    // freeing the feed.
    watched = statusFeed.get();
    remotePage = std::make_unique<remote_page>(engines->control);
    mytrayicon::set_remote_page(remotePage.get());
    awaySwitch = std::make_shared<away_switch>(engines->control);
    // Each session event is posted to the message thread. The weak pointer drops events that
    // arrive after awaySwitch is reset, so a late event calls nothing.
    sessionEvents = platform::session_events::start(
        [weak = std::weak_ptr<away_switch>(awaySwitch)](platform::session_events::kind what)
        {
            juce::MessageManager::callAsync(
                [weak, what]
                {
                    if (auto sw = weak.lock()) sw->happened(what);
                });
        });
    mytrayicon::set_control(&engines->control);
    mytrayicon::set_profiles_manager([this] { profiles_window::run(engines->control, engines->profiles); });
    obsLink = std::make_unique<obs_link>();
    obsSwitch = std::make_unique<obs_switch>(*obsLink, engines->control, engines->profiles);
    obsLink->configure(obs_settings::read());
    mytrayicon::set_obs_manager([this] { obs_window::run(*obsLink, engines->profiles); });
    // The tray icon holds the window's pointer, so shutdown resets the tray before the window.
    trayIcon = std::make_unique<mytrayicon>(mainWindow.get());
    // Unreadable parts of the profiles file are reported once at start, naming the kept copy; the
    // joined problems are cut at 2000 characters so a long list cannot swell the tip.
    if (const auto& problems = engines->profiles.problems(); !problems.isEmpty())
        skin::show_tip_async(
            juce::MessageBoxIconType::WarningIcon,
            platform::tr("配置方案文件中有无法读取的内容（原文件将另存为 ",
                         "Part of the profiles file could not be read (the file will be kept as ") +
                engines->profiles.unread_copy().getFileName() + platform::tr("）：\n", "):\n") +
                problems.joinIntoString("\n").substring(0, 2000));
    if (const auto& problem = devbridge_api::process_binding().load_problem; problem.isNotEmpty())
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon,
                                               platform::tr("提示", "Tip"), problem);

    // A quit asked for by the platform layer takes the same path as the system's own request.
    platform::on_quit_request([this] { systemRequestedQuit(); });
}

void PluginHostApp::shutdown()
{
    if (statusFeed != nullptr) statusFeed->close(); // watchers end, so the channel can
    // The lock goes next, so no new connection comes in; watched is then cleared before the feed
    // it points at is freed.
    singleInstance.reset();
    watched = nullptr;
    statusFeed.reset();
    sessionEvents.reset();
    awaySwitch.reset();
    // The tray's static hooks are cleared before the objects they point at: the remote page, the
    // engines' control, and the obs link the manager lambda uses.
    mytrayicon::set_remote_page(nullptr);
    mytrayicon::set_control(nullptr);
    mytrayicon::set_profiles_manager(nullptr);
    mytrayicon::set_obs_manager(nullptr);
    obsSwitch.reset();
    obsLink.reset();    // its thread ends here
    remotePage.reset(); // its requests wait for the message thread: before the pages go
    trayIcon.reset();   // off the notification area first
    // Removed before the window and engines go, so device_event_happened cannot run while they are
    // torn down.
    if (engines != nullptr) engines->link.remove_listener(this);
    mainWindow.reset();
    engines.reset();
    repaintPump.reset();
    appProperties.reset();
    save_failure_notice::uninstall();
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

void PluginHostApp::anotherInstanceStarted(const juce::String&)
{
    // With no window yet, a show request does nothing.
    if (mainWindow != nullptr) mainWindow->setVisible(true);
}

command_channel::answer PluginHostApp::answer_command(const juce::StringArray& args)
{
    auto* app = dynamic_cast<PluginHostApp*>(juce::JUCEApplication::getInstance());
    const auto command = panel_command::parse(args);
    // A hidden start asks nothing of a copy that already runs, so it gets the default answer. A
    // show request needs no engines.
    if (command.what == panel_command::start_hidden) return {};
    if (command.what == panel_command::show)
    {
        if (app != nullptr) app->anotherInstanceStarted({});
        return {};
    }
    // Every other command drives the engines' control and fails with this text until the engines
    // exist.
    if (app == nullptr || app->engines == nullptr) return {exit_status::failed, "the panel is not ready yet"};
    return run_panel_command(command, app->engines->control);
}

void PluginHostApp::device_event_happened(const device_event& event)
{
    switch (event.what)
    {
    case device_event::information:
        // Runs after the window's own listener, added earlier, has shown the new device.
        locale_prompt();
        break;
    case device_event::library_problem:
        skin::show_tip_async(juce::MessageBoxIconType::WarningIcon, event.text);
        break;
    case device_event::battery:
        // Only a connected model of kind 2 shows its battery level; every other kind shows 0, as
        // does a lost device.
        if (trayIcon != nullptr) trayIcon->show_battery(connected_model_kind() == 2 ? event.level : 0);
        break;
    case device_event::lost:
        if (trayIcon != nullptr) trayIcon->show_battery(0);
        notify_if_hidden(application_name(), platform::tr("设备已断开。", "The device is disconnected."));
        break;
    default:
        break;
    }
}

void PluginHostApp::notify_if_hidden(const juce::String& title, const juce::String& text)
{
    // A shown window says it itself.
    if (trayIcon != nullptr && (mainWindow == nullptr || !mainWindow->isShowing()))
        trayIcon->notify(title, text);
}

void PluginHostApp::systemRequestedQuit()
{
    // The system's request quits at once, asking the user nothing.
    quit();
}
