/*
 * Implements the OBS settings dialog. A panel edits the connection settings (on, host, port and
 * password) and, below them, a scrolling list of rows, each mapping an OBS scene, the catch-all
 * "*" or an output event to a profile. Apply, Return in a field or the on switch writes the
 * settings and reconfigures the link, and a change in any row saves all rows as the store's rule
 * list. The panel registers with both the link and the store: obs_status_changed recolours the
 * status line and fill_rules rebuilds the rows. obs_window hosts the panel through
 * run_tool_window.
 */
#include "app/obs_window.h"
#include "app/tool_window.h"
#include "platform/ui_language.h"

namespace
{
const juce::Colour background(0xFF2E3241), text(0xFFDCE0EA), faint(0xFF9AA0B0), good(0xFF8BD39A),
    bad(0xFFFF9A8A);
using platform::tr;
// Each rule row is 30 pixels tall, and the rules area's height is a multiple of this.
constexpr int row_height = 30;

// Turns a row key into its caption. "*" and the four events get fixed texts. Scene keys show the
// scene name after "scene:", marked when OBS lacks that scene.
juce::String rule_label(const juce::String& key, bool inObs)
{
    if (key == "*") return tr("其他场景", "Any other scene");
    if (key == "event:streamStarted") return tr("开始直播时", "Streaming started");
    if (key == "event:streamStopped") return tr("停止直播时", "Streaming stopped");
    if (key == "event:recordStarted") return tr("开始录制时", "Recording started");
    if (key == "event:recordStopped") return tr("停止录制时", "Recording stopped");
    return key.fromFirstOccurrenceOf("scene:", false, false) +
           (inObs ? "" : tr("（不在 OBS 中）", " (not in OBS)"));
}

// Builds the key that rows use for a rule. An event rule becomes "event:" plus the event, "*"
// stays "*", and any other scene gets "scene:", so scene "Game" becomes "scene:Game".
juce::String rule_key_of(const obs_rule& r)
{
    if (r.event.isNotEmpty()) return "event:" + r.event;
    return r.scene == "*" ? juce::String("*") : "scene:" + r.scene;
}
} // namespace

struct obs_panel::rule_row : juce::Component
{
    juce::String key;
    juce::Label label;
    juce::ComboBox choice;

    rule_row(const juce::String& ruleKey, bool inObs) : key(ruleKey)
    {
        label.setText(rule_label(key, inObs), juce::dontSendNotification);
        // Only scene rows that OBS lacks are faint. "*" and event rows always use the normal text
        // colour.
        label.setColour(juce::Label::textColourId, inObs || !key.startsWith("scene:") ? text : faint);
        addAndMakeVisible(label);
        // The box takes its title from the label, so it names the rule it sets.
        choice.setTitle(label.getText());
        addAndMakeVisible(choice);
    }
    void resized() override
    {
        auto area = getLocalBounds().reduced(0, 2);
        // The label takes the left half of the row and the box the rest, less a 6-pixel gap.
        label.setBounds(area.removeFromLeft(area.getWidth() / 2));
        choice.setBounds(area.withTrimmedLeft(6));
    }
};

obs_panel::obs_panel(obs_link& obsLink, profile_store& profileStore) : link(obsLink), store(profileStore)
{
    const auto now = link.settings();
    onSwitch.setButtonText(tr("连接到 OBS", "Connect to OBS"));
    onSwitch.setColour(juce::ToggleButton::textColourId, text);
    onSwitch.setColour(juce::ToggleButton::tickColourId, text);
    onSwitch.setColour(juce::ToggleButton::tickDisabledColourId, text);
    // The controls start from the stored settings. dontSendNotification keeps the switch from
    // applying anything while the panel is built.
    onSwitch.setToggleState(now.on, juce::dontSendNotification);
    onSwitch.onClick = [this] { apply_settings(); };
    addAndMakeVisible(onSwitch);

    const std::pair<juce::Label*, juce::String> labels[] = {
        {&hostLabel, tr("地址", "Host")},
        {&portLabel, tr("端口", "Port")},
        {&passwordLabel, tr("密码", "Password")},
        {&rulesLabel, tr("切换到配置方案", "Switch to profile")}};
    for (const auto& [label, caption] : labels)
    {
        label->setText(caption, juce::dontSendNotification);
        label->setColour(juce::Label::textColourId, text);
        addAndMakeVisible(*label);
    }
    host.setText(now.host, false);
    host.setTitle(tr("OBS 的地址", "OBS's host"));
    port.setText(juce::String(now.port), false);
    // Allows at most five digits. apply_settings still checks the range, since 99999 passes this
    // filter.
    port.setInputRestrictions(5, "0123456789");
    port.setTitle(tr("OBS 的端口", "OBS's port"));
    password.setPasswordCharacter('*');
    password.setText(now.password, false);
    password.setTitle(tr("OBS 的 WebSocket 密码", "OBS's WebSocket password"));
    for (auto* field : {&host, &port, &password})
    {
        field->onReturnKey = [this] { apply_settings(); };
        addAndMakeVisible(*field);
    }
    for (auto* b : {&applyButton, &closeButton})
    {
        b->setLookAndFeel(&buttonLook);
        b->setColour(juce::TextButton::textColourOffId, juce::Colours::white);
        addAndMakeVisible(*b);
    }
    applyButton.setButtonText(tr("应用", "Apply"));
    applyButton.onClick = [this] { apply_settings(); };
    closeButton.setButtonText(tr("关闭", "Close"));
    closeButton.onClick = [this]
    {
        if (auto* w = findParentComponentOfClass<obs_window>()) w->exitModalState(0);
    };
    status.setColour(juce::Label::textColourId, text);
    addAndMakeVisible(status);
    viewport.setViewedComponent(&rulesArea, false);
    viewport.setScrollBarsShown(true, false);
    addAndMakeVisible(viewport);

    // Listeners are registered before the first status and rule fill.
    link.add_listener(this);
    store.add_listener(this);
    obs_status_changed();
    fill_rules();
    setSize(480, 520);
}

