// The panel's remote page as a client on another machine uses it: its push stream (/events,
// server-sent events) and its commands (POST /api/command), with the page's token.
import { EventEmitter } from "node:events";
import http from "node:http";

export class PanelClient extends EventEmitter {
    constructor() {
        super();
        this.config = null;
        this.request = null;
        this.timer = null;
        this.pause = 1000;
    }

    // Follows the panel at CONFIG ({host, port, token}) from now on: "state" and "lists" with
    // each new one, "status" ("ok", "connecting", "wrong token", "unreachable: ...").
    connect(config) {
        this.close();
        this.config = config;
        this.pause = 1000;
        this.open();
    }

    close() {
        clearTimeout(this.timer);
        this.request?.destroy();
        this.request = null;
        this.config = null;
    }

    headers() {
        return { "X-Rx40-Token": String(this.config.token ?? "") };
    }

    open() {
        const config = this.config;
        if (config === null) return;
        this.emit("status", "connecting");
        let buffer = "";
        const request = http.get(
            { host: config.host, port: config.port, path: "/events", headers: this.headers(), timeout: 30000 },
            (response) => {
                if (response.statusCode === 401 || response.statusCode === 403) {
                    response.resume();
                    this.retry("wrong token", 10000);
                    return;
                }
                if (response.statusCode !== 200) {
                    response.resume();
                    this.retry(`unreachable: HTTP ${response.statusCode}`);
                    return;
                }
                this.pause = 1000;
                this.emit("status", "ok");
                response.setEncoding("utf8");
                response.on("data", (chunk) => {
                    buffer += chunk;
                    if (buffer.length > 1 << 20) {
                        request.destroy(); // no event is this long
                        return;
                    }
                    let end;
                    while ((end = buffer.indexOf("\n\n")) >= 0) {
                        this.take(buffer.slice(0, end));
                        buffer = buffer.slice(end + 2);
                    }
                });
                response.on("end", () => this.retry("unreachable: the panel closed the stream"));
                response.on("error", () => {});
            },
        );
        request.on("timeout", () => request.destroy(new Error("no answer")));
        request.on("error", (e) => this.retry(`unreachable: ${e.code ?? e.message}`));
        this.request = request;
    }

    take(block) {
        let event = "message";
        let data = "";
        for (const line of block.split("\n")) {
            if (line.startsWith("event:")) event = line.slice(6).trim();
            else if (line.startsWith("data:")) data += line.slice(5).trim();
        }
        if (event !== "state" && event !== "lists") return;
        try {
            this.emit(event, JSON.parse(data));
        } catch {
            // a damaged event: the next one says it all again
        }
    }

    retry(status, delay) {
        if (this.request === null && this.config === null) return;
        this.request = null;
        this.emit("status", status);
        clearTimeout(this.timer);
        this.timer = setTimeout(() => this.open(), delay ?? this.pause);
        this.pause = Math.min(this.pause * 2, 10000);
    }

    // One command (the arguments of the panel's command line); resolves to the HTTP status.
    run(args) {
        const config = this.config;
        if (config === null) return Promise.resolve(0);
        const body = JSON.stringify(args.map(String));
        return new Promise((resolve) => {
            const request = http.request(
                {
                    host: config.host, port: config.port, path: "/api/command", method: "POST", timeout: 10000,
                    headers: { ...this.headers(), "Content-Type": "text/plain", "Content-Length": Buffer.byteLength(body) },
                },
                (response) => {
                    response.resume();
                    resolve(response.statusCode);
                },
            );
            request.on("timeout", () => request.destroy());
            request.on("error", () => resolve(0));
            request.end(body);
        });
    }
}
