#!/usr/bin/env python3
"""Checks that units of src/ include what they use, without a second build.

The build compiles the units of a target in batches and with a precompiled header of the common
standard-library and QtCore headers, so a unit that forgot an include still compiles there when an
earlier unit of its batch, or that header, brought it in. This compiles each unit changed since the
merge base on its own (-fsyntax-only), with its target's flags from the build's
compile_commands.json but without the precompiled header; a changed header is compiled as the only
include of an otherwise empty unit.

The merge base is taken with the ref given (or TALU_INCLUDE_CHECK_BASE), else with origin/main or
main; on that branch itself (a clone of main, as in CI) it is the last commit's parent, so the check
covers what the last commit changed. Uncommitted and new files count as changed. Besides the
changed files it checks every header of src/ that includes a changed header, directly or through
other headers: a header that no longer includes what another, unchanged header took from it breaks
that one.

--landed (what CI runs) takes as base an ancestor of HEAD on its first-parent line: 50 commits back
(TALU_INCLUDE_CHECK_COMMITS sets another count), and further back to the second merge commit on that
line when that lies further back. HEAD's tree differs from the base in everything that landed since,
however it landed (one merge or several, a branch fast-forwarded onto main, commits made on main
itself, then a commit that touched only a document): a landing by a merge lies above the merge of
the landing before it, and a branch fast-forwarded onto main, however many commits it holds, above
the last merge before it. A clone that holds fewer commits than that (a shallow clone, a young
history) checks every unit and header of src/, and so does a folder that is no git checkout.
--headers checks every header of src/ besides the changed units; --all checks every unit and header of
src/.

--budget=SECONDS (or TALU_INCLUDE_CHECK_BUDGET) bounds the check's time: a file is begun only while the
longest check so far still fits before the budget runs out; the files left over are named, and the check
exits with 77 when it left files out and none failed (1 when one failed). So that what fits is what
matters most, the files are checked in this order: the changed ones (on a shallow clone, those changed
within the commits it holds), then the headers by the number of units and headers of src/ that include
them, directly or through other headers, most first, then the rest. CI passes what is left of its time
(.ci/steps.sh, ci_include_check_step).

Usage: tools/includecheck.py <build folder> [base ref] [--landed | --headers | --all] [--budget=SECONDS]
"""
import json
import os
import re
import shlex
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SRC = os.path.join(ROOT, "src")


def git(*args):
    return subprocess.run(["git", "-C", ROOT, *args], capture_output=True, text=True)


def changed_files(base):
    refs = [base] if base else ["origin/main", "main"]
    head = git("rev-parse", "HEAD").stdout.strip()
    merge_base = ""
    for ref in refs:
        out = git("merge-base", "HEAD", ref)
        if out.returncode == 0:
            merge_base = out.stdout.strip()
            break
    if not merge_base:
        sys.exit(f"includecheck: no merge base with {' or '.join(refs)}")
    if merge_base == head:
        parent = git("rev-parse", "--verify", "-q", "HEAD^1")
        if parent.returncode != 0:
            return []
        merge_base = parent.stdout.strip()
    names = git("diff", "--name-only", "--diff-filter=d", merge_base, "--", "src").stdout.split()
    names += git("ls-files", "--others", "--exclude-standard", "--", "src").stdout.split()
    return sorted({os.path.join(ROOT, n) for n in names if n.endswith((".cpp", ".h"))})


def landed_base(commits):
    """The base of --landed: HEAD's ancestor `commits` steps back on its first-parent line, or the
    second merge commit on that line when that one lies further back; "" when the clone does not
    hold it (a shallow clone, or a history with fewer commits or fewer than two merges). The first
    merge may be the landing's own (a branch merged --no-ff, then a commit on main); the second is
    then the merge of the landing before it. A branch fast-forwarded onto main puts its own line on
    top of main as it was, whose merges lie below the branch's commits; where main was merged into
    the branch, that merge is the first on the line and the landings' merges below the branch
    follow it. (A branch fast-forwarded onto main that had merged main into itself twice is checked
    back to the older of those merges or the count of commits, whichever lies further back.)"""
    lines = git("rev-list", "--first-parent", "--parents", "HEAD").stdout.split("\n")
    line = [entry.split() for entry in lines if entry.strip()]
    merges = [i for i, entry in enumerate(line) if len(entry) > 2]
    if len(merges) < 2:
        return ""
    steps = max(commits, merges[1])
    return line[steps][0] if steps < len(line) else ""


INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def included_by(suffixes=(".h",)):
    """For each file of src/, the files of src/ ending in `suffixes` that include it by a quoted include
    (looked up beside the including file, then under src/)."""
    users = {}
    for path in all_files(suffixes):
        with open(path, encoding="utf-8", errors="replace") as f:
            names = INCLUDE.findall(f.read())
        for name in names:
            for candidate in (os.path.join(os.path.dirname(path), name), os.path.join(SRC, name)):
                candidate = os.path.normpath(candidate)
                if os.path.isfile(candidate):
                    users.setdefault(candidate, set()).add(path)
                    break
    return users


def users_of(start, users, skip=frozenset()):
    """The files that include one of `start`, directly or through others (`users` from included_by)."""
    found = set()
    todo = list(start)
    while todo:
        for user in users.get(todo.pop(), ()):
            if user not in found and user not in skip:
                found.add(user)
                todo.append(user)
    return found


def including_headers(changed):
    """The headers of src/ that include one of the `changed` headers, directly or through other
    headers of src/."""
    return sorted(users_of([p for p in changed if p.endswith(".h")], included_by(), skip=changed))


def held_changes():
    """The files of src/ changed within the commits a shallow clone holds (from its oldest commit on
    HEAD's first-parent line to HEAD); none when it holds one commit only."""
    line = git("rev-list", "--first-parent", "HEAD").stdout.split()
    if len(line) < 2:
        return set()
    names = git("diff", "--name-only", "--diff-filter=d", line[-1], "HEAD", "--", "src").stdout.split()
    return {os.path.join(ROOT, n) for n in names if n.endswith((".cpp", ".h"))}


def check_order(files, changed):
    """`files` in the order a bounded check takes them: the changed ones, then the headers by how many
    units and headers of src/ include them (most first), then the rest; by name within each."""
    users = included_by((".cpp", ".h"))
    reach = {p: len(users_of([p], users)) for p in files if p.endswith(".h")}
    return sorted(files, key=lambda p: (p not in changed, -reach.get(p, 0), p))


def all_files(suffixes=(".cpp", ".h")):
    found = []
    for folder, _, files in os.walk(SRC):
        found += [os.path.join(folder, f) for f in files if f.endswith(suffixes)]
    return sorted(found)


def target_flags(build):
    """Compile flags of each target's output folder (src/<folder>/CMakeFiles/<target>.dir), taken
    from any of its commands, without the precompiled header, the output and the source."""
    with open(os.path.join(build, "compile_commands.json")) as f:
        commands = json.load(f)
    flags = {}
    for entry in commands:
        args = shlex.split(entry["command"])
        out = args[args.index("-o") + 1] if "-o" in args else ""
        if "/CMakeFiles/" not in out or "-x" in args:  # the precompiled header's own command
            continue
        folder = os.path.normpath(os.path.join(entry["directory"], out.split("/CMakeFiles/")[0]))
        if folder in flags:
            continue
        kept, skip = [], False
        for a in args:
            if skip:
                skip = False
            elif a in ("-o", "-c", "-include"):
                skip = True
            elif a not in ("-Winvalid-pch", "-fpch-preprocess"):
                kept.append(a)
        flags[folder] = kept
    return flags


def flags_of(path, build, flags):
    """The flags of the target a source file belongs to: that of the nearest folder above it with
    a CMakeLists.txt of its own."""
    folder = os.path.dirname(path)
    while folder.startswith(ROOT):
        if os.path.exists(os.path.join(folder, "CMakeLists.txt")):
            return flags.get(os.path.join(os.path.abspath(build), os.path.relpath(folder, ROOT)))
        folder = os.path.dirname(folder)
    return None


def check(path, args):
    rel = os.path.relpath(path, ROOT)
    if path.endswith(".h"):
        unit = '#include "%s"\n' % os.path.relpath(path, SRC)
        cmd = args + ["-fsyntax-only", "-x", "c++", "-"]
    else:
        unit = None
        cmd = args + ["-fsyntax-only", path]
    done = subprocess.run(cmd, input=unit, capture_output=True, text=True, cwd=ROOT)
    return rel, done.returncode, done.stderr


