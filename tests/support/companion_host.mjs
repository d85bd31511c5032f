// Bitfocus Companion's side of a module's connection, for tests, as @companion-module/base's
// host API describes it: the module forked with MODULE_MANIFEST, CONNECTION_ID and
// VERIFICATION_TOKEN and a Node IPC channel; messages {direction: "call"|"response", name,
// payload (EJSON text; plain JSON here), callbackId}. Registration is accepted, init sent with a
// configuration, and every call the module makes is kept.
import { fork } from "node:child_process";

export class CompanionHost {
    constructor(manifest, entrypoint) {
        this.calls = []; // {name, payload, at}
        this.waiting = [];
        this.pending = new Map();
        this.nextId = 1;
        this.child = fork(entrypoint, [], {
            env: { ...process.env, MODULE_MANIFEST: manifest, CONNECTION_ID: "conn1", VERIFICATION_TOKEN: "verify1" },
            stdio: ["ignore", "pipe", "pipe", "ipc"],
        });
        this.output = "";
        this.child.stdout.on("data", (d) => (this.output += d));
        this.child.stderr.on("data", (d) => (this.output += d));
        this.child.on("message", (m) => this.received(m));
    }

    received(m) {
        if (m.direction === "response") {
            const done = this.pending.get(m.callbackId);
            this.pending.delete(m.callbackId);
            done?.({ success: m.success, payload: m.payload ? JSON.parse(m.payload) : undefined });
            return;
        }
        const payload = m.payload ? JSON.parse(m.payload) : undefined;
        this.calls.push({ name: m.name, payload, at: performance.now() });
        if (m.callbackId) {
            // register: accepted; anything else asked of the host: nothing to give.
            this.child.send({ direction: "response", callbackId: m.callbackId, success: true, payload: JSON.stringify(m.name === "register" ? {} : undefined) ?? undefined });
        }
        for (const w of [...this.waiting]) w();
    }

    call(name, payload) {
        const callbackId = this.nextId++;
        return new Promise((resolve) => {
            this.pending.set(callbackId, resolve);
            this.child.send({ direction: "call", name, payload: JSON.stringify(payload), callbackId });
        });
    }

    // The first call named NAME after index FROM that MATCH accepts, or null after TIMEOUT ms.
    waitFor(name, match = () => true, timeout = 5000, from = 0) {
        return new Promise((resolve) => {
            const check = () => {
                const found = this.calls.slice(from).find((c) => c.name === name && match(c.payload));
                if (found) {
                    this.waiting = this.waiting.filter((w) => w !== check);
                    clearTimeout(timer);
                    resolve(found);
                }
            };
            const timer = setTimeout(() => {
                this.waiting = this.waiting.filter((w) => w !== check);
                resolve(null);
            }, timeout);
            this.waiting.push(check);
            check();
        });
    }

    close() {
        this.child.kill();
    }
}
