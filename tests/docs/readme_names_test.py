#!/usr/bin/env python3
"""Everything the README and the engineers' documents name must exist, so that they cannot drift
from the tree: each make target (`make -n <target>` succeeds), each program (a CMake executable or
a fuzz harness), each path in the source tree, each option of our programs, and each other name in
backticks (a file name, an environment variable, a function) somewhere in the code itself.

    readme_names_test.py <source folder>              check README.md and docs/*.md
    readme_names_test.py --self-test <source folder>  show that made-up names are caught

The documents never vouch for themselves: the code they are checked against excludes README.md
and docs/. Only the README's links are followed (docs/ may link to a document another branch
adds).
"""

import glob
import os
import re
import subprocess
import sys
import tempfile

# Folders of the tree that are not code: build output, fetched packages, binary seeds.
SKIPPED_FOLDERS = {".git", "node_modules", "docs", "corpus", "findings"}
CODE_SUFFIXES = (".cpp", ".h", ".c", ".cmake", ".txt", ".sh", ".py", ".service", ".ini", ".desktop",
                 ".json", ".in", ".ts", ".js")
DOCUMENTS = ["README.md", "docs/ARCHITECTURE.md", "docs/TESTING.md"]


def is_build_folder(name):
    return name == "build" or name.startswith("build-")


class Tree:
    """The source tree: its files, its code as one text, its programs."""

    def __init__(self, root):
        self.root = root
        texts = []
        for folder, subfolders, files in os.walk(root):
            rel = os.path.relpath(folder, root)
            subfolders[:] = [s for s in subfolders
                             if s not in SKIPPED_FOLDERS and not (rel == "." and is_build_folder(s))]
            for name in files:
                if rel == "." and name == "README.md":
                    continue
                if name == "Makefile" or name.endswith(CODE_SUFFIXES):
                    path = os.path.join(folder, name)
                    if os.path.getsize(path) > 4 * 1024 * 1024:
                        continue
                    with open(path, "rb") as f:
                        texts.append(f.read().decode("utf-8", errors="ignore"))
        self.code = "\n".join(texts)
        self.programs = set(re.findall(r"add_executable\(\s*([A-Za-z0-9_.-]+)", self.code))
        self.programs |= set(re.findall(r"zr_companion_program\(\s*([A-Za-z0-9_.-]+)", self.code))
        # The fuzz program's harnesses, each named as its first argument.
        self.programs |= {os.path.basename(p)[:-4] for p in glob.glob(os.path.join(root, "fuzz", "*_fuzz.cpp"))}
        self.programs |= {os.path.basename(p)[:-4]
                          for p in glob.glob(os.path.join(root, "bench", "**", "*_bench.cpp"), recursive=True)}
        # The tests' programs and CTest names: tests/<a>/<b>/<name>_test.cpp is the test
        # <a>_<b>_<name>_test of the program <a>_<b>_tests (zr_folder_tests).
        for path in glob.glob(os.path.join(root, "tests", "**", "*_test.cpp"), recursive=True):
            prefix = os.path.relpath(os.path.dirname(path), os.path.join(root, "tests")).replace(os.sep, "_")
            name = os.path.basename(path)[:-4]
            self.programs |= {prefix + "_" + name, prefix + "_tests", prefix + "_tests_sources"}
        self._targets = {}

    def exists(self, rel):
        rel = rel.rstrip("/")
        if any(c in rel for c in "*?["):
            return bool(glob.glob(os.path.join(self.root, rel)))
        return os.path.exists(os.path.join(self.root, rel))

    def mentions(self, text):
        return text in self.code

    def make_target(self, target):
        if target not in self._targets:
            environment = {k: v for k, v in os.environ.items() if k not in ("MAKEFLAGS", "MFLAGS", "MAKELEVEL")}
            with tempfile.TemporaryDirectory() as scratch:
                # A dry run, its build folders pointed away from any real one.
                run = subprocess.run(
                    ["make", "-n", "--no-print-directory", "-C", self.root, target,
                     "BUILD_DIR=" + os.path.join(scratch, "b"), "FUZZ_DIR=" + os.path.join(scratch, "f"),
                     "ASAN_DIR=" + os.path.join(scratch, "a"), "TSAN_DIR=" + os.path.join(scratch, "t")],
                    stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=environment, timeout=120)
            self._targets[target] = run.returncode == 0
        return self._targets[target]


