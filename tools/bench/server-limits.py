#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What a hostile client gets from garrison-aaserver at its default limits:
one password holder asking from 9,000 ports (is an honest player's session
still there?), a password guesser, forged requests for a whole /24 with a blank
password, and how long a stop takes while a crafted zip is examined.

usage: server-limits.py AASERVER
Everything runs on 127.0.0.0/8."""
import argparse
import os
import signal
import struct
import subprocess
import tempfile
import time
import zipfile
import zlib

from amplification import client as udp, receive_all as drain, wait_for

VERSION = 1222
LIST, SEND_LIST = 0, 1


def request(code, rest=b""):
    return struct.pack("<HH", VERSION, code) + rest


def list_request(password):
    return request(LIST, password.encode() + b"\0")


class Server:
    def __init__(self, binary, work, name, zips, password, ready="serving"):
        self.log = os.path.join(work, name + ".log")
        self.address = "127.0.0.90"
        self.process = subprocess.Popen(
            [binary, "--zips", zips, "--base-url", "http://127.0.0.1/zips/", "--game", "127.0.0.91:2302",
             "--password", password, "--bind", self.address],
            stdout=open(self.log, "w"), stderr=subprocess.STDOUT)
        wait_for(self.log, ready)
        self.target = (self.address, 2322)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait()


def small_zips(work, count):
    folder = os.path.join(work, f"zips{count}")
    os.makedirs(folder)
    for i in range(count):
        with zipfile.ZipFile(os.path.join(folder, f"pack{i}.zip"), "w") as z:
            z.writestr(f"addons/addon_{i}_{os.urandom(4).hex()}.pbo", os.urandom(16))
    return folder


def flush(binary, work, zips):
    with Server(binary, work, "flush", zips, "pw") as server:
        honest = udp("127.0.5.1")
        honest.sendto(list_request("pw"), server.target)
        assert drain(honest), "no answer to the honest player's list request"
        started = time.monotonic()
        for i in range(9000):
            flooder = udp(f"127.0.6.{50 + i % 40}")
            flooder.sendto(list_request("pw"), server.target)
            flooder.close()
        seconds = time.monotonic() - started
        honest.sendto(request(SEND_LIST), server.target)
        answered = drain(honest)
        print(f"9,000 right-password list requests from 40 addresses of one /24 ({seconds:.2f} s): "
              f"the honest player's send-list {'answered, ' + str(len(answered)) + ' datagrams' if answered else 'NOT answered'}")


def guesses(binary, work, zips):
    with Server(binary, work, "guesses", zips, "pw") as server:
        guesser = udp("127.0.7.60")
        started = time.monotonic()
        for i in range(10000):
            guesser.sendto(list_request(f"guess{i}"), server.target)
        guesser.sendto(list_request("pw"), server.target)
        seconds = time.monotonic() - started
        answers = drain(guesser, 1.0)
        refusals = sum(1 for a in answers if a == b"\x01\x80\x00\x00")
        print(f"10,000 guesses then the right password from one address in {seconds:.2f} s: "
              f"{len(answers)} answered ({refusals} refusals); the right password "
              f"{'ignored' if len(answers) == refusals else 'ACCEPTED'}")


def network(binary, work, zips):
    with Server(binary, work, "network", zips, "") as server:
        victims = [udp(f"127.0.8.{host}") for host in range(1, 65)]
        sent = 0
        for victim in victims:
            for datagram in (list_request(""), request(SEND_LIST)):
                victim.sendto(datagram, server.target)
                sent += len(datagram)
        received = sum(len(d) for victim in victims for d in drain(victim, 1.0))
        print(f"blank password, 64 addresses of one /24, {sent} bytes forged: {received} bytes sent to them "
              f"({received / sent:.0f}x)")


def bomb(folder, members, size):
    """A zip of members that each inflate to size zero bytes, written by hand so
    the deflated stream is made once; each member has bytes of its own."""
    packer = zlib.compressobj(1, zlib.DEFLATED, -15)
    block = bytes(1 << 24)
    packed = b"".join(packer.compress(block) for _ in range(size // len(block))) + packer.flush()
    crc = 0
    for _ in range(size // len(block)):
        crc = zlib.crc32(block, crc)
    central = b""
    with open(os.path.join(folder, "crafted.zip"), "wb") as out:
        for i in range(members):
            name = f"addons/zero{i}.pbo".encode()
            offset = out.tell()
            fields = struct.pack("<HHHHHIII", 20, 0, 8, 0, 0, crc, len(packed), size)
            out.write(b"PK\3\4" + fields + struct.pack("<HH", len(name), 0) + name + packed)
            central += (b"PK\1\2" + struct.pack("<H", 20) + fields +
                        struct.pack("<HHHHHI", len(name), 0, 0, 0, 0, 0) + struct.pack("<I", offset) + name)
        start = out.tell()
        out.write(central + b"PK\5\6" + struct.pack("<HHHHIIH", 0, 0, members, members, len(central), start, 0))


def stop_time(binary, work):
    folder = os.path.join(work, "crafted")
    os.makedirs(folder)
    bomb(folder, 15, 1 << 30)
    started = time.monotonic()
    with Server(binary, work, "whole", folder, "pw"):
        whole = time.monotonic() - started
    print(f"a zip of 15 members of 1 GiB of zeros: examined whole in {whole:.2f} s")
    server = Server(binary, work, "crafted", folder, "pw", ready="listening")
    time.sleep(whole / 4)
    started = time.monotonic()
    server.process.send_signal(signal.SIGTERM)
    server.process.wait()
    log = open(server.log, errors="replace").read()
    print(f"SIGTERM {whole / 4:.2f} s into its examination: ended after {time.monotonic() - started:.3f} s"
          f"{', before its list was served' if 'serving' not in log else ' (the examination had ended)'}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("aaserver")
    arguments = parser.parse_args()
    with tempfile.TemporaryDirectory() as work:
        zips = small_zips(work, 300)
        flush(arguments.aaserver, work, zips)
        guesses(arguments.aaserver, work, zips)
        network(arguments.aaserver, work, small_zips(work, 10000))
        stop_time(arguments.aaserver, work)


if __name__ == "__main__":
    main()
