// The rx40panel module for Bitfocus Companion: the panel's actions, its state as feedbacks and
// variables, over the remote page's network access (Companion often runs on another machine).
import base from "@companion-module/base";
import { PanelClient } from "./panel_client.js";

const { InstanceBase, InstanceStatus, runEntrypoint, combineRgb, Regex } = base;

const channels = [1, 2, 3, 4].map((c) => ({ id: c, label: `${c}: ${["Microphone", "Headphones", "Music", "Monitor"][c - 1]}` }));
const modes = ["Preset", "Game", "Broadcast", "Conference", "Sing", "Custom"].map((label, id) => ({ id, label: `${id}: ${label}` }));
const onOff = [
    { id: "toggle", label: "Toggle" },
    { id: "on", label: "On" },
    { id: "off", label: "Off" },
];
const levelSteps = 8;

class Rx40Instance extends InstanceBase {
    async init(config) {
        this.state = null;
        this.client = new PanelClient();
        this.client.on("status", (s) => this.told_status(s));
        this.client.on("state", (s) => this.took_state(s));
        this.setActionDefinitions(this.actions());
        this.setFeedbackDefinitions(this.feedbacks());
        this.setVariableDefinitions(this.variables());
        this.configUpdated(config);
    }

    async destroy() {
        this.client?.close();
    }

    async configUpdated(config) {
        this.config = config;
        if (!config.host || !config.port) {
            this.updateStatus(InstanceStatus.BadConfig, "Host and port needed");
            return;
        }
        this.client.connect({ host: config.host, port: Number(config.port), token: config.token ?? "" });
    }

    getConfigFields() {
        return [
            { type: "static-text", id: "info", width: 12, label: "", value: "In the panel: Remote page, switched on, with network access; its address shows the token." },
            { type: "textinput", id: "host", label: "Panel's computer", width: 8, default: "127.0.0.1", regex: Regex.HOSTNAME },
            { type: "number", id: "port", label: "Port", width: 4, default: 40440, min: 1, max: 65535 },
            { type: "textinput", id: "token", label: "Token", width: 12, default: "" },
        ];
    }

    told_status(status) {
        if (status === "ok") this.updateStatus(InstanceStatus.Ok);
        else if (status === "connecting") this.updateStatus(InstanceStatus.Connecting);
        else if (status === "wrong token") this.updateStatus(InstanceStatus.AuthenticationFailure, "Wrong token");
        else this.updateStatus(InstanceStatus.ConnectionFailure, status);
        if (status !== "ok" && this.state !== null) {
            this.state = null;
            this.checkFeedbacks();
        }
    }

    took_state(state) {
        this.state = state;
        const values = { connected: state.connected ? "yes" : "no", model: state.model ?? "", battery: state.battery ?? "",
            preset: state.preset ?? "", profile: state.profile ?? "", playing: state.playing ?? "", mode: state.mode };
        for (const c of [1, 2, 3, 4]) {
            values[`volume${c}`] = state[`volume${c}`];
            values[`level${c}`] = Math.floor((state[`volume${c}`] * 100) / levelSteps);
            values[`mute${c}`] = state[`mute${c}`] ? "yes" : "no";
        }
        this.setVariableValues(values);
        this.checkFeedbacks();
    }

    async send(args) {
        const status = await this.client.run(args);
        if (status !== 200) this.log("warn", `${args.join(" ")}: ${status === 0 ? "no answer" : "HTTP " + status}`);
    }

