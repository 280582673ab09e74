#!/usr/bin/env python3
"""Writes fuzz/parser_sources.cmake: the files of src/ that the fuzz targets call.

The fuzz build compiles only these files, instrumented, into a static library
whose unused code the link drops. Run this after adding a fuzz target, or when
a target's link in the fuzz build names undefined symbols:

    fuzz/list_sources.py [--build build] [fuzz/fuzz_<name>.cpp ...]

It needs a normal build folder whose kelzo_core and kelzo_platform are built
(their objects' line tables tell which file defines each symbol). For each
target it compiles the target and then each file it needs alone, links them
dropping unused sections, and adds the files that define what is still
undefined, until the link succeeds. Without targets it takes every one and
rewrites the list; with some, it adds theirs to the list.
"""
import argparse
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LIST = os.path.join(ROOT, 'fuzz', 'parser_sources.cmake')
MOC = '/usr/lib/qt6/libexec/moc'

REGISTRIES = '''// The fuzz build registers no family and no brand.
#include "core/devices/framework/family_descriptor.h"
#include "core/remotes/remote_brand.h"
namespace kelzo::detail {
QList<FamilyDescriptor> collectedFamilies() { return {}; }
QList<const RemoteBrandDescriptor *> collectedRemoteBrands() { return {}; }
}
'''
MAIN = '''#include <cstddef>
#include <cstdint>
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
int main() { return LLVMFuzzerTestOneInput(nullptr, 0); }
'''


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, **kwargs)


class Index:
    """Which file of src/ defines each symbol of the built libraries."""

    def __init__(self, build):
        self.build = build
        self.symbols = {}
        objects = []
        # The layers' parts of the listed files (kelzo_fuzzed_part) too.
        for library in ('kelzo_core', 'kelzo_platform', 'kelzo_core_fuzzed', 'kelzo_platform_fuzzed'):
            for folder, _, names in os.walk(os.path.join(build, 'src', 'CMakeFiles', f'{library}.dir')):
                objects += [os.path.join(folder, n) for n in names if n.endswith('.o')]
        if not objects:
            sys.exit(f'{build} holds no objects of kelzo_core: build it first')
        with concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool:
            tables = list(pool.map(lambda o: run(['nm', '-l', '--defined-only', o]).stdout, objects))
        by_address = {}
        for obj, table in zip(objects, tables):
            for line in table.splitlines():
                fields = line.split('\t')
                head = fields[0].split(' ')
                if len(head) < 3 or head[1] not in 'TDBRVWu':
                    continue
                address, kind, name = head
                path = self._source(fields[1]) if len(fields) > 1 else None
                # An alias (a constructor's C1 of its C2) has no line of its own.
                if kind in 'TW':
                    if path:
                        by_address[(obj, address)] = path
                    else:
                        path = by_address.get((obj, address))
                strong = kind in 'TDBR'
                old = self.symbols.get(name)
                if old is None or (strong and not old[0]) or (old[1] is None and path):
                    self.symbols[name] = (strong, path)

    def _source(self, where):
        where = re.sub(r':\d+$', '', where)
        found = re.match(r'(?:.*/)?include/(core|platform)/\1/(.*)', where)
        if found:
            return f'src/{found.group(1)}/{found.group(2)}'
        # A file compiled alone names itself by its path in the tree.
        found = re.search(r'(?:^|/)(src/(?:core|platform)/.*\.(?:cpp|h))$', where)
        if found:
            return found.group(1)
        # A header's meta-object code compiled in a batch (cmake/KelzoTargets.cmake, kelzo_moc).
        found = re.search(r'(?:^|/)src/kelzo_(?:core|platform)(?:_fuzzed)?_moc/((?:core|platform)/.*)\.moc\.cpp$', where)
        if found:
            return f'moc:src/{found.group(1)}.h'
        found = re.match(r'(?:.*/)?src/(kelzo_(?:core|platform)(?:_fuzzed)?_autogen/.*/moc_.*\.cpp)$', where)
        if found:
            moc = os.path.join(self.build, 'src', found.group(1))
            for line in open(moc):
                header = re.match(r'#include "(.*\.h)"', line)
                if header:
                    path = os.path.normpath(os.path.join(os.path.dirname(moc), header.group(1)))
                    return 'moc:src/' + path.split('/src/', 1)[1]
        return None

    def file_of(self, symbol):
        hit = self.symbols.get(symbol)
        if hit and hit[1]:
            return hit[1]
        # A vtable or type information: where the class's moc output or most
        # of its members are.
        found = re.match(r'_ZT[VIS]N?(.*?)E?$', symbol)
        if not found:
            return None
        prefix = '_ZN' + found.group(1)
        meta = self.symbols.get('_ZNK' + found.group(1) + '10metaObjectEv')
        if meta and meta[1]:
            return meta[1]
        counts = {}
        for name, (strong, path) in self.symbols.items():
            if strong and path and name.startswith(prefix) and not path.startswith('moc:'):
                counts[path] = counts.get(path, 0) + 1
        return max(counts, key=counts.get) if counts else None


