// The plugin's actions. Each shows the device's state as the panel pushes it, and does its work
// through the panel's command line; with no panel or no device, its keys say so.
import streamDeck, { SingletonAction } from "@elgato/streamdeck";
import { text } from "./texts.js";

const uuid = (name) => `io.github.rx40panel.${name}`;
const levelSteps = 8; // the record's levels are 0-8

// A key's look while no panel answers or no device is connected.
export function offline_image(language) {
    const label = text(language, "offline");
    const svg =
        `<svg xmlns="http://www.w3.org/2000/svg" width="144" height="144">` +
        `<rect width="144" height="144" fill="#1b1d24"/>` +
        `<circle cx="72" cy="58" r="26" fill="none" stroke="#8a8f9c" stroke-width="8"/>` +
        `<line x1="44" y1="86" x2="100" y2="30" stroke="#8a8f9c" stroke-width="8"/>` +
        `<text x="72" y="122" font-family="sans-serif" font-size="22" fill="#c9ccd4" text-anchor="middle">${label}</text></svg>`;
    return `data:image/svg+xml;charset=utf8,${encodeURIComponent(svg)}`;
}

// As the panel's own label shows a level: whole percent, rounded down.
export function level_percent(value) {
    return Math.floor((value * 100) / levelSteps);
}

class PanelAction extends SingletonAction {
    constructor(panel, name, language) {
        super();
        this.manifestId = uuid(name);
        this.panel = panel;
        this.language = language;
        this.settings = new Map(); // context -> settings
        this.shown = new Map(); // context -> what it shows: "online" or "offline"
    }

    // The look for STATE: { state?: 0|1, title?: string, feedback?: object }.
    look() {
        return {};
    }

    // The command a press runs, or null.
    command() {
        return null;
    }

    available(state) {
        return state !== null && state.connected === true;
    }

    async show(action) {
        const settings = this.settings.get(action.id) ?? {};
        const state = this.panel.state;
        const was = this.shown.get(action.id); // "online", "offline", or undefined when just appeared
        if (!this.available(state)) {
            if (was === "offline") return;
            this.shown.set(action.id, "offline");
            if (was === "online") await action.showAlert(); // lost while shown
            await this.show_offline(action);
            return;
        }
        this.shown.set(action.id, "online");
        if (was === "offline") await this.show_online(action);
        const look = this.look(settings, state);
        if (look.state !== undefined && action.isKey()) await action.setState(look.state);
        if (look.title !== undefined) await action.setTitle(look.title);
        if (look.feedback !== undefined && action.isDial()) await action.setFeedback(look.feedback);
    }

    async show_offline(action) {
        if (action.isKey()) await action.setImage(offline_image(this.language()));
        else await action.setFeedback({ value: text(this.language(), "offline"), indicator: { value: 0 } });
    }

    async show_online(action) {
        if (action.isKey()) await action.setImage(undefined);
    }

    refresh() {
        for (const action of this.actions) this.show(action);
    }

    onWillAppear(ev) {
        this.settings.set(ev.action.id, ev.payload.settings);
        this.shown.delete(ev.action.id);
        return this.show(ev.action);
    }

    onWillDisappear(ev) {
        this.settings.delete(ev.action.id);
        this.shown.delete(ev.action.id);
    }

    onDidReceiveSettings(ev) {
        this.settings.set(ev.action.id, ev.payload.settings);
        return this.show(ev.action);
    }

    async press(action, args) {
        if (args === null) return;
        if (!this.available(this.panel.state)) {
            await action.showAlert();
            return;
        }
        const { status } = await this.panel.run(args);
        if (status !== 0) await action.showAlert();
    }

    onKeyDown(ev) {
        return this.press(ev.action, this.command(ev.payload.settings, this.panel.state));
    }

    // The property inspector asks for the lists it offers.
    async onSendToPlugin(ev) {
        if (ev.payload?.request !== "lists") return;
        const lists = await this.panel.lists();
        await streamDeck.ui.sendToPropertyInspector({ lists }); // to the inspector shown, the one asking
    }
}

