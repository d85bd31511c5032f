// The Companion module against the real panel's remote page with network access and its token,
// through a stand-in of Companion (tests/support/companion_host.mjs): it connects, an action
// reaches the device as one record, feedbacks and variables follow the device, a level steps,
// and a wrong token is told in the module's status.
//   node companion_module.mjs MODULE_FOLDER PROGRAM_FOLDER TOKEN
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { CompanionHost } from "../support/companion_host.mjs";

const [folder, programFolder, token] = process.argv.slice(2);
const devsim = (...args) => execFileSync(join(programFolder, "rx40-devsim"), args, { encoding: "utf8" });
const records = () => devsim("log").split("\n").filter((l) => l.startsWith("SendUIPara ")).map((l) => Buffer.from(l.split(" ")[1], "hex"));
const fail = (what) => {
    console.log("FAIL:", what);
    console.log(host.output.slice(-2000));
    host.close();
    process.exit(1);
};
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Started as Companion starts it: the entry point its manifest names, from the manifest's folder.
const manifest = join(folder, "companion/manifest.json");
const entrypoint = join(folder, "companion", JSON.parse(readFileSync(manifest, "utf8")).runtime.entrypoint);
const host = new CompanionHost(manifest, entrypoint);
if (!(await host.waitFor("register", () => true, 10000))) fail("the module did not register");
const config = { host: "127.0.0.1", port: 40440, token };
const init = await host.call("init", { label: "rx40", isFirstInit: false, config, secrets: {}, lastUpgradeIndex: -1, feedbacks: {}, actions: {} });
if (!init.success) fail("init: " + JSON.stringify(init.payload));
if (!(await host.waitFor("set-status", (p) => p.status === "ok", 10000))) fail("not connected: " + JSON.stringify(host.calls.filter((c) => c.name === "set-status")));
if (!(await host.waitFor("setVariableValues", (p) => p.newValues.some((v) => v.id === "model" && v.value === "KQ3"))))
    fail("no model variable");

// A feedback on channel 1's mute, then the mute action: one record with the level at 0.
const feedback = { id: "fb1", controlId: "bank:1", feedbackId: "muted", options: { channel: 1 }, isInverted: false, disabled: false, upgradeIndex: null };
await host.call("updateFeedbacks", { feedbacks: { fb1: feedback } });
if (!(await host.waitFor("updateFeedbackValues", (p) => p.values.some((v) => v.id === "fb1" && v.value === false)))) fail("the feedback was not evaluated");
let from = host.calls.length;
let before = records().length;
await host.call("executeAction", { action: { id: "a1", controlId: "bank:1", actionId: "mute", options: { channel: 1, what: "on" }, disabled: false, upgradeIndex: null }, surfaceId: undefined });
if (!(await host.waitFor("updateFeedbackValues", (p) => p.values.some((v) => v.id === "fb1" && v.value === true), 5000, from)))
    fail("the muted feedback did not follow");
await sleep(300);
let sent = records();
if (sent.length !== before + 1 || sent.at(-1)[3] !== 0) fail(`mute: ${sent.length - before} records, volume1 ${sent.at(-1)?.[3]}`);

// A level one step up, from what the panel says it is.
from = host.calls.length;
before = records().length;
await host.call("executeAction", { action: { id: "a2", controlId: "bank:2", actionId: "level", options: { channel: 2, change: "up", value: 0 }, disabled: false, upgradeIndex: null }, surfaceId: undefined });
await sleep(300);
sent = records();
if (sent.length !== before + 1) fail(`level up: ${sent.length - before} records`);
if (!(await host.waitFor("setVariableValues", (p) => p.newValues.some((v) => v.id === "volume2" && v.value === sent.at(-1)[4]), 5000, from)))
    fail("the level variable did not follow");

// A change at the device reaches the variables.
from = host.calls.length;
devsim("set", "mode=2");
if (!(await host.waitFor("setVariableValues", (p) => p.newValues.some((v) => v.id === "mode" && v.value === 2), 5000, from)))
    fail("a change at the device did not reach the variables");

// A wrong token: told in the module's status.
from = host.calls.length;
await host.call("updateConfigAndLabel", { label: "rx40", config: { ...config, token: "0".repeat(32) }, secrets: {} });
if (!(await host.waitFor("set-status", (p) => p.status === "authentication_failure", 10000, from)))
    fail("a wrong token was not told: " + JSON.stringify(host.calls.slice(from).filter((c) => c.name === "set-status")));
host.close();
console.log("PASS");
