#!/bin/bash
# The real panel under Xvfb on a JACK server with the dummy backend: record, pause, resume and
# stop; both files hold the same frames, none lost, as long as the take; export to MP3 and
# FLAC through the save dialog; a missing encoder library fails with no output file.
#   e2e_recorder.sh DIST AUDIO_FRAMES_EXE
. "$(dirname "$0")/../support/e2e_lib.sh"
frames_exe=$2
e2e_prepare "$1"
prog=$work/prog
command -v jackd >/dev/null || fail "jackd is not installed"
export JACK_NO_AUDIO_RESERVATION=1 JACK_DEFAULT_SERVER=rx40e2e JACK_NO_START_SERVER=1
jackd --no-realtime -d dummy -r 48000 -p 512 -C 2 -P 2 >"$work/jack.out" 2>&1 &
jack=$!
trap 'kill $panel $xvfb $jack 2>/dev/null; rm -rf "$work"' EXIT
wait_for 'jack_lsp' || fail "the JACK server did not start: $(cat "$work/jack.out")"
e2e_start
record=$(echo $((186 + 80 + 41)) $((328 + 180 + 13)))
pause=$(echo $((186 + 200 + 41)) $((328 + 180 + 13)))
save=$(echo $((186 + 440 + 41)) $((328 + 180 + 13)))
click_at 95 337 # navigation: the recorder
# Leftovers in "wav" are cleared by a new take.
mkdir -p "$prog/wav/old"
touch "$prog/wav/old/x.wav" "$prog/wav/data1.wav"
click_at $record
wait_for '[ ! -e "$prog/wav/old/x.wav" ] && ls "$prog"/wav/data*.wav' || fail "no take started: $(ls -R "$prog/wav")"
# Something to hear: a metronome into the panel's inputs, so the waveform and files hold sound.
jack_metro -b 300 >/dev/null 2>&1 &
metro=$!
trap 'kill $metro $panel $xvfb $jack 2>/dev/null; rm -rf "$work"' EXIT
panel_inputs() { jack_lsp 2>/dev/null | grep -v '^system:\|^metro:' | grep -i 'in'; }
wait_for 'jack_lsp | grep -q "^metro:" && panel_inputs' || fail "no metronome or no panel inputs: $(jack_lsp)"
for port in $(panel_inputs | grep -v '^system:\|^metro:' | grep -i 'in'); do
    jack_connect metro:300_bpm "$port" 2>/dev/null
done
# The take: 5 s, a 1 s pause, 1 s more (the scenario's timing, checked against the frames).
sleep 5
click_at $pause
sleep 1
click_at $pause
sleep 1
[ -n "${E2E_SHOTS:-}" ] && import -window root -crop "1010x636+$X+$Y" "$E2E_SHOTS/recording.png"
click_at $record
wait_for 'take_finished "$(ls "$prog"/wav/data*.flac)"' || fail "no take was stopped"
panel_settled
# A full buffer would have dropped frames, and said so in a box.
[ -z "$(tip_boxes)" ] || fail "frames were lost"
[ "$(find "$prog/wav" -type f | wc -l)" = 2 ] || fail "wav holds more than the take: $(find "$prog/wav")"
wav=$(ls "$prog"/wav/data*.wav) flac=$(ls "$prog"/wav/data*.flac)
read -r wav_frames flac_frames <<<"$("$frames_exe" "$wav" "$flac" | tr '\n' ' ')"
taken=$flac_frames
[ "$wav_frames" = "$taken" ] || fail "frames: wav $wav_frames, flac $flac_frames"
# About 6 s of recording, 1 s of it paused.
[ "$taken" -gt $((48000 * 5)) ] && [ "$taken" -lt $((48000 * 11)) ] || fail "unexpected take length $taken"
xdotool mousemove 5 5
panel_settled
[ -n "${E2E_SHOTS:-}" ] && import -window root -crop "1010x636+$X+$Y" "$E2E_SHOTS/recorded.png"
click_at $((186 + 320 + 41)) $((328 + 180 + 13)) # play: the marker runs over the take
# A picture after the marker has run a while.
[ -n "${E2E_SHOTS:-}" ] && sleep 1.5 && import -window root -crop "1010x636+$X+$Y" "$E2E_SHOTS/playing.png"
click_at $((186 + 320 + 41)) $((328 + 180 + 13)) # and stops

tip_shown() { [ -n "$(xdotool search --onlyvisible --name '^提示$' 2>/dev/null)" ]; }
save_take_as "$work/take.flac"
cmp -s "$flac" "$work/take.flac" || fail "the FLAC export differs from the take: $(ls -la "$work" "$work/home")"
save_take_as "$work/song"
[ -s "$work/song.mp3" ] || fail "no MP3 written"
decoded=$(mpg123 -q -w "$work/song.wav" "$work/song.mp3" 2>/dev/null && "$frames_exe" "$work/song.wav")
[ $((decoded - taken)) -le 1152 ] && [ $((taken - decoded)) -le 1152 ] || fail "MP3 holds $decoded frames, the take $taken"
log=$prog/log.log
[ "$(head -c 53 "$log")" = "=====================================================" ] || fail "log: $(cat "$log")"
grep -q "^load mp3.dll fail?lasterror:00000000" "$log" && grep -q "^loadlibrary return:" "$log" &&
    grep -q "^mp3,convert fail?,detect config return value:0,time is:" "$log" && grep -q "^infile:" "$log" &&
    grep -q "^outfile:" "$log" || fail "log lines: $(cat "$log")"
rm "$prog/mp3.so"
save_take_as "$work/broken.mp3"
[ ! -e "$work/broken.mp3" ] || fail "a failed MP3 export left its file"
[ -n "$tip" ] || fail "no failure box"

# Take files that cannot be made (the "wav" folder is a file now): the take is refused, said so.
rm -rf "$prog/wav"
touch "$prog/wav"
click_at $record
wait_for tip_shown || fail "no message for a take that cannot start"
xdotool key Return
wait_for '! tip_shown' || fail "the message did not close"
click_at $record # idle again: this starts (and is refused) once more rather than stopping
wait_for tip_shown || fail "the refused take left a take running"
xdotool key Return
wait_for '! tip_shown' || fail "the message did not close"
# The last take's files went with the refused take: Save is off and opens nothing.
click_at $save
panel_settled
panel_settled
chooser_open && fail "Save still works after a refused take"
echo "PASS"
