#!/usr/bin/env python3
"""Fails when two sources that one unity build compiles together declare the same file-local name.

A unity build compiles several sources of a target as one translation unit. Two sources that each
define a helper of the same name in an unnamed namespace (or `static` at namespace scope) then
meet: with equal signatures the build fails, but with different ones the second becomes an
overload of the first, and a call in either file may quietly pick the other file's helper. This
check catches both before they reach a build: it reads the batches CMake generated
(<build>/**/CMakeFiles/<target>.dir/Unity/unity_<n>_cxx.cxx), takes every source of a target
together (batches shift when files are added, so two files of one target may meet later), and
lists each name declared file-locally in more than one of them: functions, variables and
constants, types, enumerators of unnamed-namespace enums, and aliases. Overloaded operators are
left out: they are picked by their operand types.

A source marked SKIP_UNITY_BUILD_INCLUSION is in no batch and so is not read.

usage: check_unity_names.py <source dir> <build dir>
       check_unity_names.py --self-test
"""

import collections
import os
import re
import sys
import tempfile

_TOKEN = re.compile(r"""
    (?P<id>[A-Za-z_]\w*)
  | (?P<num>\.?\d(?:[\w.']|[eEpP][+-])*)
  | (?P<punct>::|->|\.\.\.|[{}()\[\];,<>=:~!%^&*+\-/|?.#])
""", re.VERBOSE)

_DECL_KEYWORDS = {"static", "inline", "constexpr", "consteval", "constinit", "const", "volatile",
                  "thread_local", "mutable", "typename", "unsigned", "signed", "long", "short",
                  "int", "char", "bool", "void", "float", "double", "auto", "noexcept",
                  "override", "final", "decltype", "struct", "class", "union", "enum",
                  "nodiscard", "maybe_unused"}
_MACRO_CALL = re.compile(r"^[A-Z][A-Z0-9_]*$")


_NOT_CODE = re.compile(r"""
    //[^\n]*
  | /\*.*?\*/
  | (?<!\w)(?:u8|u|U|L)?R"(?P<delim>[^()\\\s]{0,16})\(.*?\)(?P=delim)"
  | (?<!\w)(?:u8|u|U|L)?"(?:\\.|[^"\\\n])*"
  | (?<!\w)(?:u8|u|U|L)?'(?:\\.|[^'\\\n])*'
  | ^[ \t]*\#(?:\\\n|[^\n])*
""", re.VERBOSE | re.DOTALL | re.MULTILINE)


def _strip(text):
    """Removes comments, string and character literals, and preprocessor lines."""
    return _NOT_CODE.sub(" ", text)


def _tokens(text):
    return [m.group(0) for m in _TOKEN.finditer(_strip(text))]


def _skip_group(toks, i, open_tok, close_tok):
    """Index just past the group that opens at toks[i]."""
    depth = 0
    while i < len(toks):
        if toks[i] == open_tok:
            depth += 1
        elif toks[i] == close_tok:
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return i


def _declared_name(stmt):
    """The names a namespace-scope declaration introduces."""
    # Leading macro calls (Q_LOGGING_CATEGORY(...)) and attributes.
    i = 0
    while i < len(stmt):
        if _MACRO_CALL.match(stmt[i]) and i + 1 < len(stmt) and stmt[i + 1] == "(":
            i = _skip_group(stmt, i + 1, "(", ")")
        elif stmt[i] == "[" and i + 1 < len(stmt) and stmt[i + 1] == "[":
            i = _skip_group(stmt, i, "[", "]")
        elif stmt[i] == "template" and i + 1 < len(stmt) and stmt[i + 1] == "<":
            i = _skip_group(stmt, i + 1, "<", ">")
        else:
            break
    stmt = stmt[i:]
    if not stmt:
        return []
    head = stmt[0]
    if head in ("static_assert", "friend", "namespace", "extern", "return"):
        return []
    if head == "using":
        if len(stmt) > 2 and stmt[2] == "=" and stmt[1] != "namespace":
            return [stmt[1]]
        return []
    if head == "typedef":
        ids = [t for t in stmt if re.match(r"[A-Za-z_]", t)]
        return [ids[-1]] if len(ids) > 1 else []
    if "operator" in stmt:
        return []
    # Types: struct/class/union/enum [class|struct] Name.
    j = 1 if head == "static" else 0
    if j < len(stmt) and stmt[j] in ("struct", "class", "union", "enum"):
        k = j + 1
        if stmt[j] == "enum" and k < len(stmt) and stmt[k] in ("class", "struct"):
            k += 1
        while k < len(stmt) and stmt[k] == "[":
            k = _skip_group(stmt, k, "[", "]")
        rest = stmt[k:]
        if rest and re.match(r"[A-Za-z_]", rest[0]) and rest[0] not in _DECL_KEYWORDS:
            after = rest[1] if len(rest) > 1 else ";"
            if after in (";", "{", ":", "final"):
                return [rest[0]]
    # Functions and variables: for each declarator (int a = 1, b = 2;), the last plain
    # identifier before the declarator goes on with (, =, [ or {.
    names = []
    depth = 0
    name = None
    taken = False
    prev = None
    for t in stmt:
        if t in ("<", "(", "[", "{"):
            if depth == 0 and t != "<" and not taken:
                if name:
                    names.append(name)
                taken = True
            depth += 1
        elif t in (">", ")", "]", "}"):
            depth = max(depth - 1, 0)
        elif depth == 0 and t == "=":
            if not taken and name:
                names.append(name)
            taken = True
        elif depth == 0 and t in (",", ";"):
            if not taken and name:
                names.append(name)
            name = None
            taken = False
        elif depth == 0 and not taken and re.match(r"[A-Za-z_]", t):
            name = None if (prev == "::" or t in _DECL_KEYWORDS) else t
        prev = t
    if not taken and name:
        names.append(name)
    return names


