#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A GameSpy master on loopback for the tests and the demo: greets with a
challenge, checks the client's validate answer against the game's key, and
serves its list in the compact form (\\list\\cmp\\) or the plain one
(\\ip\\a.b.c.d:port), in clear or encrypted as the games' own browsers ask.

usage: master_peer.py --port P [--key KEY] [--form asked|compact|plain] [--server A.B.C.D:QUERYPORT[:GAME] ...]
                      [--range A.B.C.D:FIRSTPORT:COUNT[:STEP[:GAME]]] [--behaviour B]
                      [--accept-any] [--challenge SIX] [--games G,G] [--bad-validate error|close|fatal]
                      [--enctype clear|ignore|encrypted|required] [--seed HEX] [--hold SECONDS] [--log FILE]
The validate answer and the list's encryption are computed here on their
own, so that the client is checked by a second implementation. As real
masters do, the challenge is six bytes from 0x21 to 0x7E (a backslash among
them now and then); a wrong validate gets an \\error\\ and \\final\\, a
silent close (the community's masters) or OpenSpy's \\fatal\\1\\error\\TEXT;
a game it does not carry gets a refusal, and the connection is then held
open, as the community's master does.

--enctype: what is done with "\\enctype\\2\\" in the request.
  clear      the validate is checked as that exchange mixes it; the list is sent in clear
  ignore     not understood: the validate is checked as in the plain exchange
  encrypted  honoured: the list is encrypted and ended by the close
  required   as encrypted, and a request without it is held without a byte
             for --hold seconds, then closed (the community's master)"""
import argparse
import base64
import random
import socket
import socketserver
import struct
import sys
import threading


def validate(challenge: bytes, key: bytes, enctype: int = 0) -> str:
    table = list(range(256))
    a = 0
    for i in range(256):
        a = (a + table[i] + key[i % len(key)]) & 255
        table[i], table[a] = table[a], table[i]
    a = b = 0
    mixed = bytearray()
    for byte in challenge:
        a = (a + byte + 1) & 255
        x = table[a]
        b = (b + x) & 255
        y = table[b]
        table[b], table[a] = x, y
        mixed.append(byte ^ table[(x + y) & 255])
    if enctype == 2:
        mixed = bytearray(m ^ key[i % len(key)] for i, m in enumerate(mixed))
    while len(mixed) % 3:
        mixed.append(0)
    return base64.b64encode(bytes(mixed)).decode()


# The games' published keys: the encrypted list is under the game's key even when no validate is checked.
GAME_KEYS = {"opflashr": "Y3k7x1", "opflash": "h28Doi", "opflashd": "DV24o2"}
MASK32 = 0xFFFFFFFF


def key_stream(seed: bytes):
    """The bytes that the encrypted list is XORed with: words from the leaves
    of a 16-level binary tree, walked in order, mixed through a table that
    the seed shuffles; 63 bytes of every 64 are used."""
    table = [0] * 256
    for rnd in range(4):
        table = [((w << 8) + i) & MASK32 for i, w in enumerate(table)]
        at = rnd
        for _ in range(2):
            for i in range(256):
                word = table[i]
                at = (at + word + seed[i % len(seed)]) & 255
                table[i], table[at] = table[at], word

    table = [w ^ i for i, w in enumerate(table)]

    def rol(w):
        return ((w << 8) | (w >> 24)) & MASK32

    def ror(w):
        return ((w >> 8) | (w << 24)) & MASK32

    def mix(w):
        return w ^ table[w & 255]

    def words():
        # Each leaf is reached from the root by 16 turns; the turn taken at a
        # level (0 or 1) decides how that level's registers are stirred.
        def walk(left, right, step, level):
            if level == 16:
                yield left ^ right
                return
            left = (left + step) & MASK32
            right = (right + left) & MASK32
            left = (left + right) & MASK32
            yield from walk(rol(mix(rol(mix(left)))), mix(ror(mix(ror(right)))), (step << 1) & MASK32, level + 1)
            yield from walk(mix(ror(mix(ror(~left & MASK32)))), rol(mix(rol(mix(right)))), ((step << 1) + 1) & MASK32,
                            level + 1)
        yield from walk(0, 0, 1, 0)

    block = []
    for word in words():
        block += [(word >> shift) & 255 for shift in (0, 8, 16, 24)]
        if len(block) == 64:
            yield from block[:63]
            block = []


def encrypt_list(plain: bytes, key: bytes, seed: bytes) -> bytes:
    """The list as the encrypted exchange sends it: the seed's length XORed
    with 0xEC, the seed, the list and six zero bytes under the key stream;
    the game's key then XORed over the bytes after the length."""
    body = bytes(b ^ k for b, k in zip(plain + bytes(6), key_stream(seed)))
    sent = bytearray(seed + body)
    for i, k in enumerate(key[: len(sent)]):
        sent[i] ^= k
    return bytes([len(seed) ^ 0xEC]) + bytes(sent)


def pairs(text: str):
    parts = text.split("\\")
    return {parts[i]: parts[i + 1] for i in range(1, len(parts) - 1, 2)}


class Master(socketserver.ThreadingTCPServer):
    allow_reuse_address = True
    daemon_threads = True

    def __init__(self, address, options, servers):
        super().__init__(address, Handler)
        self.options = options
        self.servers = servers
        self.log_lock = threading.Lock()

    def log(self, line):
        if self.options.log:
            with self.log_lock, open(self.options.log, "a") as out:
                out.write(line + "\n")


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        master, options = self.server, self.server.options
        self.request.settimeout(10)
        if options.behaviour == "silent":
            self.request.recv(1)
            return
        challenge = options.challenge or "".join(chr(random.randint(0x21, 0x7E)) for _ in range(6))
        self.request.sendall(b"\\basic\\\\secure\\" + challenge.encode())
        if options.behaviour == "close-early":
            return
        request = b""
        while b"\\list\\" not in request or not request.endswith(b"\\final\\") or request.count(b"\\final\\") < 2:
            chunk = self.request.recv(4096)
            if not chunk:
                return
            request += chunk
        hello, _, listing = request.decode("latin-1").partition("\\list\\")
        fields = pairs(hello)
        game = pairs("\\list\\" + listing).get("gamename", "")
        answer = fields.get("validate", "")
        asked_encrypted = fields.get("enctype") == "2"
        master.log(f"enctype {fields.get('enctype', '0')} {game}")
        if options.enctype == "required" and not asked_encrypted:
            self.hold(options.hold)
            return
        if options.games and game not in options.games.split(","):
            master.log(f"not carried {game}")
            self.request.sendall(b"\\error\\Game not supported\\")
            self.hold(10)
            return
        mixed = asked_encrypted and options.enctype != "ignore"
        encrypted = asked_encrypted and options.enctype in ("encrypted", "required")
        if options.key and not options.accept_any:
            expected = validate(challenge.encode(), options.key.encode(), 2 if mixed else 0)
            if answer != expected:
                master.log(f"validate refused {fields.get('gamename', '')} {answer}")
                if options.bad_validate == "error":
                    self.request.sendall(b"\\error\\validate failed\\final\\")
                elif options.bad_validate == "fatal":
                    self.request.sendall(b"\\fatal\\1\\error\\Invalid validate response")
                return
            master.log(f"validate ok {fields.get('gamename', '')} {answer}")
        else:
            master.log(f"validate unchecked {fields.get('gamename', '')} {answer}")
        listed = [(a, p) for a, p, g in master.servers if not g or g == game]
        if options.behaviour == "garbage":
            self.request.sendall(b"HTTP/1.0 400 Bad Request\r\n\r\n" + bytes(range(7)) + b"\\final\\")
            return
        compact = listing.startswith("cmp\\") if options.form == "asked" else options.form == "compact"
        if compact:
            body = b"".join(socket.inet_aton(a) + struct.pack(">H", p) for a, p in listed)
        else:
            body = "".join(f"\\ip\\{a}:{p}" for a, p in listed).encode()
        if encrypted:
            seed = bytes.fromhex(options.seed) if options.seed else random.randbytes(8)
            body = encrypt_list(body, (options.key or GAME_KEYS.get(game, "")).encode(), seed)
        else:
            body += b"\\final\\"
        if options.behaviour == "half":
            self.request.sendall(body[: len(body) // 2])
            return
        self.request.sendall(body)

    def hold(self, seconds):
        """Keeps the connection open without a byte until the client goes or the time is up."""
        self.request.settimeout(seconds)
        try:
            self.request.recv(1)
        except OSError:
            pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=28900)
    parser.add_argument("--bind", default="127.0.0.1")
    parser.add_argument("--key", default="")
    parser.add_argument("--accept-any", action="store_true", help="list even without the right validate answer")
    parser.add_argument("--server", action="append", default=[])
    parser.add_argument("--range", action="append", default=[])
    parser.add_argument("--behaviour", default="normal", choices=["normal", "garbage", "close-early", "half", "silent"])
    parser.add_argument("--form", default="asked", choices=["asked", "compact", "plain"],
                        help="the list's form: as the client asked, or always this one")
    parser.add_argument("--challenge", help="always this challenge (six bytes)")
    parser.add_argument("--games", help="the games carried, by comma; others are refused")
    parser.add_argument("--bad-validate", default="error", choices=["error", "close", "fatal"])
    parser.add_argument("--enctype", default="clear", choices=["clear", "ignore", "encrypted", "required"])
    parser.add_argument("--seed", help="the encrypted list's seed, in hex (random 8 bytes if not given)")
    parser.add_argument("--hold", type=float, default=10, help="seconds a request without enctype 2 is held")
    parser.add_argument("--log")
    parser.add_argument("--validate", nargs=2, metavar=("CHALLENGE", "KEY"), help="print the answer and end")
    options = parser.parse_args()
    if options.validate:
        print(validate(options.validate[0].encode(), options.validate[1].encode()))
        return
    servers = []
    for text in options.server:
        address, port, *game = text.split(":")
        servers.append((address, int(port), game[0] if game else ""))
    for text in options.range:
        address, first, count, *rest = text.split(":")
        step = int(rest[0]) if rest else 2
        game = rest[1] if len(rest) > 1 else ""
        servers += [(address, int(first) + i * step, game) for i in range(int(count))]
    master = Master((options.bind, options.port), options, servers)
    print(f"master peer listening on {options.bind}:{options.port} with {len(servers)} servers", flush=True)
    try:
        master.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
