#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Installs the packages a package-lock.json names into its node_modules,
as `npm ci` would for packages without install scripts, without npm itself:
Debian's npm brings some 350 packages of its own to fetch a few dozen.
Every tarball is fetched, checked against the lock's integrity hash and
unpacked beside the old node_modules before it goes; nothing is written
outside the package's folder."""

import base64
import concurrent.futures
import hashlib
import io
import json
import os
import pathlib
import shutil
import sys
import tarfile
import urllib.request
import zlib

REGISTRY = os.environ.get("npm_config_registry", "https://registry.npmjs.org/").rstrip("/") + "/"


def fail(message):
    print(f"install-node-lock: {message}", file=sys.stderr)
    sys.exit(1)


def tarball_url(path, entry):
    if "resolved" in entry:
        return entry["resolved"]
    name = entry.get("name") or path.rsplit("node_modules/", 1)[1]
    return f"{REGISTRY}{name}/-/{name.rsplit('/', 1)[-1]}-{entry['version']}.tgz"


def check_integrity(path, data, integrity):
    # Several hashes may be listed; the strongest one known here decides.
    known = [item.split("-", 1) for item in integrity.split() if item.split("-", 1)[0] in hashlib.algorithms_guaranteed]
    if not known:
        fail(f"{path}: no hash that can be checked in {integrity!r}")
    algorithm, expected = max(known, key=lambda pair: hashlib.new(pair[0]).digest_size)
    if base64.b64encode(hashlib.new(algorithm, data).digest()).decode() != expected:
        fail(f"{path}: the tarball does not match the lock's {algorithm} hash")


def plain_members(path, data):
    """The files and folders of a tarball with their names below its top folder
    ("package/" mostly); a name that could climb out stops the install."""
    with tarfile.open(fileobj=io.BytesIO(data), mode="r:gz") as archive:
        for member in archive.getmembers():
            parts = pathlib.PurePosixPath(member.name).parts[1:]
            if not parts or not (member.isfile() or member.isdir()):
                continue
            if any(part in ("..", "") for part in parts) or member.name.startswith("/"):
                fail(f"{path}: the tarball names {member.name!r}")
            yield parts, member, archive


def unpack(path, data, target):
    for parts, member, archive in plain_members(path, data):
        destination = target.joinpath(*parts)
        if member.isdir():
            destination.mkdir(parents=True, exist_ok=True)
            continue
        destination.parent.mkdir(parents=True, exist_ok=True)
        with archive.extractfile(member) as source, open(destination, "wb") as out:
            shutil.copyfileobj(source, out)
        destination.chmod(0o755 if member.mode & 0o111 else 0o644)


def entry_commands(entry):
    commands = entry.get("bin", {})
    return commands.values() if isinstance(commands, dict) else [commands]


def fetch(path, entry):
    url = tarball_url(path, entry)
    try:
        with urllib.request.urlopen(url, timeout=60) as reply:
            data = reply.read()
    except OSError as error:
        fail(f"{path}: {url} cannot be fetched: {error}")
    check_integrity(path, data, entry["integrity"])
    try:
        for _ in plain_members(path, data):
            pass
    except (tarfile.TarError, EOFError, zlib.error) as error:
        fail(f"{path}: the tarball cannot be read: {error}")
    return data


def main():
    if len(sys.argv) != 2:
        print("usage: install-node-lock.py FOLDER-WITH-package-lock.json", file=sys.stderr)
        sys.exit(2)
    folder = pathlib.Path(sys.argv[1])
    lock = json.loads((folder / "package-lock.json").read_text())
    if lock.get("lockfileVersion", 1) < 2:
        fail("the lock has no \"packages\" list (lockfileVersion 2 or later)")
    packages = {path: entry for path, entry in lock["packages"].items() if path}
    for path, entry in packages.items():
        if entry.get("hasInstallScript") or entry.get("link") or "integrity" not in entry:
            fail(f"{path}: needs npm itself (install script, link or no integrity hash)")
        for name in [path, *entry_commands(entry)]:
            if ".." in pathlib.PurePosixPath(name).parts or name.startswith("/"):
                fail(f"{path}: the lock names {name!r}")
        if not path.startswith("node_modules/"):
            fail(f"the lock names {path!r}")

    with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
        tarballs = dict(zip(packages, pool.map(lambda item: fetch(*item), packages.items())))
    # Unpacked beside the old install, which goes only once the new one is whole.
    modules = folder / "node_modules"
    fresh = folder / ".node_modules.new"
    shutil.rmtree(fresh, ignore_errors=True)
    try:
        # Outer packages first, so that a nested one lands inside its finished parent.
        for path in sorted(packages, key=lambda p: p.count("node_modules/")):
            target = fresh / path.removeprefix("node_modules/")
            unpack(path, tarballs[path], target)
            # npm makes a package's commands executable; no .bin links, nothing here runs them by name.
            for command in entry_commands(packages[path]):
                (target / command).chmod(0o755)
    except OSError as error:
        shutil.rmtree(fresh, ignore_errors=True)
        fail(f"the packages cannot be unpacked: {error}")
    shutil.rmtree(modules, ignore_errors=True)
    fresh.rename(modules)
    print(f"install-node-lock: {len(packages)} packages in {modules}")


if __name__ == "__main__":
    main()
