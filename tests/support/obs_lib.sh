# Debian's OBS Studio for the tests, started headless on an X server of its own (its window
# covers nothing the test clicks) with a private configuration: no first-run wizard, no tray
# icon, its WebSocket server on, a scene collection of the scenes named, the "Cut" transition (a
# fade would delay the scene change by its length; named in English, whatever the test's locale).
#   obs_start DIR PORT PASSWORD SCENE...   sets obs_pid; OBS writes its log to DIR/obs.log
#   obs_stop                                OBS killed, as a crash ends it
#   obs_end                                 OBS and its X server ended (for the test's trap)
#   obs_ctl REQUEST [JSON]                  a request by a client of its own, as any tool sends one
obs_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
obs_start() {
    obs_dir=$1 obs_port=$2 obs_password=$3
    shift 3
    local conf=$obs_dir/config/obs-studio order="" sources="" s
    mkdir -p "$conf/basic/scenes" "$conf/basic/profiles/Test"
    if [ ! -f "$conf/global.ini" ]; then
        cat >"$conf/global.ini" <<INI
[General]
FirstRun=true
EnableAutoUpdates=false
Language=en-US
[BasicWindow]
SysTrayEnabled=false
[Basic]
Profile=Test
ProfileDir=Test
SceneCollection=Test
SceneCollectionFile=Test
[OBSWebSocket]
FirstLoad=false
ServerEnabled=true
ServerPort=$obs_port
AlertsEnabled=false
AuthRequired=true
ServerPassword=$obs_password
INI
        printf '[General]\nName=Test\n[Video]\nBaseCX=320\nBaseCY=180\nOutputCX=320\nOutputCY=180\nFPSCommon=30\n' \
            >"$conf/basic/profiles/Test/basic.ini"
        for s in "$@"; do
            order+="${order:+,}{\"name\":\"$s\"}"
            sources+="${sources:+,}{\"id\":\"scene\",\"versioned_id\":\"scene\",\"name\":\"$s\",\"settings\":{\"items\":[],\"id_counter\":0}}"
        done
        printf '{"name":"Test","current_scene":"%s","current_program_scene":"%s","current_transition":"Cut","transition_duration":0,"transitions":[],"scene_order":[%s],"sources":[%s]}' \
            "$1" "$1" "$order" "$sources" >"$conf/basic/scenes/Test.json"
    fi
    if [ -z "${obs_xvfb:-}" ]; then
        local n
        for n in $(seq 150 199); do [ -e /tmp/.X$n-lock ] || { obs_display=:$n; break; }; done
        Xvfb "$obs_display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
        obs_xvfb=$!
        for n in $(seq 100); do DISPLAY=$obs_display xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    fi
    DISPLAY=$obs_display HOME=$obs_dir XDG_CONFIG_HOME=$obs_dir/config QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1 \
        obs --multi --disable-missing-files-check --disable-shutdown-check >"$obs_dir/obs.log" 2>&1 &
    obs_pid=$!
    local i
    for i in $(seq 150); do
        obs_ctl GetVersion >/dev/null 2>&1 && return 0
        sleep 0.2
    done
    echo "OBS did not start: $(tail -5 "$obs_dir/obs.log")" >&2
    return 1
}
obs_stop() {
    [ -n "${obs_pid:-}" ] || return 0
    kill -9 "$obs_pid" 2>/dev/null
    wait "$obs_pid" 2>/dev/null
    obs_pid=""
}
obs_end() {
    obs_stop
    [ -z "${obs_xvfb:-}" ] || kill "$obs_xvfb" 2>/dev/null
    obs_xvfb=""
}
obs_ctl() {
    /usr/bin/python3 "$obs_here/obs_ctl.py" "$obs_port" "$obs_password" "$@"
}
