#!/usr/bin/env python3
"""Sends one OSC message to 127.0.0.1:PORT from a socket of its own and
prints every OSC answer that comes back to that socket within SECONDS, one
line each: the address, then the arguments (strings quoted).

    osc_ask.py PORT SECONDS ADDRESS [TYPES [ARG...]]

TYPES as oscsend takes them (i, f, s, T, F). Exits 1 when nothing came."""
import socket
import struct
import sys
import time


def pad(b):
    return b + b"\0" * (4 - len(b) % 4)


def encode(address, types, args):
    out = pad(address.encode()) + pad(("," + types).encode())
    values = iter(args)
    for t in types:
        if t == "i":
            out += struct.pack(">i", int(next(values)))
        elif t == "f":
            out += struct.pack(">f", float(next(values)))
        elif t == "s":
            out += pad(next(values).encode())
    return out


def read_string(data, at):
    end = data.index(b"\0", at)
    return data[at:end].decode(), (end // 4 + 1) * 4


def decode(data):
    address, at = read_string(data, 0)
    types, at = read_string(data, at)
    words = [address]
    for t in types[1:]:
        if t == "i":
            words.append(str(struct.unpack_from(">i", data, at)[0]))
            at += 4
        elif t == "f":
            words.append("%g" % struct.unpack_from(">f", data, at)[0])
            at += 4
        elif t == "s":
            s, at = read_string(data, at)
            words.append("'%s'" % s)
        else:
            words.append(t)
    return " ".join(words)


def main():
    port, seconds, address = int(sys.argv[1]), float(sys.argv[2]), sys.argv[3]
    types = sys.argv[4] if len(sys.argv) > 4 else ""
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind(("127.0.0.1", 0))
    sock.sendto(encode(address, types, sys.argv[5:]), ("127.0.0.1", port))
    end = time.monotonic() + seconds
    got = 0
    while True:
        left = end - time.monotonic()
        if left <= 0:
            break
        sock.settimeout(left)
        try:
            data, _ = sock.recvfrom(2048)
        except socket.timeout:
            break
        print(decode(data), flush=True)
        got += 1
    sys.exit(0 if got else 1)


main()