def code_spans(text):
    """The texts in backticks, and the lines of indented code blocks."""
    spans = re.findall(r"(?<!`)`([^`\n]+)`(?!`)", text)
    for line in text.splitlines():
        stripped = line.strip()
        if line.startswith("    ") and "`" not in line and re.match(r"(make |build/|cd |\./|--|[A-Z_]+=)", stripped):
            spans.append(re.sub(r"\s#.*$", "", stripped).rstrip("\\").strip())
    return spans


def links(text):
    return [target for target in re.findall(r"\]\(([^)\s]+)\)", text) if not re.match(r"[a-z]+:", target)]


def clean(word):
    return word.strip(",;:()\"'").rstrip(".")


class Checker:
    def __init__(self, tree):
        self.tree = tree
        self.problems = []

    def fail(self, document, what):
        self.problems.append("%s: %s" % (document, what))

    def check_document(self, name, text, follow_links):
        for span in code_spans(text):
            self.check_span(name, span)
        if follow_links:
            for target in links(text):
                if not self.tree.exists(target.split("#")[0]):
                    self.fail(name, "link to a missing file: " + target)

    def check_span(self, document, span):
        if span.startswith(("{", "[")):
            return  # a JSON example, not a name
        for command in re.split(r"\s*(?:&&|;|\|)\s*", span):
            words = command.split()
            while words and re.match(r"[A-Za-z_][A-Za-z0-9_]*=", words[0]):
                self.check_name(document, words[0].split("=")[0])
                words = words[1:]
            if not words:
                continue
            first, arguments = words[0], words[1:]
            if first == "make":
                for target in arguments:
                    if target.startswith("-") or "=" in target or "'" in target or '"' in target:
                        break
                    if not self.tree.make_target(target):
                        self.fail(document, "no make target: " + target)
                continue
            if first == "cd":
                continue
            if first in ("bash", "sh", "python3") and arguments:
                first, arguments = arguments[0], arguments[1:]
            self.check_word(document, clean(first))
            # Options are checked for our own programs only; other tools have theirs.
            ours = first.startswith("--") or os.path.basename(first) in self.tree.programs
            for word in arguments:
                if word.startswith("--"):
                    if ours:
                        self.check_option(document, clean(word))
                elif "/" in word and not word.startswith("-"):
                    self.check_word(document, clean(word))

    def check_word(self, document, word):
        if not word or word.startswith("~") or word.startswith("<"):
            return
        if word.startswith("./"):
            return self.check_program(document, word[2:])
        if word.startswith("--"):
            return self.check_option(document, word)
        if word.startswith("-D") and "=" in word:
            return self.check_name(document, word[2:].split("=")[0])
        if "/" not in word:
            if word in self.tree.programs:
                return
            return self.check_name(document, word)
        if "<" in word:
            # A placeholder: the part before it is a folder of the tree, or a name the code spells
            # ("Logs/Zandrex_remote_" of "Logs/Zandrex_remote_<date>.log").
            word = word[:word.index("<")]
            if not word.endswith("/"):
                return self.check_name(document, word.rsplit("/", 1)[-1])
        if word.startswith("$"):
            variable, _, rest = word[1:].partition("/")
            self.check_name(document, variable)
            if rest:
                self.check_name(document, rest)
            return
        if word.startswith("/"):
            return self.check_name(document, word.rstrip("/"))
        for built in ("build/bin/", "build-fuzz/bin/"):
            if word.startswith(built):
                name = word[len(built):].split("/")[0]
                if "." in name:
                    return self.check_name(document, name)  # a file beside the programs
                return self.check_program(document, name) if name else None
        if word.startswith("build/bench/"):
            name = word[len("build/bench/"):].strip("/")
            if name and not glob.glob(os.path.join(self.tree.root, "bench", "**", name + ".cpp"), recursive=True):
                self.fail(document, "no benchmark: " + word)
            return
        first = word.split("/")[0]
        if is_build_folder(first):
            rest = os.path.basename(word[len(first):].strip("/"))
            if rest and rest not in self.tree.programs:
                self.check_name(document, rest)
            return
        if word.rstrip("/").count("/") == 0:
            # One folder name of the program's own data ("Logs/"), not a path of the tree.
            if not (self.tree.exists(word) or self.tree.mentions(word) or self.tree.mentions('"%s"' % word.rstrip("/"))):
                self.fail(document, "named nowhere in the code: " + word)
            return
        if not self.tree.exists(word):
            self.fail(document, "no such file or folder: " + word)

    def check_program(self, document, name):
        if name not in self.tree.programs:
            self.fail(document, "no such program: " + name)

    def check_option(self, document, option):
        option = option.split("=")[0]
        if not (self.tree.mentions(option) or self.tree.mentions('"%s"' % option[2:])):
            self.fail(document, "no such option: " + option)

    def check_name(self, document, name):
        name = clean(name)
        if name and not self.tree.mentions(name):
            self.fail(document, "named nowhere in the code: " + name)


