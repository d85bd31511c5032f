// The plugin's images, drawn here from simple shapes at each size the Stream Deck asks for:
// action list icons 20/40 px (white on clear), key images 72/144 px for each state, the category
// icon 28/56 px and the plugin's icon 256/512 px.
import { png } from "./files.mjs";

const colours = {
    key: [0x23, 0x26, 0x2f, 255],
    on: [0x3e, 0x9f, 0xd6, 255],
    glyph: [0xdc, 0xe0, 0xea, 255],
    muted: [0xe0, 0x5a, 0x4f, 255],
    white: [255, 255, 255, 255],
};

// Shapes in the unit square: each a test of whether a point lies inside.
const shape = {
    circle: (cx, cy, r) => (x, y) => (x - cx) ** 2 + (y - cy) ** 2 <= r * r,
    ring: (cx, cy, r, w, from = -Math.PI, to = Math.PI) => (x, y) => {
        const d = Math.hypot(x - cx, y - cy);
        const a = Math.atan2(y - cy, x - cx);
        return Math.abs(d - r) <= w / 2 && a >= from && a <= to;
    },
    rect: (x0, y0, x1, y1, r = 0) => (x, y) => {
        const dx = Math.max(x0 + r - x, 0, x - (x1 - r));
        const dy = Math.max(y0 + r - y, 0, y - (y1 - r));
        return x >= x0 && x <= x1 && y >= y0 && y <= y1 && dx * dx + dy * dy <= r * r;
    },
    line: (x0, y0, x1, y1, w) => (x, y) => {
        const vx = x1 - x0, vy = y1 - y0;
        const t = Math.max(0, Math.min(1, ((x - x0) * vx + (y - y0) * vy) / (vx * vx + vy * vy)));
        return Math.hypot(x - x0 - t * vx, y - y0 - t * vy) <= w / 2;
    },
    triangle: (ax, ay, bx, by, cx, cy) => (x, y) => {
        const s = (px, py, qx, qy) => (qx - px) * (y - py) - (qy - py) * (x - px);
        const d1 = s(ax, ay, bx, by), d2 = s(bx, by, cx, cy), d3 = s(cx, cy, ax, ay);
        return (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
    },
};

// Glyphs: lists of shapes drawn in one colour.
const glyphs = {
    mic: [
        shape.rect(0.41, 0.2, 0.59, 0.52, 0.09),
        shape.ring(0.5, 0.44, 0.2, 0.05, 0, Math.PI),
        shape.line(0.5, 0.64, 0.5, 0.76, 0.05),
        shape.line(0.38, 0.78, 0.62, 0.78, 0.05),
    ],
    slash: [shape.line(0.24, 0.2, 0.76, 0.82, 0.07)],
    mode: [0.3, 0.42, 0.54, 0.66].map((x, i) => shape.line(x, 0.5 - [0.12, 0.24, 0.18, 0.08][i], x, 0.5 + [0.12, 0.24, 0.18, 0.08][i], 0.07)),
    profile: [shape.rect(0.26, 0.3, 0.74, 0.74, 0.06), shape.rect(0.34, 0.22, 0.66, 0.27, 0.02)],
    preset: [0.34, 0.5, 0.66].flatMap((x, i) => [shape.line(x, 0.24, x, 0.76, 0.035), shape.circle(x, [0.38, 0.6, 0.45][i], 0.065)]),
    pad: [shape.triangle(0.38, 0.26, 0.38, 0.74, 0.76, 0.5)],
    stop: [shape.rect(0.3, 0.3, 0.7, 0.7, 0.05)],
    board: [
        shape.rect(0.24, 0.24, 0.47, 0.47, 0.04),
        shape.rect(0.53, 0.24, 0.76, 0.47, 0.04),
        shape.rect(0.24, 0.53, 0.47, 0.76, 0.04),
        shape.rect(0.53, 0.53, 0.76, 0.76, 0.04),
    ],
    level: [shape.ring(0.5, 0.52, 0.24, 0.06, -Math.PI, Math.PI * 0.25), shape.line(0.5, 0.52, 0.64, 0.36, 0.06)],
};

// One image: a background (or none) and glyphs, each in its colour; 4 x 4 samples a pixel.
function draw(size, background, layers) {
    const rgba = new Uint8Array(size * size * 4);
    const keyShape = background && shape.rect(0, 0, 1, 1, 0.12);
    for (let py = 0; py < size; py++) {
        for (let px = 0; px < size; px++) {
            let r = 0, g = 0, b = 0, a = 0;
            for (let sy = 0; sy < 4; sy++) {
                for (let sx = 0; sx < 4; sx++) {
                    const x = (px + (sx + 0.5) / 4) / size, y = (py + (sy + 0.5) / 4) / size;
                    let c = background && keyShape(x, y) ? background : null;
                    for (const [colour, shapes] of layers) if (shapes.some((s) => s(x, y))) c = colour;
                    if (c) {
                        r += c[0];
                        g += c[1];
                        b += c[2];
                        a += 255;
                    }
                }
            }
            const i = (py * size + px) * 4;
            if (a > 0) {
                rgba[i] = Math.round((r * 255) / a);
                rgba[i + 1] = Math.round((g * 255) / a);
                rgba[i + 2] = Math.round((b * 255) / a);
            }
            rgba[i + 3] = Math.round(a / 16);
        }
    }
    return png(size, size, rgba);
}

// NAME at 1x and 2x ("name.png", "name@2x.png").
function both(name, size, background, layers) {
    return [
        [`${name}.png`, draw(size, background, layers)],
        [`${name}@2x.png`, draw(size * 2, background, layers)],
    ];
}

export function draw_icons() {
    const files = [];
    const actions = { mute: "mic", mode: "mode", profile: "profile", preset: "preset", pad: "pad", stop: "stop", board: "board", level: "level" };
    for (const [action, glyph] of Object.entries(actions)) {
        files.push(...both(`imgs/actions/${action}/icon`, 20, null, [[colours.white, glyphs[glyph]]]));
        // State 0: as it is; state 1: on (for mute: muted).
        files.push(...both(`imgs/actions/${action}/key0`, 72, colours.key, [[colours.glyph, glyphs[glyph]]]));
        const on = action === "mute" ? [[colours.muted, [...glyphs.mic, ...glyphs.slash]]] : [[colours.white, glyphs[glyph]]];
        files.push(...both(`imgs/actions/${action}/key1`, 72, action === "mute" ? colours.key : colours.on, on));
    }
    files.push(...both("imgs/plugin/category", 28, null, [[colours.white, glyphs.mic]]));
    files.push(...both("imgs/plugin/icon", 256, colours.on, [[colours.white, glyphs.mic]]));
    return files;
}