def _enumerators(toks, i):
    """Enumerator names in the body that opens at toks[i]; returns (names, index past body)."""
    end = _skip_group(toks, i, "{", "}")
    names = []
    expect = True
    depth = 0
    for t in toks[i + 1:end - 1]:
        if t in ("(", "{", "["):
            depth += 1
        elif t in (")", "}", "]"):
            depth -= 1
        elif depth == 0 and t == ",":
            expect = True
        elif expect and depth == 0 and re.match(r"[A-Za-z_]", t):
            names.append(t)
            expect = False
    return names, end


def file_local_names(text):
    """Names a source declares in an unnamed namespace or `static` at namespace scope."""
    toks = _tokens(text)
    names = set()
    # Each namespace-like scope: True when inside an unnamed namespace.
    scopes = [False]
    stmt = []
    i = 0
    while i < len(toks):
        t = toks[i]
        if t == "}":
            if len(scopes) > 1:
                scopes.pop()
            stmt = []
            i += 1
            continue
        if t == ";":
            if stmt:
                local = scopes[-1] or stmt[0] == "static"
                if local:
                    names.update(_declared_name(stmt))
            stmt = []
            i += 1
            continue
        if t != "{":
            if _MACRO_CALL.match(t) and not stmt and i + 1 < len(toks) and toks[i + 1] == "(":
                # A macro call at namespace scope may end without a semicolon.
                i = _skip_group(toks, i + 1, "(", ")")
                continue
            stmt.append(t)
            i += 1
            continue
        # An opening brace at namespace scope.
        if stmt and stmt[0] == "namespace":
            anonymous = len(stmt) == 1 or stmt[-1] == "inline" and len(stmt) == 2
            scopes.append(scopes[-1] or anonymous)
            stmt = []
            i += 1
            continue
        if stmt == ["extern"]:
            scopes.append(scopes[-1])
            stmt = []
            i += 1
            continue
        local = scopes[-1] or (bool(stmt) and stmt[0] == "static")
        declared = _declared_name(stmt + ["{"])
        if local:
            names.update(declared)
        is_enum = "enum" in stmt and "(" not in stmt and "=" not in stmt
        scoped_enum = is_enum and stmt[stmt.index("enum") + 1:stmt.index("enum") + 2] in (
            ["class"], ["struct"])
        if is_enum and not scoped_enum:
            enumerators, i = _enumerators(toks, i)
            if local:
                names.update(enumerators)
        else:
            i = _skip_group(toks, i, "{", "}")
        body_is_type = (any(k in stmt for k in ("struct", "class", "union", "enum"))
                        and "(" not in stmt and "=" not in stmt)
        if "=" in stmt or body_is_type or (stmt and "(" not in stmt):
            # The declaration goes on after the braces (struct X {...} x; int a[] = {...};).
            stmt = stmt + ["{}"]
            if body_is_type or "=" in stmt or declared:
                # Its name is taken already; what follows up to ';' declares nothing new we track.
                while i < len(toks) and toks[i] != ";":
                    if toks[i] == "{":
                        i = _skip_group(toks, i, "{", "}")
                    else:
                        i += 1
                i += 1
                stmt = []
        else:
            stmt = []
    names.discard("main")
    return names


_UNITY_INCLUDE = re.compile(r'^#include\s+"([^"]+)"', re.MULTILINE)


def unity_targets(build_dir):
    """Maps each target that has unity batches to the sources those batches include."""
    targets = collections.defaultdict(set)
    for root, _dirs, files in os.walk(build_dir):
        if os.path.basename(root) != "Unity":
            continue
        target = os.path.basename(os.path.dirname(root))
        if target.endswith(".dir"):
            target = target[:-4]
        target_key = os.path.relpath(os.path.dirname(os.path.dirname(root)), build_dir) + \
            ":" + target
        for f in files:
            if re.match(r"unity_\d+_cxx\.cxx$", f):
                with open(os.path.join(root, f), encoding="utf-8") as unity:
                    targets[target_key].update(_UNITY_INCLUDE.findall(unity.read()))
    return targets


