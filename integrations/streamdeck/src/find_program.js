// Where the panel's program is: RX40PANEL_PROGRAM when set (a portable copy, tests), else where
// each system's package puts it.
import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";
import { join } from "node:path";

// The folder in the answer of "reg query ...\\Uninstall\\rx40panel /v InstallLocation", or null.
export function install_location_of(regOutput) {
    const match = /InstallLocation\s+REG_\w+\s+(.+)/.exec(regOutput);
    return match ? match[1].trim() : null;
}

// The Windows installer's folder, as it records it for Windows' list of programs.
function windows_install_location() {
    for (const view of ["64", "32"]) {
        try {
            const out = execFileSync(
                "reg",
                ["query", "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\rx40panel", "/v", "InstallLocation", `/reg:${view}`],
                { encoding: "utf8", windowsHide: true, stdio: ["ignore", "pipe", "ignore"] },
            );
            const folder = install_location_of(out);
            if (folder) return folder;
        } catch {
            // not installed in this view
        }
    }
    return null;
}

export function find_program(env = process.env, platform = process.platform) {
    if (env.RX40PANEL_PROGRAM) return env.RX40PANEL_PROGRAM;
    if (platform === "win32") {
        const candidates = [windows_install_location(), env.ProgramW6432 && join(env.ProgramW6432, "rx40panel"), env.ProgramFiles && join(env.ProgramFiles, "rx40panel")];
        for (const folder of candidates) {
            if (folder && existsSync(join(folder, "rx40panel.exe"))) return join(folder, "rx40panel.exe");
        }
        return "rx40panel.exe"; // on the PATH, if anywhere
    }
    for (const path of ["/usr/bin/rx40panel", "/opt/rx40panel/rx40panel"]) {
        if (existsSync(path)) return path;
    }
    return "rx40panel";
}
