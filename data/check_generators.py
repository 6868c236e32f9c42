#!/usr/bin/env python3
"""Runs every registered installation-data generator into a private root of
its own and fails when two of them write the same file.

check_generators.py LIST WORK
LIST: one generator a line, "label<TAB>inputs<TAB>command", lists apart by
the unit separator; an input is "source>path below the root"; "@ROOT@" in
the command stands for the root. The build makes a generator's folders
before it runs: here each argument below the root gets its folder, and
is a folder itself unless its name has an extension.
"""
import os
import shutil
import subprocess
import sys

US = "\x1f"


def written(root):
    out = set()
    for here, _dirs, files in os.walk(root):
        for f in files:
            out.add(os.path.relpath(os.path.join(here, f), root))
    return out


def main():
    listing, work = sys.argv[1:3]
    shutil.rmtree(work, ignore_errors=True)
    owners = {}
    failed = False
    with open(listing, encoding="utf-8") as f:
        lines = [l.rstrip("\n") for l in f if l.strip()]
    for line in lines:
        label, inputs, command = line.split("\t")
        root = os.path.join(work, label)
        os.makedirs(root, exist_ok=True)
        given = set()
        for item in filter(None, inputs.split(US)):
            src, dest = item.split(">", 1)
            os.makedirs(os.path.dirname(os.path.join(root, dest)), exist_ok=True)
            shutil.copyfile(src, os.path.join(root, dest))
            given.add(dest)
        argv = [a.replace("@ROOT@", root) for a in command.split(US)]
        for a in command.split(US):
            if a.startswith("@ROOT@"):
                path = a.replace("@ROOT@", root)
                folder = path if "." not in os.path.basename(path) else os.path.dirname(path)
                os.makedirs(folder, exist_ok=True)
        run = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if run.returncode != 0:
            sys.stderr.write("Generator %s endete mit %d:\n%s\n"
                             % (label, run.returncode, run.stdout.decode("utf-8", "replace")))
            failed = True
            continue
        for path in sorted(written(root) - given):
            owners.setdefault(path, []).append(label)
    twice = {p: o for p, o in owners.items() if len(o) > 1}
    for path, who in sorted(twice.items()):
        sys.stderr.write("Installationsdatei %s wird von mehreren Generatoren geschrieben: %s\n"
                         % (path, ", ".join(who)))
    if twice or failed:
        return 1
    shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
