#!/usr/bin/env python3
"""Stands for `wine rx40-bridge.exe LIBRARY` in the bridge tests: speaks the bridge's frames on
standard input and output without Windows. It reports ready, plugs a KQ3 in (events 7, 2, 3),
and answers every call, but never answers a SendUIPara whose mode byte is 5 (a library that
hangs), and ends at once on one whose mode byte is 4 (a bridge that dies). With FAKE_WINE_BROKEN set it
fails as Wine does with a prefix it cannot use: a message on standard error, and no frame."""
import os, struct, sys, time

out = sys.stdout.buffer
inp = sys.stdin.buffer
SIZES = {1: 27, 2: 27, 3: 250, 4: 250, 5: 1068, 6: 26, 7: 98}
record = bytearray(27)


def send(body):
    out.write(struct.pack("<I", len(body)) + body)
    out.flush()


with open(os.environ["FAKE_WINE_LOG"], "a") as log:
    log.write("started %s\n" % " ".join(sys.argv[1:]))
if os.environ.get("FAKE_WINE_BROKEN"):
    sys.stderr.write("wine: '%s' is not owned by you\n" % os.environ.get("WINEPREFIX", "~/.wine"))
    sys.exit(1)
send(bytes([4]) + struct.pack("<Ii", 0x1FF, 64))
for code in (7, 2, 3):
    send(bytes([3]) + struct.pack("<i", code))
while True:
    head = inp.read(4)
    if len(head) < 4:
        break
    body = inp.read(struct.unpack("<I", head)[0])
    entry = body[1]
    buf = bytearray(body[10:])
    if entry == 1 and buf[0] == 5:
        time.sleep(3600)
    if entry == 1 and buf[0] == 4:
        sys.exit(1)
    if entry == 1:
        record[:] = buf
    if entry == 2:
        buf = bytearray(record)
    if entry == 3:
        buf[50:53] = b"KQ3"
    send(bytes([2, entry]) + struct.pack("<i", 0) + bytes(buf))
