#!/usr/bin/env python3
"""The plain MATLAB files shipped to users (edgekitcheck.m and the like) hold
only syntax that MATLAB and Octave both read: no Octave-only operators
(!, !=, ++, +=, **), # comments, double-quoted strings, Octave's end
keywords (endfunction, endif, end_try_catch, ...), default arguments,
backslash continuations or Octave-only output functions (printf, puts, ...).
Strings and comments are skipped, as MATLAB reads them: Octave's %! test
blocks too, which are comments to MATLAB.

  check-plain-matlab.py <file>...     every problem, with its line
  check-plain-matlab.py --self-test   the checker on a table of lines
"""
import re
import sys

KEYWORDS = {"endfunction", "endif", "endwhile", "endfor", "endparfor", "endswitch",
            "end_try_catch", "end_unwind_protect", "unwind_protect",
            "unwind_protect_cleanup", "do", "until"}
FUNCTIONS = {"printf", "puts", "fputs", "fdisp", "print_usage"}
OPERATORS = ["!=", "!", "++", "--", "+=", "-=", "*=", "/=", "^=", "**"]
# After these, a quote transposes; elsewhere it opens a string.
TRANSPOSABLE = re.compile(r"[\w)\]}.']")


def code_of(line):
    """The line's code, with each string's contents blanked and the comment
    cut off, and a problem if a double quote opens a string."""
    code = []
    k = 0
    while k < len(line):
        ch = line[k]
        if ch == "%":
            break
        if ch == '"':
            return "".join(code), "double-quoted string"
        if ch == "'" and not (code and TRANSPOSABLE.match(code[-1])):
            end = k + 1
            while end < len(line):
                if line[end] == "'" and line[end + 1:end + 2] == "'":
                    end += 2
                elif line[end] == "'":
                    break
                else:
                    end += 1
            code.append("''")
            k = end + 1
            continue
        code.append(ch)
        k += 1
    return "".join(code), None


def line_problems(line):
    code, problem = code_of(line)
    problems = [problem] if problem else []
    if "#" in code:
        problems.append("# comment")
    for operator in OPERATORS:
        if operator in code.replace("~=", "").replace("...", ""):
            problems.append(f"operator {operator}")
            break
    words = set(re.findall(r"[A-Za-z_]\w*", code))
    problems += [f"keyword {w}" for w in sorted(words & KEYWORDS)]
    problems += [f"function {w}" for w in sorted(words & FUNCTIONS)
                 if re.search(r"\b" + w + r"\b\s*(\(|$|\s+\w)", code)]
    if re.match(r"\s*function\b[^(]*\([^)]*=", code):
        problems.append("default argument")
    if code.rstrip().endswith("\\"):
        problems.append("backslash continuation")
    return problems


def file_problems(path):
    problems = []
    in_block = False
    with open(path, encoding="utf-8") as text:
        for number, line in enumerate(text, 1):
            stripped = line.strip()
            if stripped == "%{":
                in_block = True
            elif stripped == "%}":
                in_block = False
            elif not in_block:
                problems += [f"{path}:{number}: {p}: {stripped}" for p in line_problems(line)]
    return problems


# (line, flagged): Octave-only lines and MATLAB lines that look like them.
SELF_TEST = [
    ("if a != b", True),
    ("if !ok", True),
    ("k++;", True),
    ("total += 1;", True),
    ("y = x ** 2;", True),
    ("x = 1; # note", True),
    ('name = "bisample";', True),
    ("endfunction", True),
    ("  endif", True),
    ("end_try_catch", True),
    ("unwind_protect", True),
    ("printf ('%d\\n', k);", True),
    ("function ok = edgekitcheck(verbose = true)", True),
    ("x = [1, 2, \\", True),
    ("if a ~= b", False),
    ("y = x';", False),
    ("z = x'' + a.';", False),
    ("s = 'it''s # not a comment, \"nor\" a string';", False),
    ("fprintf('%d != %d\\n', a, b); % a != b, \"quoted\"", False),
    ("t = [a' b'];", False),
    ("c(end+1, :) = {'a', 1};", False),
    ("  fprintf(['one ' ...", False),
    ("function [found, where] = moduleFile(here, name, ext)", False),
    ("%!assert (bisample (1, 1, 1), 1)", False),
    ("n--;", True),
    ("doubled = 2 * x; untilNow = 1;", False),
]


def self_test():
    wrong = [(line, flagged) for line, flagged in SELF_TEST
             if bool(line_problems(line)) != flagged]
    for line, flagged in wrong:
        print(f"FAIL: {'not flagged' if flagged else 'flagged'}: {line}  {line_problems(line)}")
    print(f"{len(SELF_TEST) - len(wrong)} of {len(SELF_TEST)} lines judged right")
    return 1 if wrong else 0


def main(argv):
    if argv == ["--self-test"]:
        return self_test()
    if not argv:
        print(__doc__)
        return 2
    problems = [p for path in argv for p in file_problems(path)]
    for problem in problems:
        print(problem)
    print(f"{len(argv)} file(s), {len(problems)} problem(s)")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
