#!/usr/bin/env python3
"""Folder-level include graph of the sources.

    scripts/include_graph.py [--root TREE] [--depth N] [--edges] [HEADER ...]

Prints the folders of src/core that reach each other through includes (the
strongly connected groups of the graph whose nodes are the folders N levels
below src/core, 1 by default), and for each HEADER (default
core/app/app_context.h) how many files include it directly and how many
source files of src/ and tests/ include it directly or through other headers,
which is what a change to it rebuilds. --edges lists, for each pair of
folders in a group, the files that make the edge. --root reads another
checkout (an export of an older commit, say) instead of this one.
"""
import argparse
import os
import re
import sys
from collections import defaultdict

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SOURCES = ('.h', '.cpp')


def scan(top):
    files = {}
    for base in ('src', 'tests', 'bench', 'fuzz'):
        for folder, _, names in os.walk(os.path.join(top, base)):
            for name in names:
                if not name.endswith(SOURCES):
                    continue
                path = os.path.join(folder, name)
                with open(path, encoding='utf-8', errors='replace') as f:
                    text = f.read()
                files[os.path.relpath(path, top)] = INCLUDE.findall(text)
    return files


def resolve(files, includer, name):
    # Includes are written from src/ ("core/app/app_context.h") or, in tests,
    # from tests/ or beside the includer.
    for candidate in (os.path.join('src', name), os.path.join('tests', name),
                      os.path.normpath(os.path.join(os.path.dirname(includer), name))):
        if candidate in files:
            return candidate
    return None


def core_folder(path, depth):
    parts = path.split('/')
    if len(parts) < 3 or parts[0] != 'src' or parts[1] != 'core':
        return None
    folder = parts[2:-1]
    if not folder:
        return 'core'
    return 'core/' + '/'.join(folder[:depth])


def strongly_connected(nodes, edges):
    index, low, stack, on_stack, groups = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(edges[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                group.append(w)
                if w == v:
                    break
            groups.append(sorted(group))

    sys.setrecursionlimit(10000)
    for v in sorted(nodes):
        if v not in index:
            visit(v)
    return groups


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--root', default=ROOT)
    parser.add_argument('--depth', type=int, default=1)
    parser.add_argument('--edges', action='store_true')
    parser.add_argument('headers', nargs='*', default=['core/app/app_context.h'])
    args = parser.parse_args()

    files = scan(args.root)
    resolved = {f: [r for r in (resolve(files, f, n) for n in incs) if r] for f, incs in files.items()}

    nodes, edges, why = set(), defaultdict(set), defaultdict(list)
    for f, targets in resolved.items():
        a = core_folder(f, args.depth)
        if a is None:
            continue
        nodes.add(a)
        for t in targets:
            b = core_folder(t, args.depth)
            if b is None or b == a:
                continue
            nodes.add(b)
            edges[a].add(b)
            why[(a, b)].append(f'{f} -> {t}')

    groups = [g for g in strongly_connected(nodes, edges) if len(g) > 1]
    print(f'core folders (depth {args.depth}): {len(nodes)}')
    if not groups:
        print('no cycle between core folders')
    for g in groups:
        print(f'cycle of {len(g)} folders: {" ".join(g)}')
        if args.edges:
            members = set(g)
            for a in g:
                for b in sorted(edges[a] & members):
                    print(f'  {a} -> {b}: {len(why[(a, b)])} includes, e.g. {why[(a, b)][0]}')

    includers = defaultdict(set)
    for f, targets in resolved.items():
        for t in targets:
            includers[t].add(f)

    for header in args.headers:
        path = os.path.join('src', header)
        if path not in files:
            print(f'{header}: no such file')
            continue
        direct = includers[path]
        seen, todo = {path}, [path]
        while todo:
            for f in includers[todo.pop()]:
                if f not in seen:
                    seen.add(f)
                    todo.append(f)
        reached = [f for f in seen if f.endswith('.cpp')]
        src_direct = [f for f in direct if f.startswith('src/')]
        print(f'{header}: {len(src_direct)} includers in src/ ({len(direct)} with tests), '
              f'{len(reached)} source files reach it')


if __name__ == '__main__':
    main()
