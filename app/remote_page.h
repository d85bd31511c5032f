#pragma once
#include "app/remote_page_server.h"
#include <future>
#include <juce_events/juce_events.h>

class left_panel;

// The page's single file.
const char* remote_page_html();

// The remote page as the user sets it from the tray menu, kept in set.ini: "remotePage" (0 off,
// the default), "remotePort", "remoteNetwork" (1: every address, with the token) and
// "remoteToken". While on, the panel's state goes to the server every 10 ms when it changed.
class remote_page : private juce::Timer
{
  public:
    static constexpr int default_port = 40440;

    // PAGE: the main page, or null while there is none.
    explicit remote_page(std::function<left_panel*()> page);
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
    void timerCallback() override;
    bool start(juce::String& error);
    void stop();
    std::string network_token() const;

    std::function<left_panel*()> mainPage;
    std::unique_ptr<remote_page_server> server;
    std::future<void> stopped; // a server ending off the message thread
    int ticks = 0;
    juce::String lists;
    mutable std::string token; // network access's, for this session
};