class Closure:
    def __init__(self, build, work):
        self.work = work
        os.makedirs(work, exist_ok=True)
        commands = json.load(open(os.path.join(build, 'compile_commands.json')))
        command = next(c['command'] for c in commands if '/kelzo_core_unity/' in c['file'])
        words = shlex.split(command)
        keep = []
        skip = False
        for word in words[1:]:
            if skip:
                skip = False
                continue
            if word in ('-o', '-c', '-include'):
                skip = True
                continue
            if word.startswith(('-O', '-g', '-W')):
                continue
            keep.append(word)
        # UndefinedBehaviorSanitizer's checks name the type information of
        # the classes they check, as in the fuzz build.
        self.compile = ['c++'] + keep + ['-O0', '-g0', '-w', '-ffunction-sections', '-fdata-sections',
                                         '-fsanitize=undefined', f'-I{ROOT}/fuzz']
        ninja = open(os.path.join(build, 'build.ninja')).read()
        libraries = []
        for library in ('libkelzo_core.so', 'libkelzo_platform.so'):
            found = re.search(r'^build src/' + re.escape(library) + r':(?:.+\n)*?  LINK_LIBRARIES = (.*)\n', ninja, re.M)
            if found:
                libraries += [w for w in found.group(1).split() if w.startswith('/')]
        self.libraries = list(dict.fromkeys(libraries))
        self.objects = {}
        for name, text in (('registries.cpp', REGISTRIES), ('main.cpp', MAIN)):
            path = os.path.join(work, name)
            if not os.path.exists(path) or open(path).read() != text:
                open(path, 'w').write(text)
            self.objects[name] = self._compile(path)

    def _compile(self, path):
        source = path if os.path.isabs(path) else os.path.join(ROOT, path)
        stem = os.path.join(self.work, os.path.relpath(source, ROOT).replace('/', '_').replace('..', ''))
        if path.startswith('moc:'):
            header = os.path.join(ROOT, path[4:])
            source = stem.replace('moc:', 'moc_') + '.cpp'
            if run([MOC, '-o', source, header]).returncode:
                raise RuntimeError(f'moc failed for {header}')
            stem = source[:-4]
            newest = os.path.getmtime(header)
        else:
            newest = os.path.getmtime(source)
        out = stem + '.o'
        if os.path.exists(out) and os.path.getmtime(out) >= max(newest, self._newest_dependency(stem + '.d')):
            return out
        result = run(self.compile + ['-MMD', '-MF', stem + '.d', '-o', out, '-c', source])
        if result.returncode:
            raise RuntimeError(f'{path} does not compile:\n{result.stderr[-4000:]}')
        return out

    @staticmethod
    def _newest_dependency(depfile):
        """The newest of the headers an object was compiled from; a missing list is never current."""
        if not os.path.exists(depfile):
            return float('inf')
        words = open(depfile).read().replace('\\\n', ' ').split()[1:]
        return max((os.path.getmtime(w) if os.path.exists(w) else float('inf') for w in words), default=0)

    def compile_all(self, paths):
        with concurrent.futures.ThreadPoolExecutor(int(os.environ.get('JOBS', '4'))) as pool:
            return dict(zip(paths, pool.map(self._compile, paths)))

    def of(self, target, index, known):
        files = set(known)
        objects = self.compile_all(sorted(files | {target}))
        while True:
            command = (['c++', '-fuse-ld=bfd', '-fsanitize=undefined', '-o', os.path.join(self.work, 'linked'), self.objects['main.cpp'],
                        self.objects['registries.cpp']] + list(objects.values()) + self.libraries
                       + ['-Wl,--gc-sections', '-Wl,--no-demangle', '-Wl,--as-needed'])
            result = run(command)
            if result.returncode == 0:
                return sorted(files)
            missing = set(re.findall(r"undefined reference to `([^']+)'", result.stderr))
            new = set()
            for symbol in missing:
                path = index.file_of(symbol)
                if path is None:
                    continue
                if path.endswith('.h') and not path.startswith('moc:'):
                    cpp = path[:-2] + '.cpp'
                    if os.path.exists(os.path.join(ROOT, cpp)):
                        path = cpp
                    else:
                        # Inline in a header of no source of its own: every
                        # unit that calls it has it, so no file is missing.
                        continue
                if path not in files:
                    new.add(path)
            if not new:
                raise RuntimeError(f'{target}: no file defines {sorted(missing)[:20]}\n{result.stderr[-2000:]}')
            files |= new
            objects.update(self.compile_all(sorted(new)))