def check_tree(root):
    tree = Tree(root)
    checker = Checker(tree)
    for name in DOCUMENTS:
        path = os.path.join(root, name)
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                checker.check_document(name, f.read(), follow_links=(name == "README.md"))
    return checker.problems


# Made-up names, each of which must be reported once; and real ones, none of which may be.
SELF_TEST_DOCUMENT = """
Run `make no-such-target-zr` and `build/bin/ZandrexNoSuchProgram --listen :1`, see
`scripts/no_such_script_zr.sh`, set `ZR_NO_SUCH_VARIABLE_ZR`, read `$XDG_DATA_HOME/zr-no-such-folder`,
pass `--zr-no-such-option`, look in `/var/lib/zr-no-such-place` and [a missing page](docs/zr-no-such.md).

    build/bin/ZandrexLocalService --listen :8443 --zr-made-up-switch

Real ones: `make test`, `make run`, `build/bin/ZandrexRemote`, `scripts/install-deps.sh`,
`ZANDREX_DATA_ROOT`, `$XDG_DATA_HOME/zandrex-remote`, `--write-client-config`, `Logs/`,
`build/bench/connect_time_bench`, `build-fuzz/bin/zr_fuzz peer_command_json_fuzz`, `/var/lib/zandrex-remote`.
"""
SELF_TEST_EXPECTED = [
    "no make target: no-such-target-zr",
    "no such program: ZandrexNoSuchProgram",
    "no such file or folder: scripts/no_such_script_zr.sh",
    "named nowhere in the code: ZR_NO_SUCH_VARIABLE_ZR",
    "named nowhere in the code: zr-no-such-folder",
    "no such option: --zr-no-such-option",
    "named nowhere in the code: /var/lib/zr-no-such-place",
    "link to a missing file: docs/zr-no-such.md",
    "no such option: --zr-made-up-switch",
]


def self_test(root):
    checker = Checker(Tree(root))
    checker.check_document("self-test", SELF_TEST_DOCUMENT, follow_links=True)
    found = sorted(p.split(": ", 1)[1] for p in checker.problems)
    if found != sorted(SELF_TEST_EXPECTED):
        print("expected:\n  " + "\n  ".join(sorted(SELF_TEST_EXPECTED)))
        print("found:\n  " + "\n  ".join(found))
        return 1
    print("every made-up name was caught, no real one was")
    return 0


def main(argv):
    if len(argv) == 3 and argv[1] == "--self-test":
        return self_test(argv[2])
    if len(argv) != 2:
        print(__doc__)
        return 2
    problems = check_tree(argv[1])
    for problem in problems:
        print(problem)
    if not problems:
        print("every name the documents give exists")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
