/*
 * Builds the about line and the version report. current_version_facts gathers the program, system,
 * driver, device and data-folder values into a version_facts. version_report_text turns those
 * values into CR LF text. export_version_report writes that text to a file on the desktop and
 * shows a message box whether the write worked or not.
 */
#include "app/version_report.h"
#include "device/devbridge_api.h"
#include "device/device_info.h"
#include "device/hard_panel.h"
#include "platform/data_folder.h"
#include "platform/file_replace.h"
#include "platform/profile_ini.h"
#include "platform/program_folder.h"
#include "platform/system_info.h"
#include "platform/ui_language.h"
#include "skin/tip_box.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
juce::String u8(const char* text)
{
    // Wrapping the literal in CharPointer_UTF8 makes JUCE decode its bytes as UTF-8, so the
    // Chinese literals come out as the right characters.
    return juce::String(juce::CharPointer_UTF8(text));
}

void show_alert(const juce::String& title, const juce::String& text, juce::MessageBoxIconType icon)
{
    skin::without_native_alerts([&] { juce::AlertWindow::showMessageBox(icon, title, text); });
}
} // namespace

juce::String about_text(bool english)
{
    return "Tavri" + (english ? juce::String(" Panel") : u8("控制面板 ")) + platform::program_version();
}

juce::String version_report_text(const version_facts& f, bool english)
{
    juce::String t = (english ? juce::String("Panel:") : u8("控制面板:")) + f.programVersion;
    t << "\r\n\r\n" << u8("设备信息:\r\n");
    // Only the first line follows english; these labels and the section headings stay Chinese in
    // both languages. The five labels match device_info_field values 0 to 4, cast from i.
    const char* labels[5] = {"  名字:", "  型号:", "  固件版本:", "  硬件版本:", "  序列号:"};
    for (int i = 0; i < 5; ++i)
        t << u8(labels[i]) << device_info_text(f.deviceInfo, (device_info_field)i) << "\r\n";
    t << u8("\r\n驱动信息:\r\n") << u8("  驱动版本:") << f.driverVersion << "\r\n"
      << u8("  设备名字:") << "\r\n";
    t << u8("\r\n系统信息:\r\n") << u8("  系统版本:") << f.versionText << "\r\n"
      << u8("  对应系统:") << f.systemName << "\r\n"
      << u8("  系统位数:") << (f.is64 ? u8("64位系统") : u8("32位系统")) << "\r\n";
    t << u8("\r\n程序信息:\r\n") << u8("  数据文件夹:") << f.dataFolder << "\r\n"
      << u8("  设备库:") << f.library << "\r\n";
    return t;
}

version_facts current_version_facts()
{
    version_facts f;
    f.programVersion = platform::program_version();
    const auto v = platform::system_version();
    // Only major and minor appear, for example "10.0".
    f.versionText = juce::String(v.major) + "." + juce::String(v.minor);
    // Systems with a major version below 10 read the .inf under \drv\64; all others read the one
    // under \win10_driver\64.
    const auto driverFile = platform::program_file(
        v.major < 10 ? "\\drv\\64\\tavriAudioDriverPro.inf" : "\\win10_driver\\64\\tavriAudioDriverPro.inf");
    // DriverVer is read from the [Version] section, defaults to empty, and is cut to its first 250
    // characters.
    f.driverVersion =
        platform::get_private_profile_string("Version", "DriverVer", "", driverFile).substring(0, 250);
    f.systemName = platform::system_name(v);
    f.is64 = platform::system_is_64_bit();
    // deviceInfo stays null when there is no hard panel, and version_report_text receives it as
    // null.
    if (auto* link = the_hard_panel()) f.deviceInfo = link->device_info();
    f.dataFolder = platform::data_folder().getFullPathName();
    f.library = devbridge_api::process_binding().in_use();
    return f;
}

juce::File version_report_file(bool english)
{
    return platform::desktop_folder().getChildFile(english ? "VersionInfo.txt" : u8("版本信息.txt"));
}

void export_version_report()
{
    const bool english = platform::ui_is_english();
    const auto file = version_report_file(english);
    // replace_file's result chooses the message: an info box on success, or a warning that gives
    // the full path on failure.
    if (platform::replace_file(file, version_report_text(current_version_facts(), english)))
        show_alert(
            english ? "Tip" : u8("提示"),
            english ? "Version information has been saved to DesktopVersionInfo.txt. Please send this file "
                      "to Tavri customer service"
                    : u8("版本信息保存在桌面\\版本信息.txt，请把此文件发给Tavri客服！"),
            juce::MessageBoxIconType::InfoIcon);
    else // a report that was not written is not announced as saved
        show_alert(english ? "Tip" : u8("提示"),
                   english ? "The version information could not be saved to " + file.getFullPathName()
                           : u8("版本信息无法保存到 ") + file.getFullPathName(),
                   juce::MessageBoxIconType::WarningIcon);
}
