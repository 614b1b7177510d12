#!/usr/bin/env python3
"""The files the host reads from the module folder agree with the help files
and the module list:

  resources/functionSignatures.json  describes every module, and beyond them
      only functions of the folder (<name>.m), each with the input and output
      names of the usage line of its help file <name>.m and typed the
      documented way; a module's inputs are all required, a function's
      required inputs are its usage line's and the rest name-value options;
  Contents.m  names the toolkit, carries the version line and lists every
      module, every other function of the folder (<name>.m) and every
      example (examples/<name>.m), and nothing else, each with the H1 line
      of its file (its first comment line).

  check-folder-files.py <module-dir> <version> <module>...
"""
import json
import re
import sys
from pathlib import Path


def usage_line(help_text, name):
    """Output and input names of the first line that calls NAME(...)."""
    call = re.compile(r"^%\s+(?:(\[[^\]]*\]|\w+)\s*=\s*)?" + name.upper() + r"\(([^)]*)\)", re.M)
    found = call.search(help_text)
    if not found:
        return None
    outputs = re.findall(r"\w+", found.group(1) or "")
    inputs = re.findall(r"\w+", found.group(2))
    return inputs, outputs


def valid_type(value):
    """A list of class and attribute names, or a list of such lists (one of them)."""
    if not isinstance(value, list) or not value:
        return False
    if all(isinstance(item, str) and item for item in value):
        return True
    return all(isinstance(item, list) and item and all(isinstance(s, str) and s for s in item)
               for item in value)


def check_signatures(folder, modules, problems):
    path = folder / "resources" / "functionSignatures.json"
    try:
        signatures = json.loads(path.read_text())
    except (OSError, ValueError) as error:
        problems.append(f"{path}: {error}")
        return
    if signatures.get("_schemaVersion") != "1.0.0":
        problems.append(f"{path}: _schemaVersion is {signatures.get('_schemaVersion')!r}")
    described = sorted(key for key in signatures if key != "_schemaVersion")
    missing = sorted(set(modules) - set(described))
    if missing:
        problems.append(f"{path}: describes {described}, without the modules {missing}")
    strangers = sorted(name for name in described
                       if name not in modules and not (folder / f"{name}.m").is_file())
    if strangers:
        problems.append(f"{path}: describes {strangers}, which are neither modules nor functions"
                        " of the folder")
    for name in described:
        if name in strangers:
            continue
        usage = usage_line((folder / f"{name}.m").read_text(), name)
        if usage is None:
            problems.append(f"{name}.m: no usage line calling {name.upper()}(...)")
            continue
        inputs, outputs = usage
        signature = signatures[name]
        names = [argument.get("name") for argument in signature.get("inputs", [])
                 if argument.get("kind") == "required" or name in modules]
        if names != inputs:
            problems.append(f"{name}: inputs {names}, the help file's usage line has {inputs}")
        names = [argument.get("name") for argument in signature.get("outputs", [])]
        if names != outputs:
            problems.append(f"{name}: outputs {names}, the help file's usage line has {outputs}")
        for argument in signature.get("inputs", []) + signature.get("outputs", []):
            if not valid_type(argument.get("type")):
                problems.append(f"{name}: {argument.get('name')} has type {argument.get('type')!r}")
        kinds = ("required",) if name in modules else ("required", "namevalue")
        for argument in signature.get("inputs", []):
            if argument.get("kind") not in kinds:
                problems.append(f"{name}: input {argument.get('name')} is of kind"
                                f" {argument.get('kind')!r}, not one of {kinds}")


def check_contents(folder, version, modules, problems):
    path = folder / "Contents.m"
    try:
        lines = path.read_text().splitlines()
    except OSError as error:
        problems.append(f"{path}: {error}")
        return
    if len(lines) < 2 or not re.match(r"^% edgekit\b", lines[0]):
        problems.append(f"{path}: the first line does not name the toolkit")
    if len(lines) < 2 or not re.fullmatch(rf"% Version {re.escape(version)} \d\d-[A-Z][a-z]{{2}}-\d{{4}}",
                                          lines[1]):
        problems.append(f"{path}: line 2 is not '% Version {version} dd-Mon-yyyy'")
    listed = {}
    for line in lines[2:]:
        entry = re.fullmatch(r"%\s+(\w+)\s+- (.+)", line)
        if entry:
            listed[entry.group(1)] = entry.group(2)
    files = {path.stem: path for path in [*folder.glob("*.m"), *folder.glob("examples/*.m")]
             if path.name != "Contents.m"}
    missing = sorted(set(modules) - set(files))
    if missing:
        problems.append(f"{folder}: no help file for {missing}")
    if sorted(listed) != sorted(files):
        problems.append(f"{path}: lists {sorted(listed)}, the folder's files are {sorted(files)}")
    for name, file in files.items():
        h1 = next((line for line in file.read_text().splitlines() if line.startswith("%")), "")
        description = re.sub(r"^%\w+\s+", "", h1)
        if name in listed and listed[name] != description:
            problems.append(f"{path}: {name} - {listed[name]!r}, its H1 line says {description!r}")


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    folder, version, modules = Path(sys.argv[1]), sys.argv[2], sys.argv[3:]
    problems = []
    check_signatures(folder, modules, problems)
    check_contents(folder, version, modules, problems)
    for problem in problems:
        print("FAIL", problem)
    if problems:
        sys.exit(1)
    print(f"PASS: functionSignatures.json and Contents.m describe {', '.join(modules)}")


main()