def clashes(source_dir, build_dir):
    """Lines describing every name declared file-locally in two sources of one target."""
    source_dir = os.path.realpath(source_dir)
    found = []
    cache = {}
    targets = unity_targets(build_dir)
    for target, sources in sorted(targets.items()):
        owners = collections.defaultdict(list)
        for path in sorted(sources):
            real = os.path.realpath(path)
            # Generated code (moc) lives in the build folder and is not ours to rename.
            if not real.startswith(source_dir + os.sep):
                continue
            if real not in cache:
                with open(real, encoding="utf-8", errors="replace") as src:
                    cache[real] = file_local_names(src.read())
            for name in cache[real]:
                owners[name].append(os.path.relpath(real, source_dir))
        for name, files in sorted(owners.items()):
            if len(files) > 1:
                found.append(f"{target.split(':')[1]}: '{name}' in {', '.join(files)}")
    return found, len(targets)


def _self_test():
    cases = [
        # (first file, second file, names that must clash)
        ("namespace {\nint Helper(int v) { return v; }\n}\n",
         "namespace {\nint Helper(const char* v) { return *v; }\n}\n", {"Helper"}),
        ("static bool ValidChannel(int c) { return c > 0; }\n",
         "namespace vortan {\nstatic bool ValidChannel(long c) { return c > 1; }\n}\n",
         {"ValidChannel"}),
        ("namespace {\nconstexpr char kCr = 13;\nstruct Row { int a; };\n"
         "using Rows = int;\nenum { kLimit = 3, kOther };\n}\n",
         "namespace {\nconst int kCr[] = {1, 2};\nclass Row;\ntypedef long Rows;\n"
         "enum Limits : int { kLimit };\n}\n", {"kCr", "Row", "Rows", "kLimit"}),
        # Each declarator of a list counts.
        ("namespace {\nconstexpr char kTab = 9, kLf = 10;\n}\n",
         "namespace {\nconstexpr char kLf = 0x0A, kCr = 0x0D;\n}\n", {"kLf"}),
        # Names in named namespaces, members and locals are not file-local.
        ("namespace a {\nint Helper() { static int count = 0; return count; }\n"
         "struct Box { static int Size(); };\n}\n",
         "namespace b {\nint Helper() { return 1; }\nstruct Box { static int Size(); };\n}\n"
         "int count;\n", set()),
        # Comments, strings and macro calls do not confuse the scan.
        ("// namespace { int Helper(); }\nconst char* kText = \"namespace {\";\n"
         "Q_LOGGING_CATEGORY(lc, \"x\")\nnamespace {\n/* } */ int Own(int) { return 1; }\n}\n",
         "namespace {\nint Own() { return \"}\"[0]; }\n}\n", {"Own"}),
    ]
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "src")
        os.makedirs(src)
        for n, (first, second, expected) in enumerate(cases):
            unity_dir = os.path.join(tmp, "build", f"case{n}", "CMakeFiles", f"t{n}.dir", "Unity")
            os.makedirs(unity_dir)
            includes = []
            for k, body in enumerate((first, second)):
                path = os.path.join(src, f"case{n}_{k}.cpp")
                with open(path, "w", encoding="utf-8") as f:
                    f.write(body)
                includes.append(f'#include "{path}"\n')
            with open(os.path.join(unity_dir, "unity_0_cxx.cxx"), "w", encoding="utf-8") as f:
                f.write("/* generated by CMake */\n\n" + "\n".join(includes))
        found, _ = clashes(src, os.path.join(tmp, "build"))
        for n, (_first, _second, expected) in enumerate(cases):
            got = {re.search(r"'(.*)'", line).group(1) for line in found
                   if line.startswith(f"t{n}:")}
            if got != expected:
                print(f"self-test case {n}: expected {sorted(expected)}, found {sorted(got)}")
                failures += 1
    print("self-test " + ("failed" if failures else "passed"))
    return 1 if failures else 0


def main(argv):
    if len(argv) == 2 and argv[1] == "--self-test":
        return _self_test()
    if len(argv) != 3:
        print(__doc__)
        return 2
    found, count = clashes(argv[1], argv[2])
    if count == 0:
        print(f"no unity batches under {argv[2]}: nothing was checked")
        return 1
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} file-local names are declared in more than one source of a unity "
              "target: give each its own name or share one function "
              "(see cmake/VortanTargets.cmake)")
        return 1
    print(f"{count} unity targets checked")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