def read_list(name):
    if not os.path.exists(LIST):
        return []
    found = re.search(r'^set\(' + name + r'\n((?:  \S+\n)*)\)', open(LIST).read(), re.M)
    return found.group(1).split() if found else []


def write_list(files, extra):
    def block(name, entries):
        return f'set({name}\n' + ''.join(f'  {f}\n' for f in sorted(entries)) + ')\n'
    open(LIST, 'w').write(
        '# Generated by fuzz/list_sources.py: the files of src/ that the fuzz targets\n'
        '# call, compiled alone into the fuzz build\'s library; headers with Qt\n'
        '# objects are listed for their moc output.\n'
        + block('KELZO_FUZZ_SOURCES', files)
        + '# Kept as they stand: files that only the fuzz build\'s own checks reach\n'
        '# (UndefinedBehaviorSanitizer names the type information of what it\n'
        '# checks), added where its link names an undefined symbol.\n'
        + block('KELZO_FUZZ_EXTRA_SOURCES', extra))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--build', default=os.path.join(ROOT, 'build'))
    parser.add_argument('--work', default=None, help='folder for the objects (<build>/fuzz-sources)')
    parser.add_argument('targets', nargs='*')
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    targets = [os.path.abspath(t) for t in args.targets] or sorted(
        os.path.join(ROOT, 'fuzz', n) for n in os.listdir(os.path.join(ROOT, 'fuzz')) if re.match(r'fuzz_.*\.cpp$', n))
    index = Index(build)
    closure = Closure(build, args.work or os.path.join(build, 'fuzz-sources'))
    support = sorted(os.path.relpath(os.path.join(d, n), ROOT)
                     for d, _, names in os.walk(os.path.join(ROOT, 'fuzz', 'support')) for n in names if n.endswith('.cpp'))
    union = set(read_list('KELZO_FUZZ_SOURCES')) if args.targets else set()
    extra = read_list('KELZO_FUZZ_EXTRA_SOURCES')
    # The JSON type's explicit instantiations: their line tables name only the
    # library's header, so no symbol leads to the file.
    base = support + ['src/core/common/json.cpp']
    for target in targets:
        files = closure.of(target, index, base)
        files = [f.replace('moc:', '') for f in files if not f.startswith('fuzz/')]
        print(f'{os.path.basename(target)}: {len(files)} files', file=sys.stderr)
        union |= set(files)
    # A file kept by hand that a target now reaches by its own code leaves that list.
    write_list(union, [f for f in extra if f not in union])
    print(f'{len(union)} files in {os.path.relpath(LIST, ROOT)}', file=sys.stderr)


if __name__ == '__main__':
    main()
