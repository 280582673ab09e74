#!/usr/bin/env python3
"""How many objects a change to a header rebuilds, from the build's own
dependency records (ninja -t deps), and how many of them are batches.

    scripts/rebuild_count.py [BUILD] HEADER ...

HEADER is a path below src/ ("core/app/app_context.h").
"""
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def main():
    args = sys.argv[1:]
    build = os.path.join(ROOT, 'build')
    if args and os.path.isdir(args[0]):
        build = args.pop(0)
    text = subprocess.run(['ninja', '-C', build, '-t', 'deps'], capture_output=True, text=True).stdout
    objects = {}
    current = None
    for line in text.splitlines():
        if line and not line.startswith(' '):
            current = line.split(':')[0]
            objects[current] = set()
        elif line.strip() and current:
            objects[current].add(os.path.normpath(os.path.join(build, line.strip())))
    for header in args:
        path = os.path.normpath(os.path.join(ROOT, 'src', header))
        hit = [o for o, deps in objects.items() if path in deps or any(d.endswith('/' + header) for d in deps)]
        batches = [o for o in hit if '_unity' in o]
        print(f'{header}: {len(hit)} of {len(objects)} objects rebuild ({len(batches)} of them batches of several sources)')


if __name__ == '__main__':
    main()