def main():
    options = {"--all", "--headers", "--landed"}
    budget = os.environ.get("TALU_INCLUDE_CHECK_BUDGET", "")
    for a in sys.argv[1:]:
        if a.startswith("--budget="):
            budget = a.split("=", 1)[1]
    argv = [a for a in sys.argv[1:] if a not in options and not a.startswith("--budget=")]
    if not argv:
        sys.exit(__doc__)
    try:
        budget = float(budget) if budget != "" else None
    except ValueError:
        sys.exit(f"includecheck: the budget \"{budget}\" is no number of seconds")
    build = argv[0]
    base = argv[1] if len(argv) > 1 else os.environ.get("TALU_INCLUDE_CHECK_BASE", "")
    landed = ""
    commits = int(os.environ.get("TALU_INCLUDE_CHECK_COMMITS", "50"))
    if git("rev-parse").returncode != 0:
        # No history to tell what changed (an unpacked archive): everything is checked.
        print("Include check: not a git checkout, every unit and header of src/ is checked.")
        sys.argv.append("--all")
    elif "--landed" in sys.argv:
        landed = landed_base(commits)
        if landed:
            base = landed
        else:
            print(f"Include check: the clone does not hold {commits} commits and two merges on HEAD's first-parent "
                  "line (a shallow clone or a young history), every unit and header of src/ is checked.")
            sys.argv.append("--all")
    dependents = []
    if "--all" in sys.argv:
        files = all_files()
        changed = held_changes() if budget is not None and git("rev-parse").returncode == 0 else set()
    else:
        changed = {p for p in changed_files(base) if p.startswith(SRC + os.sep)}
        files = sorted(changed)
        if "--headers" in sys.argv:
            files = sorted(set(files) | set(all_files((".h",))))
        else:
            dependents = including_headers(set(files))
            files = sorted(set(files) | set(dependents))
    if budget is not None:
        files = check_order(files, changed)
    flags = target_flags(build)
    jobs = []
    for path in files:
        args = flags_of(path, build, flags)
        if args is None:
            print(f"includecheck: {os.path.relpath(path, ROOT)} belongs to no target of {build}, not checked")
            continue
        jobs.append((path, args))
    start = time.monotonic()
    failed = 0
    longest = [0.0]  # the longest check so far, in seconds

    def bounded(job):
        # Begun only while the longest check so far still fits before the budget runs out.
        if budget is not None and time.monotonic() + longest[0] > start + budget:
            return None
        began = time.monotonic()
        result = check(*job)
        longest[0] = max(longest[0], time.monotonic() - began)
        return result

    left_out = []
    # The cores this process may run on (taskset, a CI machine's limit), not all of the machine's.
    with ThreadPoolExecutor(max_workers=len(os.sched_getaffinity(0)) or 2) as pool:
        for job, result in zip(jobs, pool.map(bounded, jobs)):
            if result is None:
                left_out.append(os.path.relpath(job[0], ROOT))
                continue
            rel, code, err = result
            if code != 0:
                failed += 1
                print(f"--- {rel} does not compile on its own:\n{err}")
    if landed:
        back = git("rev-list", "--count", "--first-parent", f"{landed}..HEAD").stdout.strip()
        print(f"Include check: the units and headers of src/ changed since {landed[:12]} ({back} commits "
              f"back on HEAD's first-parent line) and the {len(dependents)} headers that include a changed one.")
    elif dependents:
        print(f"Include check: with the {len(dependents)} headers that include a changed one.")
    print(f"Include check: {len(jobs) - len(left_out)} units and headers of src/ compiled on their own in "
          f"{time.monotonic() - start:.0f} s, {failed} failed.")
    if left_out:
        shown = 20
        names = ", ".join(left_out[:shown]) + (f" and {len(left_out) - shown} more" if len(left_out) > shown else "")
        print(f"Include check: {len(left_out)} of {len(jobs)} units and headers of src/ left out, not checked: "
              f"the time budget of {budget:.0f} s ran out (the longest check took {longest[0]:.0f} s). "
              f"Left out: {names}.")
    return 1 if failed else 77 if left_out else 0


if __name__ == "__main__":
    sys.exit(main())
