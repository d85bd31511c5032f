// Builds the plugin: the code bundled with its dependencies into one file (the application runs
// it with its own Node and no module paths), the images drawn, the folder staged and packed as
// io.github.rx40panel.streamDeckPlugin (a ZIP of the .sdPlugin folder).
//   node build.mjs OUT_DIR
import { build } from "esbuild";
import { cpSync, mkdirSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { dirname, join, relative } from "node:path";
import { fileURLToPath } from "node:url";
import { zip } from "./build_tools/files.mjs";
import { draw_icons } from "./build_tools/icons.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const out = process.argv[2] ?? join(here, "out");
const folder = join(out, "io.github.rx40panel.sdPlugin");
rmSync(folder, { recursive: true, force: true });
mkdirSync(join(folder, "bin"), { recursive: true });

await build({
    entryPoints: [join(here, "src/plugin.js")],
    bundle: true,
    platform: "node",
    target: "node20",
    format: "esm",
    outfile: join(folder, "bin/plugin.js"),
    // The SDK's dependencies use require() in places: give the bundle one.
    banner: { js: "import { createRequire as __rx40_require } from 'node:module'; const require = __rx40_require(import.meta.url);" },
    legalComments: "linked",
    logLevel: "warning",
});
cpSync(join(here, "plugin"), folder, { recursive: true });
for (const [name, data] of draw_icons()) {
    mkdirSync(dirname(join(folder, name)), { recursive: true });
    writeFileSync(join(folder, name), data);
}

const files = [];
const walk = (dir) => {
    for (const name of readdirSync(dir).sort()) {
        const path = join(dir, name);
        if (statSync(path).isDirectory()) walk(path);
        else files.push([relative(out, path).split("\\").join("/"), readFileSync(path)]);
    }
};
walk(folder);
writeFileSync(join(out, "io.github.rx40panel.streamDeckPlugin"), zip(files));
console.log(`${join(out, "io.github.rx40panel.streamDeckPlugin")}: ${files.length} files`);
