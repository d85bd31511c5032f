// The rx40panel Stream Deck plugin: keys and dials that act on the panel and show its state.
import streamDeck from "@elgato/streamdeck";
import { make_actions } from "./actions.js";
import { find_program } from "./find_program.js";
import { Panel } from "./panel.js";

const panel = new Panel(find_program());
// The keys' words follow the panel's language once it answers, else the application's.
let language = (streamDeck.info?.language ?? "en").startsWith("zh") ? "zh" : "en";
const actions = make_actions(panel, () => language);
for (const action of actions) streamDeck.actions.registerAction(action);

async function learn_language() {
    const lists = await panel.lists();
    if (lists?.lang === "zh" || lists?.lang === "en") language = lists.lang;
}

let wasOnline = false;
panel.on("state", () => {
    if (!wasOnline) {
        wasOnline = true;
        learn_language().finally(() => actions.forEach((a) => a.refresh()));
        return;
    }
    for (const action of actions) action.refresh();
});
panel.on("offline", () => {
    wasOnline = false;
    for (const action of actions) action.refresh();
});

await streamDeck.connect();
panel.start();
