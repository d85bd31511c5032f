#include "control/remote_page.h"
#include "control/panel_commands.h"
#include "platform/diagnostics.h"
#include "platform/program_settings.h"
#include "platform/ui_language.h"
#include "skin/tip_box.h"
#include <openssl/rand.h>

namespace
{
int port_setting()
{
    const int port = platform::read_sset("remotePort", remote_page::default_port);
    return port > 0 && port < 65536 ? port : remote_page::default_port;
}

// The token for network access: made once, from the system's random source, and kept.
std::string token_setting()
{
    auto token = platform::read_sset_text("remoteToken");
    if (token.length() >= 32 && token.containsOnly("0123456789abcdef")) return token.toStdString();
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) return {}; // no token: network access stays refused
    token = juce::String::toHexString(bytes, sizeof bytes, 0);
    platform::write_sset("remoteToken", token);
    return token.toStdString();
}
} // namespace

juce::String remote_page::failure_text(const juce::String& error)
{
    return platform::tr("远程控制页面无法开启：", "The remote page could not start: ") + error;
}

remote_page::remote_page(panel_control& panelControl) : control(panelControl)
{
    control.add_listener(this);
    // Switched on before: an OBS dock or a phone counts on it, so a port now in use is told.
    juce::String error;
    if (platform::read_sset("remotePage", 0) == 1 && !start(error))
    {
        diagnostics::log("remote page: %s", error.toRawUTF8());
        skin::show_tip_async(juce::MessageBoxIconType::WarningIcon, failure_text(error));
    }
}

remote_page::~remote_page()
{
    control.remove_listener(this);
    stop();
    if (stopped.valid()) stopped.wait();
}

bool remote_page::network() const
{
    return platform::read_sset("remoteNetwork", 0) == 1;
}

bool remote_page::start(juce::String& error)
{
    remote_access::settings access;
    access.port = port_setting();
    access.network = network();
    if (access.network) access.token = network_token();
    auto s = std::make_unique<remote_page_server>(
        access,
        [this](const juce::StringArray& args)
        { return run_panel_command(panel_command::parse(args), control); },
        remote_page_html());
    std::string why;
    if (!s->start(why))
    {
        error = juce::String(why);
        return false;
    }
    server = std::move(s);
    diagnostics::log("remote page: %s", address().toRawUTF8());
    state = status_json(control.state(), false).toStdString();
    lists = lists_json(control.lists()).toStdString();
    server->publish(state, lists);
    return true;
}

void remote_page::stop()
{
    if (server == nullptr) return;
    // The port is free at once; its workers may take the time-out to end: not on the message
    // thread.
    server->stop_listening();
    if (stopped.valid()) stopped.wait();
    stopped = std::async(std::launch::async,
                         [s = std::shared_ptr<remote_page_server>(std::move(server))] { s->stop(); });
}

bool remote_page::set_on(bool on, juce::String& error)
{
    stop();
    platform::write_sset("remotePage", on ? "1" : "0");
    return !on || start(error);
}

bool remote_page::set_network(bool on, juce::String& error)
{
    platform::write_sset("remoteNetwork", on ? "1" : "0");
    if (!this->on()) return true;
    stop();
    return start(error);
}

std::string remote_page::network_token() const
{
    // Read or made once a session: where set.ini cannot be written (a full disk) a token made
    // again would not be the one the server checks.
    if (token.empty()) token = token_setting();
    return token;
}

juce::String remote_page::address() const
{
    const auto port = juce::String(port_setting());
    if (!network()) return "http://127.0.0.1:" + port + "/";
    return "http://" + juce::IPAddress::getLocalAddress().toString() + ":" + port +
           "/?token=" + juce::String(network_token());
}

void remote_page::state_changed()
{
    if (server == nullptr) return;
    state = status_json(control.state(), false).toStdString();
    server->publish(state, lists);
}

void remote_page::lists_changed()
{
    if (server == nullptr) return;
    lists = lists_json(control.lists()).toStdString();
    server->publish(state, lists);
}
