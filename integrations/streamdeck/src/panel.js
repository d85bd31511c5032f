// The running panel, reached as a script reaches it: its own program. "--status --watch" prints
// the state as a JSON line now and at each change, and ends when the panel does; a command is the
// program started with its arguments. Only the same user's panel answers, and no port is opened.
import { execFile, spawn } from "node:child_process";
import { EventEmitter } from "node:events";
import { createInterface } from "node:readline";

// The status form this plugin reads ("interface" in the JSON).
export const interfaceVersion = 1;

export class Panel extends EventEmitter {
    /**
     * @param {string} program the panel's executable
     * @param {{retryMs?: number, longestRetryMs?: number}} [options]
     */
    constructor(program, options = {}) {
        super();
        this.program = program;
        this.state = null; // the last state, null while no panel answers
        this.retryMs = options.retryMs ?? 500;
        this.longestRetryMs = options.longestRetryMs ?? 2000;
        this.pause = this.retryMs;
        this.watcher = null;
        this.timer = null;
        this.stopped = false;
    }

    // Follows the panel's state until stop(): "state" with each new one, "offline" once when the
    // panel is gone (or never came), and the watch started again after a short pause.
    start() {
        this.stopped = false;
        this.watch();
    }

    stop() {
        this.stopped = true;
        clearTimeout(this.timer);
        this.watcher?.kill();
        this.watcher = null;
    }

    watch() {
        if (this.stopped) return;
        let child;
        try {
            child = spawn(this.program, ["--status", "--watch"], { stdio: ["ignore", "pipe", "ignore"], windowsHide: true });
        } catch {
            this.lost();
            return;
        }
        this.watcher = child;
        child.on("error", () => {}); // no such program: "exit" follows
        createInterface({ input: child.stdout }).on("line", (line) => {
            let state;
            try {
                state = JSON.parse(line);
            } catch {
                return;
            }
            if (state === null || typeof state !== "object" || state.interface !== interfaceVersion) return;
            this.pause = this.retryMs;
            this.state = state;
            this.emit("state", state);
        });
        child.on("close", () => {
            if (this.watcher === child) this.watcher = null;
            this.lost();
        });
    }

    lost() {
        if (this.state !== null || !this.toldOffline) {
            this.state = null;
            this.toldOffline = true;
            this.emit("offline");
        }
        if (this.stopped) return;
        clearTimeout(this.timer);
        this.timer = setTimeout(() => this.watch(), this.pause);
        this.pause = Math.min(this.pause * 2, this.longestRetryMs);
    }

    /**
     * A command to the running panel, e.g. ["--mute", "1", "toggle"].
     * @returns {Promise<{status: number, output: string}>} the program's exit status (0 done,
     *   2 bad command, 3 no panel, 4 no device) and what it printed
     */
    run(args) {
        return new Promise((resolve) => {
            execFile(this.program, args, { windowsHide: true, timeout: 10000 }, (error, stdout, stderr) => {
                const status = error === null ? 0 : typeof error.code === "number" ? error.code : 3;
                resolve({ status, output: status === 0 ? stdout : stderr });
            });
        });
    }

    // What can be chosen (presets, pads, profiles, the panel's language), or null.
    async lists() {
        const { status, output } = await this.run(["--lists"]);
        if (status !== 0) return null;
        try {
            return JSON.parse(output);
        } catch {
            return null;
        }
    }
}
