#!/usr/bin/env python3
"""The man page's EXIT STATUS against the command's exit codes: the same codes, each described
by what it means. usage: exit_status_test.py EXIT_CODES_H NOCARRIER_H2M"""
import re
import sys

# What each code's entry must speak of, by the constant's name.
MEANINGS = {
    "kNormalExitCode": ["presentation ended", "--stop-at"],
    "kOutputFailedExitCode": ["recording", "screenshot", "help", "full disk"],
    "kUsageExitCode": ["command line", "no terminal", "--window"],
    "kMachineFailureExitCode": ["emulated machine failed"],
    "kBreakExitCode": ["break", "ctrl-c", "sigint", "sigterm", "sighup", "sigquit", "window"],
}


def header_codes(text):
    return {name: int(value) for name, value in re.findall(r"inline constexpr int (k\w+ExitCode) = (\d+);", text)}


def page_entries(text):
    """{code: description} of the EXIT STATUS section, in plain words."""
    section = re.search(r"^\[EXIT STATUS\]\n(.*?)(?=^\[)", text, re.S | re.M)
    if not section:
        return {}
    entries = {}
    for code, body in re.findall(r"^\.TP\n\.B (\d+)\n(.*?)(?=^\.TP|^\.PP|\Z)", section.group(1), re.S | re.M):
        plain = re.sub(r"^\.\w+ ?", "", body, flags=re.M).replace("\\-", "-")
        entries[int(code)] = " ".join(plain.split()).lower()
    return entries


def main():
    codes = header_codes(open(sys.argv[1]).read())
    entries = page_entries(open(sys.argv[2]).read())
    failures = []
    if set(codes) != set(MEANINGS):
        failures.append(f"the header's codes {sorted(codes)} are not the ones this test knows {sorted(MEANINGS)}")
    if sorted(entries) != sorted(codes.values()):
        failures.append(f"the man page lists {sorted(entries)}, the command has {sorted(codes.values())}")
    for name, code in codes.items():
        description = entries.get(code, "")
        missing = [word for word in MEANINGS.get(name, []) if word not in description]
        if description and missing:
            failures.append(f"exit status {code} ({name}) does not speak of {missing}: {description!r}")
    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print(f"the man page lists exit codes {sorted(entries)} with their meanings")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
