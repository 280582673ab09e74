#!/usr/bin/env python3
"""Checks the sources of a configured and built tree with the compiler alone.

  scripts/check_sources.py alone [BUILD] [-j JOBS] [--budget SECONDS]
      Every source compiled in a batch is compiled once more on its own
      (syntax only, with its batch's flags and precompiled header), so an
      include that only a neighbour in the batch provides fails here with the
      file and the error. Files outside batches are compiled alone by the
      build itself. A source that passed is remembered (beside the compiler
      cache) with what it was checked against: its text, its flags and every
      header its batch read; it is checked again only when one of them
      changes. Sources changed most recently in git go first; with a budget,
      whatever is left when it runs out is listed and skipped.

  scripts/check_sources.py dropped-tasks [BUILD] [-j JOBS]
      Lists every coroutine whose task is started and then dropped instead of
      awaited or handed to kelzo::detach(): the sources are compiled (syntax
      only) against a copy of the QCoro headers whose Task is [[nodiscard]].

  scripts/check_sources.py co-await-lambdas
      Lists every co_await whose expression holds a lambda with captures.
      The compiler of this platform (GCC 12) destroys such a lambda twice when
      the coroutine resumes, so what it captured by value is released twice
      (a QPointer, a shared_ptr, a QString): name the lambda in a statement of
      its own and await with the name.
      Lists too every lambda with captures that is a coroutine and is called
      where it is made ([&]() -> QCoro::Task<> { ... }()): its captures live
      in the lambda, a temporary gone at the end of that statement, while the
      coroutine reads them after its first suspension, by value or by
      reference alike. Name the lambda where it outlives the task, or capture
      nothing and pass what it needs as parameters (a coroutine keeps its own
      copies of those).

  scripts/check_sources.py co-await-conditions
      Lists every coroutine that awaits in the condition of an if, while or
      switch and declares no variable anywhere in its body (a handler's or a
      condition's variable counts; a parameter does not). GCC 12 builds such
      a coroutine with a resume handle that is never written, so the first
      await there that really suspends crashes when it resumes. Await into a
      named variable, then test the variable.

The first two need the build folder's compile_commands.json and generated
files, so run them after a build.
"""
import argparse
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

SOURCE_ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DETACH_HEADER = "src/core/common/detach.h"
BATCH_INCLUDE = re.compile(r'^#include "([^"]+\.cpp)"$')


def load_commands(build):
    path = os.path.join(build, "compile_commands.json")
    if not os.path.exists(path):
        sys.exit(f"{path} is missing: configure and build first")
    with open(path) as f:
        return json.load(f)


def compiler_args(entry):
    args = entry.get("arguments") or shlex.split(entry["command"])
    # The compiler cache has nothing to keep from a syntax check.
    if os.path.basename(args[0]) == "ccache":
        args = args[1:]
    out, skip = [], False
    for a in args:
        if skip:
            skip = False
            continue
        # The object and the dependency file belong to the batch; leave them be.
        if a in ("-o", "-MT", "-MF"):
            skip = True
            continue
        if a in ("-c", "-MD", "-Wno-subobject-linkage") or a == entry["file"]:
            continue
        out.append(a)
    return out + ["-fsyntax-only"]


def batch_members(batch_file):
    members = []
    with open(batch_file) as f:
        for line in f:
            m = BATCH_INCLUDE.match(line.strip())
            # A header's meta-object code (*.moc.cpp) is generated, no source.
            if m and not m.group(1).endswith(".moc.cpp"):
                # The layers' batches include from src/, the test support's
                # from tests/.
                rel = m.group(1)
                src = os.path.join(SOURCE_ROOT, "src", rel)
                if not os.path.exists(src):
                    src = os.path.join(SOURCE_ROOT, "tests", rel)
                members.append(src)
    return members


def is_batch(path):
    return os.path.basename(os.path.dirname(path)).endswith("_unity")