obs_panel::~obs_panel()
{
    // A pending asynchronous update is cancelled before the listeners go, so none runs on a panel
    // being destroyed.
    cancelPendingUpdate();
    store.remove_listener(this);
    link.remove_listener(this);
    // The buttons drop the look-and-feel before buttonLook, a member, is destroyed.
    for (auto* b : {&applyButton, &closeButton})
        b->setLookAndFeel(nullptr);
}

void obs_panel::paint(juce::Graphics& g)
{
    g.fillAll(background);
}

void obs_panel::resized()
{
    auto area = getLocalBounds().reduced(12);
    onSwitch.setBounds(area.removeFromTop(28));
    area.removeFromTop(6);
    for (auto [label, field] : {std::pair<juce::Label*, juce::TextEditor*>{&hostLabel, &host},
                                {&portLabel, &port},
                                {&passwordLabel, &password}})
    {
        auto line = area.removeFromTop(28);
        label->setBounds(line.removeFromLeft(90));
        field->setBounds(line);
        area.removeFromTop(6);
    }
    auto buttons = area.removeFromTop(30);
    applyButton.setBounds(buttons.removeFromRight(110));
    status.setBounds(buttons.withTrimmedRight(8));
    auto bottom = area.removeFromBottom(30);
    closeButton.setBounds(bottom.removeFromRight(110));
    area.removeFromBottom(8);
    area.removeFromTop(10);
    rulesLabel.setBounds(area.removeFromTop(24));
    viewport.setBounds(area);
    // The width leaves room for the vertical scroll bar. The height is rows times 30, so 8 rows
    // give 240 pixels.
    const int width = area.getWidth() - viewport.getScrollBarThickness();
    rulesArea.setSize(width, rows.size() * row_height);
    for (int i = 0; i < rows.size(); ++i)
        rows[i]->setBounds(0, i * row_height, width, row_height);
}

juce::String obs_panel::rule_key(int row) const
{
    // A row out of range gives an empty key.
    return juce::isPositiveAndBelow(row, rows.size()) ? rows[row]->key : juce::String();
}

juce::ComboBox& obs_panel::rule_choice(int row)
{
    return rows[row]->choice;
}

// Maps the link's status strings to captions. "refused: " keeps the reason after its 9 characters,
// and unknown strings are shown unchanged.
juce::String obs_panel::status_text(const juce::String& s)
{
    if (s == "off") return tr("未连接（已关闭）", "Not connected (off)");
    if (s == "connecting") return tr("正在连接...", "Connecting...");
    if (s == "connected") return tr("已连接", "Connected");
    if (s == "wrong password") return tr("密码错误", "Wrong password");
    if (s == "not reachable")
        return tr("无法连接：OBS 未运行或未开启 WebSocket 服务器",
                  "Cannot connect: OBS is not running or its WebSocket server is off");
    if (s == "no answer") return tr("OBS 没有应答", "OBS did not answer");
    if (s == "not obs-websocket 5") return tr("不是 obs-websocket 5 服务器", "Not an obs-websocket 5 server");
    if (s == "connection lost") return tr("连接已断开，正在重连...", "Connection lost, reconnecting...");
    if (s.startsWith("refused: "))
        return tr("OBS 拒绝了连接：", "OBS refused the connection: ") + s.substring(9);
    return s;
}