function channel_of(settings) {
    const c = Number(settings.channel);
    return Number.isInteger(c) && c >= 1 && c <= 4 ? c : 1;
}

class MuteAction extends PanelAction {
    constructor(panel, language) {
        super(panel, "mute", language);
    }
    look(settings, state) {
        return { state: state[`mute${channel_of(settings)}`] ? 1 : 0 };
    }
    command(settings) {
        return ["--mute", String(channel_of(settings)), "toggle"];
    }
}

class ModeAction extends PanelAction {
    constructor(panel, language) {
        super(panel, "mode", language);
    }
    mode(settings) {
        const m = Number(settings.mode);
        return Number.isInteger(m) && m >= 0 && m <= 5 ? m : 0;
    }
    look(settings, state) {
        return { state: state.mode === this.mode(settings) ? 1 : 0 };
    }
    command(settings) {
        return ["--mode", String(this.mode(settings))];
    }
}

class ProfileAction extends PanelAction {
    constructor(panel, language) {
        super(panel, "profile", language);
    }
    look(settings, state) {
        return { state: settings.profile && state.profile === settings.profile ? 1 : 0 };
    }
    command(settings) {
        return settings.profile ? ["--profile", "apply", String(settings.profile)] : null;
    }
}

class PresetAction extends PanelAction {
    constructor(panel, language) {
        super(panel, "preset", language);
    }
    look(settings, state) {
        return { title: state.preset ?? "" };
    }
    command(settings) {
        const preset = settings.preset ? String(settings.preset) : "next";
        return ["--preset", preset];
    }
}

class PadAction extends PanelAction {
    constructor(panel, language) {
        super(panel, "pad", language);
    }
    available(state) {
        return state !== null; // the sound board plays without a device
    }
    look(settings, state) {
        return { state: settings.sound && state.playing === settings.sound ? 1 : 0 };
    }
    command(settings) {
        return settings.sound ? ["--play", String(settings.sound)] : null;
    }
}

class StopAction extends PanelAction {
    constructor(panel, language) {
        super(panel, "stop", language);
    }
    available(state) {
        return state !== null;
    }
    command() {
        return ["--stop-sounds"];
    }
}

class BoardAction extends PanelAction {
    constructor(panel, language) {
        super(panel, "board", language);
    }
    available(state) {
        return state !== null;
    }
    look(settings, state) {
        return { state: state.board ? 1 : 0 };
    }
    command() {
        return ["--board", "toggle"];
    }
}

class LevelAction extends PanelAction {
    constructor(panel, language) {
        super(panel, "level", language);
    }
    look(settings, state) {
        const c = channel_of(settings);
        const muted = state[`mute${c}`] === true;
        const value = Number(state[`volume${c}`]) || 0;
        const percent = level_percent(value);
        return {
            feedback: {
                title: text(this.language(), "channels")[c - 1],
                value: muted ? text(this.language(), "muted") : `${percent}%`,
                indicator: { value: muted ? 0 : percent },
            },
        };
    }
    command(settings) {
        return ["--mute", String(channel_of(settings)), "toggle"];
    }
    onDialDown(ev) {
        return this.press(ev.action, this.command(ev.payload.settings));
    }
    onTouchTap(ev) {
        return this.press(ev.action, this.command(ev.payload.settings));
    }
    onDialRotate(ev) {
        const state = this.panel.state;
        if (!this.available(state)) return ev.action.showAlert();
        const c = channel_of(ev.payload.settings);
        const now = Number(state[`volume${c}`]) || 0;
        const next = Math.max(0, Math.min(levelSteps, now + Math.sign(ev.payload.ticks)));
        if (next === now) return undefined;
        // Seen at once: the panel's answer follows.
        state[`volume${c}`] = next;
        this.show(ev.action);
        return this.press(ev.action, ["--set", `volume${c}=${next}`]);
    }
}

export function make_actions(panel, language) {
    return [MuteAction, ModeAction, ProfileAction, PresetAction, PadAction, StopAction, BoardAction, LevelAction].map(
        (A) => new A(panel, language),
    );
}