def run_all(jobs, work, deadline=None):
    """Runs (label, args, cwd) items in parallel; returns [(label, rc, output)].
    Items not started by the deadline come back with rc None."""
    def one(item):
        label, args, cwd = item[:3]
        if deadline is not None and time.monotonic() > deadline:
            return label, None, ""
        p = subprocess.run(args, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        return label, p.returncode, p.stdout

    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        return list(pool.map(one, work))


def object_of(entry):
    args = entry.get("arguments") or shlex.split(entry["command"])
    for i, a in enumerate(args[:-1]):
        if a == "-o":
            return args[i + 1]
    return None


_ninja_deps = {}


def ninja_deps(build):
    """Every file each object read, from ninja's own record: ninja folds the
    compiler's dependency files into it and deletes them."""
    if build not in _ninja_deps:
        deps, current = {}, None
        try:
            out = subprocess.run(["ninja", "-C", build, "-t", "deps"], stdout=subprocess.PIPE,
                                 stderr=subprocess.DEVNULL, text=True).stdout
        except OSError:
            out = ""
        for line in out.splitlines():
            if not line.strip():
                current = None
            elif not line.startswith(" "):
                obj, _, state = line.partition(": ")
                # A record ninja marks stale no longer says what the object read.
                current = deps.setdefault(obj, []) if "(VALID)" in state else None
            elif current is not None:
                current.append(line.strip())
        _ninja_deps[build] = deps
    return _ninja_deps[build]


def batch_headers(build, entry):
    """Every file a batch read when it was last compiled, or None when unknown."""
    obj = object_of(entry)
    files = ninja_deps(build).get(obj) if obj else None
    if not files:
        return None
    return sorted({os.path.normpath(os.path.join(entry["directory"], f)) for f in files})


_file_hashes = {}


def file_hash(path):
    if path not in _file_hashes:
        try:
            with open(path, "rb") as f:
                _file_hashes[path] = hashlib.sha256(f.read()).hexdigest()
        except OSError:
            _file_hashes[path] = "missing"
    return _file_hashes[path]


def stamp_folder():
    base = os.environ.get("CCACHE_DIR") or os.path.join(os.path.expanduser("~"), ".cache", "ccache")
    return os.path.join(os.path.dirname(base.rstrip("/")), "kelzo-alone-checks")


def last_changed(paths):
    """Commit time of each path's newest change (0 when git cannot tell)."""
    try:
        log = subprocess.run(["git", "-C", SOURCE_ROOT, "log", "--format=@%ct", "--name-only"],
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
    except OSError:
        log = ""
    newest, when = {}, 0
    for line in log.splitlines():
        if line.startswith("@"):
            when = int(line[1:])
        elif line and line not in newest:
            newest[line] = when
    # A file changed and not yet committed counts as newest of all.
    return {p: newest.get(p, 1 << 40) for p in paths}


def relative(path):
    return os.path.relpath(path, SOURCE_ROOT)


def check_alone(build, jobs, budget=None):
    started = time.monotonic()
    stamps = stamp_folder()
    os.makedirs(stamps, exist_ok=True)
    work, remembered = [], 0
    for entry in load_commands(build):
        if not is_batch(entry["file"]):
            continue
        args = compiler_args(entry)
        headers = batch_headers(build, entry)
        for source in batch_members(entry["file"]):
            key = None
            if headers is not None:
                h = hashlib.sha256()
                h.update("\0".join(args).encode())
                for dep in [source] + headers:
                    h.update(dep.encode() + b"=" + file_hash(dep).encode())
                key = h.hexdigest()
                if os.path.exists(os.path.join(stamps, key)):
                    remembered += 1
                    continue
            work.append((relative(source), args + [source], entry["directory"], key))
    changed = last_changed([w[0] for w in work])
    work.sort(key=lambda w: -changed[w[0]])
    deadline = started + budget if budget else None
    results = run_all(jobs, work, deadline)
    failed, skipped = [], []
    for item, (label, rc, out) in zip(work, results):
        if rc is None:
            skipped.append(label)
        elif rc != 0:
            failed.append((label, out))
        elif item[3]:
            open(os.path.join(stamps, item[3]), "w").close()
    for label, out in failed:
        print(f"== {label} does not compile on its own:\n{out}", file=sys.stderr)
    for label in skipped:
        print(f"not checked within the time budget: {label}")
    print(f"{len(work) - len(skipped)} batched sources compiled alone in {time.monotonic() - started:.0f} s, "
          f"{len(failed)} failed, {remembered} unchanged since they passed, {len(skipped)} left for a later run")
    return 1 if failed else 0


def nodiscard_overlay(folder):
    """A copy of the QCoro headers in which a dropped Task is a warning."""
    overlay = os.path.join(folder, "qcoro6")
    shutil.copytree("/usr/include/qcoro6", overlay)
    header = os.path.join(overlay, "qcoro", "qcorotask.h")
    with open(header) as f:
        text = f.read()
    marked = re.sub(r"^class Task \{", "class [[nodiscard]] Task {", text, count=1, flags=re.M)
    if marked == text:
        sys.exit(f"no definition of Task found in {header}")
    with open(header, "w") as f:
        f.write(marked)
    return overlay


def check_dropped_tasks(build, jobs):
    folder = tempfile.mkdtemp(prefix="kelzo_tasks_")
    try:
        overlay = nodiscard_overlay(folder)
        work = []
        for n, entry in enumerate(load_commands(build)):
            if not entry["file"].startswith(os.path.join(SOURCE_ROOT, "src") + os.sep) and not is_batch(entry["file"]):
                continue
            args = []
            for a in compiler_args(entry):
                a = a.replace("/usr/include/qcoro6", overlay)
                # A precompiled header holds the unmarked Task: include its
                # text from a folder without the compiled form instead.
                if a.endswith("cmake_pch.hxx"):
                    copy = os.path.join(folder, f"pch_{n}.hxx")
                    shutil.copy(a, copy)
                    a = copy
                args.append(a)
            work.append((relative(entry["file"]), args + ["-Wunused-result", entry["file"]], entry["directory"]))
        results = run_all(jobs, work)
    finally:
        shutil.rmtree(folder)
    sites, broken = set(), []
    warning = re.compile(r"^(\S+?):(\d+):\d+: warning: .*\[-Wunused-result\]")
    for label, rc, out in results:
        if rc != 0 and "error:" in out:
            broken.append((label, out))
        for line in out.splitlines():
            m = warning.match(line)
            if m:
                path = relative(os.path.realpath(os.path.join(build, m.group(1))))
                # detach() itself is the one place that lets its task go.
                if path != DETACH_HEADER:
                    sites.add((path, int(m.group(2))))
    for label, out in broken:
        print(f"== {label} did not compile:\n{out}", file=sys.stderr)
    for path, line in sorted(sites):
        print(f"{path}:{line}: a started task is dropped")
    print(f"{len(sites)} dropped tasks")
    return 1 if sites or broken else 0


def blank_comments_and_literals(text):
    """The text with comments and string and character literals blanked,
    lines and offsets kept."""
    out = list(text)
    i, n = 0, len(text)

    def blank(a, b):
        for k in range(a, b):
            if out[k] != "\n":
                out[k] = " "

    while i < n:
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            blank(i, j)
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            blank(i, j)
            i = j
        elif text.startswith('R"', i) and re.match(r'R"([^(\s]*)\(', text[i:]):
            delimiter = re.match(r'R"([^(\s]*)\(', text[i:]).group(1)
            end = text.find(")" + delimiter + '"', i)
            j = n if end < 0 else end + len(delimiter) + 2
            blank(i + 1, j)
            i = j
        elif text[i] in "\"'" and not (text[i] == "'" and i > 0 and text[i - 1].isalnum()):
            quote, j = text[i], i + 1
            while j < n and text[j] != quote and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            blank(i + 1, j)
            i = j + 1
        else:
            i += 1
    return "".join(out)


CAPTURING_LAMBDA = re.compile(r"\[([^\[\]]*)\]\s*(\(|\{|mutable\b|->)")
# Words after which a bracket opens a lambda, not a subscript.
BEFORE_AN_EXPRESSION = re.compile(r"\b(return|co_return|co_await|co_yield|throw|case|else|do)$")


def subscripts(before):
    """Whether a bracket after the code `before` is a subscript: it follows a
    name, a call or another subscript."""
    return bool(before) and (before[-1].isalnum() or before[-1] in "_)]") and not BEFORE_AN_EXPRESSION.search(before)


def co_await_lambdas(text):
    """(line, captures) of each co_await expression holding a capturing lambda."""
    code = blank_comments_and_literals(text)
    found = []
    for m in re.finditer(r"\bco_await\b", code):
        depth, j = 0, m.end()
        while j < len(code):
            ch = code[j]
            if ch in "([{":
                depth += 1
            elif ch in ")]}":
                if depth == 0:
                    break
                depth -= 1
            elif ch == ";" and depth == 0:
                break
            j += 1
        for lm in CAPTURING_LAMBDA.finditer(code, m.end(), j):
            captures = lm.group(1).strip()
            if not captures or subscripts(code[:lm.start()].rstrip()):
                continue
            found.append((text.count("\n", 0, m.start()) + 1, captures))
            break
    return found


COROUTINE_KEYWORDS = {"co_await", "co_return", "co_yield"}


def lambdas_of(toks):
    """(introducer, body open, body close) token indices of each lambda."""
    found = []
    for i, (t, _) in enumerate(toks):
        # An attribute opens with two brackets.
        if t != "[" or (i > 0 and (toks[i - 1][0] == "[" or subscripts(toks[i - 1][0]))):
            continue
        close = matching(toks, i)
        if close + 1 >= len(toks) or toks[close + 1][0] not in ("(", "{", "<", "mutable", "->", "noexcept"):
            continue
        j = close + 1
        while j < len(toks) and toks[j][0] not in ("{", ";"):
            j = matching(toks, j) + 1 if toks[j][0] in ("(", "[") else j + 1
        if j < len(toks) and toks[j][0] == "{":
            found.append((i, j, matching(toks, j)))
    return found


def coroutine_lambdas_called_at_once(text):
    """(line, captures) of each capturing lambda that is a coroutine and is
    called where it is made."""
    code = blank_comments_and_literals(text)
    if not any(k in code for k in COROUTINE_KEYWORDS):
        return []
    toks = tokens_of(code)
    lambdas = lambdas_of(toks)
    coroutines = set()
    for k, (t, _) in enumerate(toks):
        if t in COROUTINE_KEYWORDS:
            # The innermost lambda around the keyword is the coroutine.
            around = [n for n, (_, a, b) in enumerate(lambdas) if a < k < b]
            if around:
                coroutines.add(max(around, key=lambda n: lambdas[n][1]))
    found = []
    for n in sorted(coroutines):
        introducer, _, body_end = lambdas[n]
        close = matching(toks, introducer)
        captures = code[toks[introducer][1] + 1:toks[close][1]].strip()
        if captures and body_end + 1 < len(toks) and toks[body_end + 1][0] == "(":
            found.append((text.count("\n", 0, toks[introducer][1]) + 1, " ".join(captures.split())))
    return found


def coroutine_sources():
    """(relative path, text) of every source and header that awaits."""
    for folder in ("src", "tests", "bench", "fuzz"):
        for root, _, files in os.walk(os.path.join(SOURCE_ROOT, folder)):
            for name in sorted(files):
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(root, name)
                with open(path, errors="replace") as f:
                    text = f.read()
                if "co_await" in text:
                    yield relative(path), text


def check_co_await_lambdas():
    failed = 0
    for path, text in coroutine_sources():
        for line, captures in co_await_lambdas(text):
            print(f"{path}:{line}: co_await of an expression holding the lambda [{captures}]: "
                  f"name the lambda first", file=sys.stderr)
            failed += 1
    print(f"co_await expressions holding a capturing lambda: {failed}")
    called = 0
    for path, text in coroutine_sources():
        for line, captures in coroutine_lambdas_called_at_once(text):
            print(f"{path}:{line}: the coroutine lambda [{captures}] is called where it is made, so what it "
                  f"captured is gone at its first suspension: name the lambda first, or pass what it needs "
                  f"as parameters", file=sys.stderr)
            called += 1
    print(f"capturing coroutine lambdas called where they are made: {called}")
    return 1 if failed or called else 0


TOKEN = re.compile(r"[A-Za-z_]\w*|::|->|&&|\|\||[<>]=?|\S")
CONTROL_HEADS = {"if", "while", "switch", "for", "catch"}
BODY_SPECIFIERS = {"const", "noexcept", "override", "final", "mutable", "volatile"}
NOT_A_TYPE = {"return", "co_return", "co_await", "co_yield", "if", "else", "while", "for", "switch", "case",
              "default", "do", "break", "continue", "goto", "throw", "delete", "new", "emit", "Q_EMIT",
              "using", "typedef", "sizeof", "static_assert", "try", "catch", "operator", "this", "public",
              "private", "protected", "namespace", "template"}
QUALIFIERS = {"static", "const", "constexpr", "volatile", "thread_local", "inline", "typename", "unsigned",
              "signed", "long", "short", "struct", "class", "enum"}


def tokens_of(code):
    return [(m.group(0), m.start()) for m in TOKEN.finditer(code)]


def matching(toks, i):
    """Index of the bracket closing the one at i."""
    opening, closing = toks[i][0], {"(": ")", "[": "]", "{": "}"}[toks[i][0]]
    depth = 0
    for j in range(i, len(toks)):
        if toks[j][0] == opening:
            depth += 1
        elif toks[j][0] == closing:
            depth -= 1
            if depth == 0:
                return j
    return len(toks) - 1


def opens_function_body(toks, i):
    """Whether the brace at i opens the body of a function or a lambda."""
    j = i - 1
    # A trailing return type: "-> QCoro::Task<T>".
    k = j
    while k >= 0 and i - k < 40 and toks[k][0] not in (";", "{", "}", ")"):
        if toks[k][0] == "->":
            j = k - 1
            break
        k -= 1
    while j >= 0 and toks[j][0] in BODY_SPECIFIERS:
        j -= 1
    if j < 0 or toks[j][0] != ")":
        return False
    depth = 0
    while j >= 0:
        if toks[j][0] == ")":
            depth += 1
        elif toks[j][0] == "(":
            depth -= 1
            if depth == 0:
                break
        j -= 1
    return j > 0 and toks[j - 1][0] not in CONTROL_HEADS


def declares(toks, i, end, named_last=False):
    """Whether the statement starting at i (before end) declares a variable;
    `named_last`: the name may end the range (a handler's parameter)."""
    while i < end and toks[i][0] in QUALIFIERS:
        i += 1
    if i >= end or not re.match(r"[A-Za-z_]", toks[i][0]) or toks[i][0] in NOT_A_TYPE:
        return False
    if toks[i][0] == "auto" and i + 1 < end and toks[i + 1][0] in ("[", "&", "&&") and \
            (toks[i + 1][0] == "[" or (i + 2 < end and toks[i + 2][0] == "[")):
        return True
    i += 1
    while i < end:
        t = toks[i][0]
        if t == "::" and i + 1 < end and re.match(r"[A-Za-z_]", toks[i + 1][0]):
            i += 2
        elif t == "<":
            depth = 0
            while i < end:
                if toks[i][0] == "<":
                    depth += 1
                elif toks[i][0] == ">":
                    depth -= 1
                    if depth == 0:
                        break
                elif toks[i][0] in (";", "{", "}"):
                    return False
                i += 1
            i += 1
        else:
            break
    while i < end and toks[i][0] in ("*", "&", "&&", "const", "volatile"):
        i += 1
    if i >= end or not re.match(r"[A-Za-z_]", toks[i][0]) or toks[i][0] in NOT_A_TYPE:
        return False
    return (named_last and i + 1 == end) or (i + 1 < end and toks[i + 1][0] in ("=", "{", "(", ";", ":", "[", ","))


def coroutines_miscompiled(text):
    """(line, name) of each coroutine that awaits in the condition of an if,
    while or switch and declares no variable of its own."""
    code = blank_comments_and_literals(text)
    if "co_await" not in code:
        return []
    toks = tokens_of(code)
    found = []
    for i, (t, _) in enumerate(toks):
        if t != "{" or not opens_function_body(toks, i):
            continue
        end = matching(toks, i)
        awaits_in_condition = declared = awaits = False
        j, statement_start = i + 1, True
        while j < end:
            t = toks[j][0]
            if t == "{" and opens_function_body(toks, j):
                j = matching(toks, j) + 1
                statement_start = False
                continue
            if statement_start and declares(toks, j, end):
                declared = True
            statement_start = t in (";", "{", "}") or (t == ":" and toks[j - 1][0] != "::")
            if t == "co_await":
                awaits = True
            if t in CONTROL_HEADS and j + 1 < end and toks[j + 1][0] == "(":
                close = matching(toks, j + 1)
                if t != "catch" and any(toks[k][0] == "co_await" for k in range(j + 2, close)):
                    awaits_in_condition = True
                if declares(toks, j + 2, close, named_last=t == "catch"):
                    declared = True
                if t == "for":
                    for k in range(j + 2, close):
                        if toks[k][0] == ";" and declares(toks, k + 1, close):
                            declared = True
                j += 2
                statement_start = True
                continue
            if t in ("else", "do", "try"):
                statement_start = True
            j += 1
        if awaits and awaits_in_condition and not declared:
            head = max(0, i - 1)
            while head > 0 and toks[head][0] != "(":
                head -= 1
            name = toks[head - 1][0] if head > 0 else "?"
            found.append((text.count("\n", 0, toks[i][1]) + 1, name))
    return found


def check_co_await_conditions():
    failed = 0
    for path, text in coroutine_sources():
        for line, function in coroutines_miscompiled(text):
            what = "a lambda" if function == "]" else function
            print(f"{path}:{line}: {what} awaits in a condition and declares no variable: "
                  f"await into a named variable first", file=sys.stderr)
            failed += 1
    print(f"coroutines that await in a condition and declare no variable: {failed}")
    return 1 if failed else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("check", choices=["alone", "dropped-tasks", "co-await-lambdas", "co-await-conditions"])
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("-j", "--jobs", type=int, default=os.cpu_count())
    parser.add_argument("--budget", type=float, default=None,
                        help="seconds after which sources not yet started are skipped")
    opts = parser.parse_args()
    build = os.path.abspath(opts.build)
    if opts.check == "co-await-lambdas":
        return check_co_await_lambdas()
    if opts.check == "co-await-conditions":
        return check_co_await_conditions()
    if opts.check == "alone":
        return check_alone(build, opts.jobs, opts.budget)
    return check_dropped_tasks(build, opts.jobs)


if __name__ == "__main__":
    sys.exit(main())
