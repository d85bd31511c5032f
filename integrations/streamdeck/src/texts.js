// The words the keys and the property inspectors show, in the panel's language ("zh" or "en"),
// as the panel's remote page names the same things.
export const texts = {
    en: {
        offline: "offline",
        muted: "muted",
        channels: ["Microphone", "Headphones", "Music", "Monitor"],
        modes: ["Preset", "Game", "Broadcast", "Conference", "Sing", "Custom"],
    },
    zh: {
        offline: "未连接",
        muted: "已静音",
        channels: ["麦克风", "耳机", "伴奏", "监听"],
        modes: ["预设", "游戏", "直播", "会议", "唱歌", "自定义"],
    },
};

export function text(language, key) {
    return (texts[language] ?? texts.en)[key] ?? key;
}