void obs_panel::obs_status_changed()
{
    const auto now = link.status();
    status.setText(status_text(now), juce::dontSendNotification);
    // Green means connected; the normal text colour means off or connecting; every other status
    // shows in red.
    status.setColour(juce::Label::textColourId,
                     now == "connected" ? good : (now == "off" || now == "connecting" ? text : bad));
}

void obs_panel::apply_settings()
{
    obs_settings s;
    s.on = onSwitch.getToggleState();
    s.host = host.getText().trim();
    // An empty host becomes 127.0.0.1. A port that is unparseable (0) or outside 1–65535, such as
    // "70000", becomes 4455.
    if (s.host.isEmpty()) s.host = "127.0.0.1";
    s.port = port.getText().getIntValue();
    if (s.port <= 0 || s.port > 65535) s.port = 4455;
    // Control characters cannot be typed into OBS's own field either.
    s.password = password.getText().removeCharacters("\r\n\t");
    // The fields are written back so they show the values actually applied.
    host.setText(s.host, false);
    port.setText(juce::String(s.port), false);
    // The settings are stored first, then the link is reconfigured with the same values.
    s.write();
    link.configure(s);
}

void obs_panel::fill_rules()
{
    const auto& rules = store.obs_rules();
    const auto scenes = link.scenes();
    const bool connected = link.status() == "connected";
    // OBS's scenes, then those rules name that OBS does not have (now), any other, the events.
    juce::StringArray keys;
    for (const auto& s : scenes)
        keys.addIfNotAlreadyThere("scene:" + s);
    for (const auto& r : rules)
        if (r.event.isEmpty() && r.scene != "*") keys.addIfNotAlreadyThere(rule_key_of(r));
    // "*" and the events are always added, with no duplicate check. Keys taken from scenes and
    // rules never equal them.
    keys.add("*");
    for (const auto& e : obs_rule::output_events())
        keys.add("event:" + e);

    juce::StringArray current;
    for (auto* row : rows)
        current.add(row->key);
    // Rows are made again only when the keys changed: a choice being made keeps its box.
    if (current != keys)
    {
        rows.clear();
        for (const auto& key : keys)
        {
            // While disconnected, every scene counts as present in OBS, so no row is marked
            // missing.
            const bool inObs =
                !connected || scenes.contains(key.fromFirstOccurrenceOf("scene:", false, false));
            auto* row = rows.add(std::make_unique<rule_row>(key, inObs));
            row->choice.onChange = [this] { save_rules(); };
            rulesArea.addAndMakeVisible(row);
        }
        // Lays out the new rows and resizes the rules area to fit them.
        resized();
    }
    const auto names = store.names();
    for (auto* row : rows)
    {
        juce::String chosen;
        // When several rules share a key, the last one's profile wins.
        for (const auto& r : rules)
            if (rule_key_of(r) == row->key) chosen = r.profile;
        auto& box = row->choice;
        box.clear(juce::dontSendNotification);
        // Id 1 means no switch, and profiles start at id 2. For names {A, B}: chosen B selects
        // index 2 (id 3), and a missing C is added as id 4 and selected at index 3.
        box.addItem(tr("（不切换）", "(no switch)"), 1);
        box.addItemList(names, 2);
        // A rule naming a profile that is gone is kept, and shown as it is.
        if (chosen.isNotEmpty() && !names.contains(chosen)) box.addItem(chosen, names.size() + 2);
        const int index =
            chosen.isEmpty() ? 0 : (names.contains(chosen) ? names.indexOf(chosen) + 1 : names.size() + 1);
        box.setSelectedItemIndex(index, juce::dontSendNotification);
    }
}

void obs_panel::save_rules()
{
    std::vector<obs_rule> next;
    for (auto* row : rows)
    {
        // Id 1 (no switch), or no selection at all (0), adds no rule.
        if (row->choice.getSelectedId() <= 1) continue;
        obs_rule r;
        // The profile is taken from the box's text, so a missing profile kept on the list is saved
        // unchanged.
        r.profile = row->choice.getText();
        if (row->key.startsWith("event:"))
            r.event = row->key.substring(6);
        else
            r.scene = row->key == "*" ? row->key : row->key.substring(6);
        next.push_back(r);
    }
    // The whole rule list is replaced, so rows set to no switch drop their rules.
    store.set_obs_rules(next);
}

obs_window::obs_window(obs_link& link, profile_store& store)
    : juce::DocumentWindow("OBS", background, juce::DocumentWindow::closeButton, true)
{
    // Uses the framework's title bar drawn with windowLook rather than the system's.
    setUsingNativeTitleBar(false);
    setLookAndFeel(&windowLook);
    // The window owns the panel and takes its size from the panel's 480 by 520.
    setContentOwned(new obs_panel(link, store), true);
}

void obs_window::run(obs_link& link, profile_store& store)
{
    // The close button ends this window's modal state with 0.
    run_tool_window<obs_window>(link, store);
}
