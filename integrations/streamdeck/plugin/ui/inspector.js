// Each action's one setting, in the application's language; saved as it is chosen. The lists
// (profiles, presets, sounds) come from the running panel through the plugin.
const texts = {
    en: {
        channel: "Level", mode: "Mode", profile: "Profile", preset: "Preset", sound: "Sound",
        next: "Next", previous: "Previous", named: "By name:",
        channels: ["Microphone", "Headphones", "Music", "Monitor"],
        modes: ["Preset", "Game", "Broadcast", "Conference", "Sing", "Custom"],
        noPanel: "Start rx40panel to choose from its lists.",
    },
    zh: {
        channel: "音量", mode: "模式", profile: "配置方案", preset: "预设", sound: "音效",
        next: "下一个", previous: "上一个", named: "按名称：",
        channels: ["麦克风", "耳机", "伴奏", "监听"],
        modes: ["预设", "游戏", "直播", "会议", "唱歌", "自定义"],
        noPanel: "启动 rx40panel 后可从其列表中选择。",
    },
};

let socket, context, settings = {}, t = texts.en, kind = "";

function save() {
    socket.send(JSON.stringify({ event: "setSettings", context, payload: settings }));
}

function field(caption, control) {
    const label = document.createElement("label");
    label.append(caption, control);
    document.getElementById("form").append(label);
    return control;
}

function select(caption, options, value, key, asNumber) {
    const s = document.createElement("select");
    options.forEach(([v, text]) => s.append(new Option(text, v)));
    s.value = String(value);
    s.id = key;
    s.onchange = () => {
        settings[key] = asNumber ? Number(s.value) : s.value;
        save();
    };
    return field(caption, s);
}

function named(caption, key, fallback) {
    const input = document.createElement("input");
    input.id = key;
    input.value = settings[key] ?? fallback;
    input.setAttribute("list", "choices");
    input.onchange = () => {
        settings[key] = input.value.trim();
        save();
    };
    return field(caption, input);
}

function build() {
    if (kind === "mute" || kind === "level") {
        settings.channel ??= 1;
        select(t.channel, t.channels.map((n, i) => [i + 1, `${i + 1} ${n}`]), settings.channel, "channel", true);
    } else if (kind === "mode") {
        settings.mode ??= 0;
        select(t.mode, t.modes.map((n, i) => [i, `${i} ${n}`]), settings.mode, "mode", true);
    } else if (kind === "profile") {
        named(t.profile, "profile", "");
    } else if (kind === "preset") {
        settings.preset ??= "next";
        named(t.preset, "preset", "next");
    } else if (kind === "pad") {
        named(t.sound, "sound", "");
    }
    if (["mute", "level", "mode", "preset"].includes(kind)) save(); // the default is a choice too
}

function offer(lists) {
    const choices = document.getElementById("choices");
    choices.replaceChildren();
    if (!lists) {
        document.getElementById("note").textContent = kind === "profile" || kind === "preset" || kind === "pad" ? t.noPanel : "";
        return;
    }
    const names = kind === "profile" ? lists.profiles : kind === "pad" ? lists.pads : kind === "preset" ? ["next", "previous", ...lists.presets] : [];
    (names ?? []).forEach((n) => choices.append(new Option(n)));
}

// Called by the Stream Deck application with the inspector's connection.
window.connectElgatoStreamDeckSocket = (port, uuid, registerEvent, info, actionInfo) => {
    const application = JSON.parse(info).application ?? {};
    t = String(application.language ?? "en").startsWith("zh") ? texts.zh : texts.en;
    const action = JSON.parse(actionInfo);
    context = uuid;
    settings = action.payload?.settings ?? {};
    kind = String(action.action ?? "").replace("io.github.rx40panel.", "");
    document.documentElement.lang = t === texts.zh ? "zh" : "en";
    socket = new WebSocket(`ws://127.0.0.1:${port}`);
    socket.onopen = () => {
        socket.send(JSON.stringify({ event: registerEvent, uuid }));
        build();
        socket.send(JSON.stringify({ event: "sendToPlugin", action: action.action, context: uuid, payload: { request: "lists" } }));
    };
    socket.onmessage = (m) => {
        const message = JSON.parse(m.data);
        if (message.event === "sendToPropertyInspector") offer(message.payload?.lists);
    };
};
