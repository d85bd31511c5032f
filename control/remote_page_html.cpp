/*
 * Supplies the remote page as one HTML document whose inline script builds the controls, follows
 * the server's event stream and posts commands back. The script keeps two objects, state and
 * lists. A "lists" event replaces lists and the preset, pad and profile controls, and it rebuilds
 * the rest in another language when its lang field names a different text table. A "state" event
 * replaces state, reads changes out for screen readers and redraws. Every button and slider sends
 * its argument array as JSON to /api/command, with the token from the page's own address when
 * there is one. A failed send or a broken stream shows the lost-connection note, and the next
 * state clears it.
 */
#include "control/remote_page.h"

// The page the remote server sends: one file, its script and style inline. It follows the panel
// over server-sent events and sends the panel's own commands.
const char* remote_page_html()
{
    // Levels run from 0 to 8 and show as round(v*100/8) percent, so 6 reads 75%. A press at 40% of
    // the slider's width gives round(3.2) = 3. set() clamps to that range and sends nothing when
    // the value is unchanged, so a drag sends one command per step. render() leaves a held slider
    // alone, so an arriving state cannot pull it from under the hand. announce() stays silent on
    // the first state because state starts empty, so loading the page reads nothing out.
    // window.rx40.arrivals keeps the last 200 states with their arrival times.
    return R"html(<!DOCTYPE html>
<html><head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1">
<title>RX40</title>
<style>
body{margin:0;padding:12px;background:#2e3241;color:#dce0ea;font:14px "WenQuanYi Zen Hei","Microsoft YaHei",sans-serif}
h1{font-size:17px;margin:0 0 4px}
section{background:#353a4a;border-radius:6px;padding:10px;margin:0 0 10px}
h2{font-size:13px;font-weight:normal;color:#b4bccd;margin:0 0 8px}
button,select{background:#4b5169;color:#fff;border:1px solid #6a7190;border-radius:4px;padding:6px 10px;font:inherit;margin:2px}
button.on{background:#1d6aa3;border-color:#5fb8ec}
button:active{background:#1d6aa3}
:focus-visible{outline:3px solid #ffd54a;outline-offset:2px}
.sr{position:absolute;width:1px;height:1px;overflow:hidden;clip:rect(0 0 0 0);white-space:nowrap}
.slider{height:12px;margin:6px 4px;background:#4b5169;border:1px solid #6a7190;border-radius:6px;cursor:pointer;touch-action:none}
.slider .fill{display:block;height:100%;background:#5fb8ec;border-radius:6px}
.grid{display:grid;grid-template-columns:repeat(auto-fill,minmax(96px,1fr));gap:4px}
.channel{display:inline-block;width:23%;min-width:80px;text-align:center}
.channel b{display:block;font-size:18px;margin:4px 0}
#line{color:#b4bccd}#line.off{color:#f0a080}
#note{min-height:1.2em;color:#e0c36a}
</style></head><body>
<h1 id="model">RX40</h1><div id="line"></div>
<section id="s-profiles" hidden><h2 id="t-profiles"></h2><div class="grid" id="profiles"></div></section>
<section><h2 id="t-mode"></h2><div class="grid" id="modes"></div></section>
<section><h2 id="t-volume"></h2><div id="channels"></div></section>
<section><h2 id="t-library"></h2><button id="prev">&#9664;</button><select id="preset" aria-labelledby="t-library"></select><button id="next">&#9654;</button></section>
<section><h2 id="t-board"></h2><div><button id="board"></button><button id="stop"></button></div><div class="grid" id="pads"></div></section>
<div id="note" role="alert"></div>
<div id="announce" class="sr" role="status" aria-live="polite"></div>
<script>
"use strict";
const texts = {
  zh: {profiles:"配置方案", mode:"模式", volume:"音量", library:"音效库", board:"音效", on:"快捷键: 开", off:"快捷键: 关", stop:"停止播放",
       mute:"静音", connected:"已连接", disconnected:"未连接设备", battery:"电量", lost:"与面板的连接已断开，正在重连…",
       modes:["预设","游戏","直播","会议","唱歌","自定义"], channels:["麦克风","耳机","伴奏","监听"],
       level:c => c + "音量", muteOf:c => "静音 " + c, muted:c => c + "已静音", unmuted:c => c + "已取消静音",
       prev:"上一个预设", next:"下一个预设", play:p => "播放 " + p},
  en: {profiles:"Profiles", mode:"Mode", volume:"Volume", library:"Effect library", board:"Sound board", on:"Hotkeys: on", off:"Hotkeys: off",
       stop:"Stop", mute:"Mute", connected:"connected", disconnected:"No device connected", battery:"Battery",
       lost:"Lost the panel, reconnecting…", modes:["Preset","Game","Broadcast","Conference","Sing","Custom"],
       channels:["Microphone","Headphones","Music","Monitor"],
       level:c => c + " level", muteOf:c => "Mute " + c.toLowerCase(), muted:c => c + " muted", unmuted:c => c + " unmuted",
       prev:"Previous preset", next:"Next preset", play:p => "Play " + p}
};
const token = new URLSearchParams(location.search).get("token") || "";
const withToken = p => token ? p + "?token=" + encodeURIComponent(token) : p;
const $ = id => document.getElementById(id);
let t = texts.zh, state = {}, lists = {};
window.rx40 = {arrivals: []};

function send(args) {
  fetch(withToken("/api/command"), {method: "POST", headers: {"Content-Type": "text/plain"}, body: JSON.stringify(args)})
    .then(r => r.json()).then(a => { $("note").textContent = a.status ? a.text : ""; })
    .catch(() => { $("note").textContent = t.lost; });
}
function button(text, args, id, label) {
  const b = document.createElement("button");
  b.textContent = text;
  if (id) b.id = id;
  if (label) b.setAttribute("aria-label", label);
  b.onclick = () => send(args);
  return b;
}
// A level slider a screen reader reads as the panel's label ("75%"): one step a record, as a drag
// step at the panel; while the hand is on it, the page's value stays.
function slider(channel, name) {
  const r = Object.assign(document.createElement("div"), {className: "slider", id: "level" + channel, tabIndex: 0});
  r.setAttribute("role", "slider");
  r.setAttribute("aria-label", t.level(name));
  r.setAttribute("aria-valuemin", "0");
  r.setAttribute("aria-valuemax", "8");
  r.append(Object.assign(document.createElement("span"), {className: "fill"}));
  show(r, 0);
  const set = v => {
    v = Math.max(0, Math.min(8, v));
    if (v === r.value) return;
    show(r, v);
    send(["--set", "volume" + channel + "=" + v]);
  };
  r.onkeydown = e => {
    const step = {ArrowRight: 1, ArrowUp: 1, ArrowLeft: -1, ArrowDown: -1, PageUp: 2, PageDown: -2}[e.key];
    if (step) set(r.value + step);
    else if (e.key === "Home") set(0);
    else if (e.key === "End") set(8);
    else return;
    e.preventDefault();
  };
  const at = e => { const b = r.getBoundingClientRect(); return Math.round((e.clientX - b.left) / b.width * 8); };
  r.onpointerdown = e => { r.held = true; r.setPointerCapture(e.pointerId); set(at(e)); };
  r.onpointermove = e => { if (r.held) set(at(e)); };
  r.onpointerup = () => { r.held = false; };
  return r;
}
function show(r, v) {
  r.value = v;
  r.setAttribute("aria-valuenow", String(v));
  r.setAttribute("aria-valuetext", percent(v));
  r.firstChild.style.width = v * 100 / 8 + "%";
}
const percent = v => Math.round((v || 0) * 100 / 8) + "%";
// What a screen reader says of a change it cannot see: mutes, the mode, the board, the device.
function announce(before, s) {
  if (before.connected === undefined) return;
  const said = [];
  if (before.connected !== s.connected) said.push(s.connected ? s.model + " " + t.connected : t.disconnected);
  for (let c = 1; c <= 4; ++c)
    if (!!before["mute" + c] !== !!s["mute" + c])
      said.push((s["mute" + c] ? t.muted : t.unmuted)(t.channels[c - 1]));
  if (before.mode !== s.mode && s.mode >= 0 && s.mode < 6) said.push(t.mode + ": " + t.modes[s.mode]);
  if (!!before.board !== !!s.board) said.push(s.board ? t.on : t.off);
  if (said.length) $("announce").textContent = said.join(". ");
}
function pressed(b, on) {
  b.classList.toggle("on", on);
  b.setAttribute("aria-pressed", on ? "true" : "false");
}
function build() {
  for (const k of ["profiles", "mode", "volume", "library", "board"]) $("t-" + k).textContent = t[k];
  $("modes").replaceChildren(...t.modes.map((m, i) => button(m, ["--mode", String(i)], "mode" + i)));
  $("channels").replaceChildren(...t.channels.map((c, i) => {
    const d = document.createElement("div");
    d.className = "channel";
    d.append(c, Object.assign(document.createElement("b"), {id: "volume" + (i + 1)}), slider(i + 1, c),
             button(t.mute, ["--mute", String(i + 1), "toggle"], "mute" + (i + 1), t.muteOf(c)));
    return d;
  }));
  $("stop").textContent = t.stop;
  $("prev").setAttribute("aria-label", t.prev);
  $("next").setAttribute("aria-label", t.next);
}
function render() {
  const s = state;
  $("model").textContent = s.connected ? s.model : "RX40";
  $("line").textContent = s.connected ? t.connected + (s.battery ? " · " + t.battery + " " + s.battery + "/6" : "") : t.disconnected;
  $("line").className = s.connected ? "" : "off";
  for (let i = 0; i < 6; ++i) pressed($("mode" + i), s.mode === i);
  for (let c = 1; c <= 4; ++c) {
    $("volume" + c).textContent = percent(s["volume" + c]);
    if (!$("level" + c).held) show($("level" + c), s["volume" + c] || 0);
    pressed($("mute" + c), !!s["mute" + c]);
  }
  $("board").textContent = s.board ? t.on : t.off;
  pressed($("board"), !!s.board);
  for (const b of $("profiles").children) pressed(b, b.textContent === s.profile);
}
function renderLists() {
  const l = lists;
  if (texts[l.lang] && texts[l.lang] !== t) { t = texts[l.lang]; document.documentElement.lang = l.lang; build(); render(); }
  $("preset").replaceChildren(...(l.presets || []).map((n, i) => Object.assign(document.createElement("option"), {value: i + 1, textContent: n})));
  $("preset").selectedIndex = l.preset;
  $("pads").replaceChildren(...(l.pads || []).map(p => button(p, ["--play", p], null, t.play(p))));
  const profiles = l.profiles || [];
  $("profiles").replaceChildren(...profiles.map((p, i) => button(p, ["--profile", "apply", p], "profile" + i)));
  $("s-profiles").hidden = profiles.length === 0;
  render();
}
$("prev").onclick = () => send(["--preset", "previous"]);
$("next").onclick = () => send(["--preset", "next"]);
$("preset").onchange = e => send(["--preset", e.target.value]);
$("board").onclick = () => send(["--board", "toggle"]);
$("stop").onclick = () => send(["--stop-sounds"]);
build();
const events = new EventSource(withToken("/events"));
events.addEventListener("lists", e => { lists = JSON.parse(e.data); renderLists(); });
events.addEventListener("state", e => {
  const before = state;
  state = JSON.parse(e.data);
  announce(before, state);
  render();
  window.rx40.arrivals.push([Date.now(), state]);
  if (window.rx40.arrivals.length > 200) window.rx40.arrivals.shift();
  $("note").textContent = "";
});
events.onerror = () => { $("note").textContent = t.lost; };
</script></body></html>
)html";
}