    actions() {
        const run = (f) => async (action) => this.send(f(action.options));
        return {
            mute: {
                name: "Mute a level",
                options: [
                    { type: "dropdown", id: "channel", label: "Level", default: 1, choices: channels },
                    { type: "dropdown", id: "what", label: "Mute", default: "toggle", choices: onOff },
                ],
                callback: run((o) => ["--mute", o.channel, o.what]),
            },
            mode: {
                name: "Effect mode",
                options: [{ type: "dropdown", id: "mode", label: "Mode", default: 0, choices: modes }],
                callback: run((o) => ["--mode", o.mode]),
            },
            level: {
                name: "Set or step a level",
                options: [
                    { type: "dropdown", id: "channel", label: "Level", default: 1, choices: channels },
                    { type: "dropdown", id: "change", label: "Change", default: "up", choices: [
                        { id: "up", label: "One step up" }, { id: "down", label: "One step down" }, { id: "set", label: "Set to" }] },
                    { type: "number", id: "value", label: "Value (0-8)", default: 4, min: 0, max: levelSteps },
                ],
                callback: async (action) => {
                    const o = action.options;
                    const now = Number(this.state?.[`volume${o.channel}`] ?? 0);
                    const next = o.change === "set" ? Number(o.value) : now + (o.change === "up" ? 1 : -1);
                    await this.send(["--set", `volume${o.channel}=${Math.max(0, Math.min(levelSteps, next))}`]);
                },
            },
            profile: {
                name: "Apply a profile",
                options: [{ type: "textinput", id: "name", label: "Profile", default: "" }],
                callback: run((o) => ["--profile", "apply", o.name]),
            },
            preset: {
                name: "Library preset",
                options: [{ type: "textinput", id: "which", label: "next, previous or a name", default: "next" }],
                callback: run((o) => ["--preset", o.which]),
            },
            play: {
                name: "Play a sound",
                options: [{ type: "textinput", id: "sound", label: "Sound", default: "" }],
                callback: run((o) => ["--play", o.sound]),
            },
            stop: { name: "Stop sounds", options: [], callback: run(() => ["--stop-sounds"]) },
            board: {
                name: "Sound board hotkeys",
                options: [{ type: "dropdown", id: "what", label: "Hotkeys", default: "toggle", choices: onOff }],
                callback: run((o) => ["--board", o.what]),
            },
        };
    }

    feedbacks() {
        const on = { bgcolor: combineRgb(62, 159, 214), color: combineRgb(255, 255, 255) };
        const is = (f) => (feedback) => this.state !== null && this.state.connected === true && f(feedback.options, this.state);
        return {
            muted: {
                type: "boolean", name: "Level muted", defaultStyle: { bgcolor: combineRgb(224, 90, 79), color: combineRgb(255, 255, 255) },
                options: [{ type: "dropdown", id: "channel", label: "Level", default: 1, choices: channels }],
                callback: is((o, s) => s[`mute${o.channel}`] === true),
            },
            mode: {
                type: "boolean", name: "Effect mode is", defaultStyle: on,
                options: [{ type: "dropdown", id: "mode", label: "Mode", default: 0, choices: modes }],
                callback: is((o, s) => s.mode === Number(o.mode)),
            },
            profile: {
                type: "boolean", name: "Profile is current", defaultStyle: on,
                options: [{ type: "textinput", id: "name", label: "Profile", default: "" }],
                callback: is((o, s) => s.profile === o.name),
            },
            board: {
                type: "boolean", name: "Sound board hotkeys on", defaultStyle: on, options: [],
                callback: (feedback) => this.state !== null && this.state.board === true,
            },
        };
    }

    variables() {
        const list = [
            { variableId: "connected", name: "A device is connected (yes/no)" },
            { variableId: "model", name: "The device's model" },
            { variableId: "battery", name: "A wireless unit's battery (1-6)" },
            { variableId: "mode", name: "The effect mode (0-5)" },
            { variableId: "preset", name: "The library preset last sent" },
            { variableId: "profile", name: "The current profile" },
            { variableId: "playing", name: "The pad whose sound plays" },
        ];
        for (const c of [1, 2, 3, 4]) {
            list.push({ variableId: `volume${c}`, name: `Level ${c} (0-8)` });
            list.push({ variableId: `level${c}`, name: `Level ${c} in percent` });
            list.push({ variableId: `mute${c}`, name: `Level ${c} muted (yes/no)` });
        }
        return list;
    }
}

runEntrypoint(Rx40Instance, []);
