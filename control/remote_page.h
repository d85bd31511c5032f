#pragma once
#include "control/panel_control.h"
#include "control/remote_page_server.h"
#include <future>
#include <juce_events/juce_events.h>

// The page's single file.
const char* remote_page_html();

// The remote page as the user sets it from the tray menu, kept in set.ini: "remotePage" (0 off,
// the default), "remotePort", "remoteNetwork" (1: every address, with the token) and
// "remoteToken". While on, each change of the panel's state goes to the server as it happens.
class remote_page : private panel_control::listener
{
  public:
    static constexpr int default_port = 40440;

    // Runs the page's commands through CONTROL and shows its state.
    explicit remote_page(panel_control& control);
    ~remote_page() override;

    bool on() const { return server != nullptr; }
    bool network() const;
    // Switch it, or its network access, and keep the choice; false with ERROR for the user
    // (the port in use) when it could not start.
    bool set_on(bool on, juce::String& error);
    bool set_network(bool on, juce::String& error);
    // The address to open or copy: loopback, or this machine's network address with the token.
    juce::String address() const;
    // What the user is told when it cannot start.
    static juce::String failure_text(const juce::String& error);

  private:
    void state_changed() override;
    void lists_changed() override;
    bool start(juce::String& error);
    void stop();
    std::string network_token() const;

    panel_control& control;
    std::unique_ptr<remote_page_server> server;
    std::future<void> stopped; // a server ending off the message thread
    std::string state, lists;
    mutable std::string token; // network access's, for this session
};
