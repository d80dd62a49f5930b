#!/usr/bin/env python3
"""Every example of the README and the man page, run as written, and checked for what it says.

The examples are read from the files themselves, so a new one is run too: the command lines of
the README's shell blocks (the comment after one is what it claims) and the man page's EXAMPLES
(the paragraph under one). A command of nocarrier's own (nocarrier, build/app/nocarrier, or ./play,
which builds and then runs the build's program with its options) runs in a folder of its own:

  headless (--headless, --record, --screenshot-at; --help, --version): to its end, exit code 0,
      every file it names written, each file sound for its kind;
  terminal (no display option, or --text) in tmux, window (--window) on a private Xvfb display:
      with a key typed during the login, the display shows the introduction as the headless run
      of the same options shows it (with --text: its lines among those written), in about the
      time its --speed gives; two Ctrl-C end it with 255.
Settings before the command (TERM=dumb nocarrier ...) are given to it.

What an example claims is checked against the program's own headless frames (example_frames
reads screenshots and WebP frames: the page each shows, its text, a hash of its pixels):
  "bar"          every picture is one of the raster bar's: a frame of a run without keys,
                 which stays in the bar, over one whole cycle;
  "login"        every screenshot shows the login page, each a different frame ("three frames":
                 three of them);
  "the first document ... at N seconds": the menu just before N s, the document in the viewer
                 at the end of the run;
  "tour"         the recording shows the tour's pages in order from the first;
  "demonstration" the run ends on the credits.
A command that is not nocarrier's own must say in NOT_RUN why it is not run here.

usage: examples_test.py --source DIR --program NOCARRIER --frames EXAMPLE_FRAMES
                        --screenshot-check WINDOW_SCREENSHOT_CHECK --displays LIST --artifacts DIR
  LIST: headless, terminal, window (examples elsewhere are left to another run); exit code 77 when
  none is run. Those of a display whose tools are missing are reported as not run.
"""
import argparse
import concurrent.futures
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import threading
import time

# Commands that are not run here, with the reason.
NOT_RUN = [
    (r"^\./run-tests\b", "the whole suite, this test among it"),
    (r"^scripts/serve-telnet\b", "a server for callers on the network: tests/kiosk serves the board with it and calls it"),
    (r"^sudo systemctl\b", "changes the system: tests/install checks the units the package ships"),
    (r"^scripts/build-web\b", "builds the site with emscripten: tests/web plays what it builds"),
    (r"^scripts/serve-web\b", "a server on the network: tests/web serves the site with it"),
    (r"^cmake --install\b", "tests/install installs the build tree and checks what it holds"),
    (r"^cmake --build \S+ --target package\b", "tests/install builds the package and checks it"),
    (r"^sudo apt install\b", "changes the system: tests/install checks the package with lintian"),
    (r"^cmake --build \S+ --target (contact-sheet|readme-recording)\b", "redraws docs/ of the source tree"),
    (r"^asciinema play\b", "a player of the user's: the recording it plays is the example before it"),
]
PROGRAM_NAMES = ("nocarrier", "build/app/nocarrier", "./play")
# Options that choose where the show is displayed; the headless reference leaves them out.
DISPLAY_OPTIONS = {"--window": 0, "--text": 0, "--speed": 1, "--graphics": 1}
# Options of a recording, which a screenshot of the same run leaves out.
RECORDING_OPTIONS = {"--record": 1, "--from": 1, "--to": 1, "--fps": 1}
ORDINALS = {"first": 1, "second": 2, "third": 3, "fourth": 4}
NUMBERS = {"one": 1, "two": 2, "three": 3, "four": 4, "five": 5, "six": 6}
# When the introduction is put up on the black screen, when its colours are in, and a moment when
# it stands for a reference (s): after a key typed during the login (the login's 15 s, the bar's
# fade out, one frame of it, its fade in, the pause and the introduction's two fades), and in the
# demonstration (until its key at 31 s).
INTRODUCTION_S = {"key": (21.5, 23.3, 25.0), "demo": (23.8, 25.6, 30.0)}


class Example:
    def __init__(self, where, command, claim):
        self.where, self.command, self.claim = where, command, " ".join(claim.split())
        words = shlex.split(command)
        # Settings before the command (TERM=dumb nocarrier ...) are its environment.
        self.environment = {}
        while words and re.fullmatch(r"[A-Z_][A-Z0-9_]*=.*", words[0]):
            name, value = words.pop(0).split("=", 1)
            self.environment[name] = value
        self.words = words

    @property
    def name(self):
        return re.sub(r"[^A-Za-z0-9.]+", "-", self.where)

    @property
    def args(self):
        return self.words[1:]

    def is_program(self):
        return self.words and self.words[0] in PROGRAM_NAMES

    def values(self, option):
        """Every value given to `option`, in the forms --option VALUE and --option=VALUE."""
        found, count = [], 2 if option == "--screenshot-at" else 1
        for i, word in enumerate(self.args):
            if word == option:
                found.append(self.args[i + 1:i + 1 + count])
            elif word.startswith(option + "="):
                found.append([word.split("=", 1)[1]] + self.args[i + 1:i + count])
        return found

    def has(self, option):
        return any(w == option or w.startswith(option + "=") for w in self.args)

    def display(self):
        if self.has("--help") or self.has("--version"):
            return "headless"
        if self.has("--window"):
            return "window"
        if any(self.has(o) for o in ("--headless", "--record", "--screenshot-at")):
            return "headless"
        return "terminal"

    def recorded_s(self):
        """How long the recording lasts when --to says, else None."""
        if not self.values("--to"):
            return None
        start = seconds(self.values("--from")[0][0]) if self.values("--from") else 0
        return seconds(self.values("--to")[0][0]) - start

    def outputs(self):
        return [v[1] for v in self.values("--screenshot-at") if len(v) == 2] + [v[0] for v in self.values("--record")]


def readme_examples(path):
    examples, fence, previous = [], None, None
    for number, line in enumerate(open(path), 1):
        stripped = line.strip()
        if stripped.startswith("```"):
            fence = None if fence is not None else stripped[3:].strip()
            previous = None
            continue
        if fence is None or fence not in ("", "sh", "bash", "console") or not stripped:
            continue
        if stripped.startswith("#"):
            if previous:  # a comment line of its own goes on with the claim above it
                previous.claim += " " + stripped.lstrip("# ")
            continue
        command, _, claim = stripped.partition(" #")
        previous = Example(f"README.md:{number}", command.strip(), claim.strip())
        examples.append(previous)
    return examples


def man_page_text(line):
    line = re.sub(r"^\.(B|I|BR|IR|RB|RI)\s+", "", line)
    return re.sub(r"\\f[BIRP]", "", line).replace("\\-", "-").replace("\\(dq", '"').replace('"', "")


def man_page_examples(path):
    lines = open(path).read().split("\n")
    examples, inside = [], False
    for number, line in enumerate(lines, 1):
        if line.startswith("["):
            inside = line.strip() == "[EXAMPLES]"
            continue
        if not inside or line != ".TP" or number >= len(lines) or not lines[number].startswith(".B "):
            continue
        command = man_page_text(lines[number])
        claim = []
        for following in lines[number + 1:]:
            if following.startswith((".TP", "[", ".PP", ".SH")):
                break
            claim.append(man_page_text(following))
        examples.append(Example(f"nocarrier.h2m:{number + 1}", command, " ".join(claim)))
    return examples


def without(args, options):
    """`args` without the options named in `options` (name: how many values follow it)."""
    kept, skip = [], 0
    for word in args:
        if skip:
            skip -= 1
            continue
        option = word.split("=", 1)[0]
        if option in options:
            skip = options[option] if "=" not in word else 0
            continue
        kept.append(word)
    return kept


def seconds(text):
    match = re.fullmatch(r"(\d+(?:\.\d+)?)(s|ms)?", text)
    if not match:
        raise ValueError(f"'{text}' is not a time this test reads")
    return float(match.group(1)) / (1000 if match.group(2) == "ms" else 1)


def normalised(rows):
    """The words of a screen, row by row: the letters, digits and punctuation a terminal and a
    picture both show the same (block shapes and the cursor are drawn differently)."""
    words = []
    for row in rows:
        kept = re.sub(r"[^A-Za-z0-9.,;:!?'()\-]+", " ", row).split()
        if kept:
            words.append(" ".join(kept))
    return words


class Checker:
    def __init__(self, options):
        self.options = options
        self.program = options.program
        self.failures = []
        self.lock = threading.Lock()
        self.cache = {}
        self.env = {k: v for k, v in os.environ.items() if k not in ("COMSPEC", "DISPLAY", "WAYLAND_DISPLAY")}

    def fail(self, example, message):
        with self.lock:
            self.failures.append(f"{example.where} `{example.command}`: {message}")

    def say(self, example, message):
        with self.lock:
            print(f"{example.where}: {message}", flush=True)

    def folder(self, name):
        path = os.path.join(self.options.artifacts, name)
        shutil.rmtree(path, ignore_errors=True)
        os.makedirs(path)
        return path

    def run(self, args, cwd, timeout=240, env=None):
        return subprocess.run([self.program] + args, cwd=cwd, env=env or self.env, stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=timeout)

    def frames(self, *paths):
        result = subprocess.run([self.options.frames] + list(paths), capture_output=True, text=True)
        if result.returncode != 0:
            raise RuntimeError(result.stderr.strip())
        return [json.loads(line) for line in result.stdout.splitlines()]

    def bar_hashes(self):
        """The pictures of the raster bar: without a key the show stays in it, and 2 s from 100 s
        hold its whole cycle of 128 frames."""
        with self.lock:
            if "bar" not in self.cache:
                self.cache["bar"] = threading.Lock()
            made_once = self.cache["bar"]
        with made_once:
            if "bar frames" not in self.cache:
                folder = self.folder("reference-bar")
                result = self.run(["--record", "bar-cycle.webp", "--from", "100s", "--to", "102s"], folder)
                if result.returncode != 0:
                    raise RuntimeError(f"the bar's reference: exit code {result.returncode}: {result.stderr.strip()}")
                self.cache["bar frames"] = {f["hash"] for f in self.frames(os.path.join(folder, "bar-cycle.webp"))}
            return self.cache["bar frames"]

    # --- the run of an example -------------------------------------------------------------

    def check(self, example):
        try:
            display = example.display()
            if display == "headless":
                self.check_headless(example)
            elif display == "terminal":
                self.check_interactive(example, TmuxDisplay(self, example))
            else:
                self.check_interactive(example, WindowDisplay(self, example))
        except Exception as error:  # a check that cannot be made is a failure, with its reason
            self.fail(example, f"{type(error).__name__}: {error}")

    def check_headless(self, example):
        folder = self.folder(example.name)
        result = self.run(example.args, folder, env=dict(self.env, **example.environment))
        checked = [f"exit code {result.returncode}"]
        if result.returncode != 0:
            self.fail(example, f"exit code {result.returncode}: {result.stderr.strip()[:300]}")
            return
        if example.has("--help"):
            if not result.stdout.startswith("Usage: nocarrier"):
                self.fail(example, f"--help printed {result.stdout[:80]!r}")
        for name in example.outputs():
            path = os.path.join(folder, name)
            if not os.path.isfile(path) or os.path.getsize(path) == 0:
                self.fail(example, f"{name} was not written")
                return
            checked.append(self.check_file(example, path))
        for claim in CLAIMS:
            if claim.applies(example):
                checked.append(claim.check(self, example, folder))
        self.say(example, "ran: " + "; ".join(c for c in checked if c))

    def check_file(self, example, path):
        name = os.path.basename(path)
        extension = os.path.splitext(name)[1]
        if extension in (".png", ".webp"):
            frames = self.frames(path)
            if extension == ".webp" and example.recorded_s() is not None:
                wanted_ms = round(example.recorded_s() * 1000)
                total_ms = sum(f["duration_ms"] for f in frames)
                if abs(total_ms - wanted_ms) > 1:
                    self.fail(example, f"{name} lasts {total_ms} ms, not the {wanted_ms} ms asked for")
            return f"{name}: {len(frames)} frame(s)"
        if extension == ".cast":
            lines = open(path).read().splitlines()
            header = json.loads(lines[0])
            events = [json.loads(line) for line in lines[1:]]
            if (header.get("version"), header.get("width"), header.get("height")) != (2, 80, 25) or not events:
                self.fail(example, f"{name}: header {lines[0]}, {len(events)} events")
            return f"{name}: {len(events)} events over {events[-1][0]:.1f} s" if events else ""
        if extension in (".mp4", ".webm"):
            probe = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "stream=width,height,r_frame_rate:format=duration",
                                    "-of", "json", path], capture_output=True, text=True)
            info = json.loads(probe.stdout or "{}")
            video = next((s for s in info.get("streams", []) if "width" in s), {})
            duration = float(info.get("format", {}).get("duration", 0))
            wanted = example.recorded_s()
            if (video.get("width"), video.get("height")) != (1472, 832):
                self.fail(example, f"{name}: a picture of {video.get('width')}x{video.get('height')}, not the doubled 1472x832")
            if wanted is not None and abs(duration - wanted) > 0.05:
                self.fail(example, f"{name} lasts {duration} s, not {wanted} s")
            return f"{name}: {video.get('width')}x{video.get('height')}, {duration:.2f} s"
        if extension == ".gif":
            if open(path, "rb").read(6) not in (b"GIF87a", b"GIF89a"):
                self.fail(example, f"{name} is not a GIF")
            return f"{name}: a GIF"
        if extension == ".txt":
            times = [m.group(1) for m in re.finditer(r"^\[(\d\d:\d\d\.\d)\]", open(path, encoding="utf-8").read(), re.M)]
            if not times or times != sorted(times):
                self.fail(example, f"{name}: a transcript's entries with their times in order, not {times[:5]}")
            return f"{name}: {len(times)} entries to {times[-1] if times else ''}"
        self.fail(example, f"{name}: this test does not know what a {extension} file should hold")
        return ""

    def again(self, example, folder, name):
        """The example's run again, recorded into `name` in place of its own recording."""
        args = without(example.args, {"--record": 1}) + ["--record", name]
        result = self.run(args, folder)
        if result.returncode != 0:
            raise RuntimeError(f"the run again into {name}: exit code {result.returncode}: {result.stderr.strip()}")
        return os.path.join(folder, name)

    def lossless(self, example, folder):
        """The frames of the example's run as a lossless WebP: its own recording, or the same run
        recorded again as one."""
        name = example.values("--record")[0][0]
        if name.endswith(".webp"):
            return self.frames(os.path.join(folder, name))
        return self.frames(self.again(example, folder, "lossless.webp"))

    def screenshot(self, example, folder, at_s, name):
        """The frame the example's run shows at `at_s`: the same run with a screenshot there."""
        args = without(example.args, RECORDING_OPTIONS) + ["--headless", "--screenshot-at", f"{at_s:.3f}s", name]
        result = self.run(args, folder)
        if result.returncode != 0:
            raise RuntimeError(f"the run with a screenshot at {at_s} s: exit code {result.returncode}: {result.stderr.strip()}")
        return self.frames(os.path.join(folder, name))[0]

    # --- examples on a display ---------------------------------------------------------------

    def check_interactive(self, example, display):
        speed = seconds(example.values("--speed")[0][0]) if example.values("--speed") else 1.0
        demo = example.has("--demo")
        base = without(example.args, DISPLAY_OPTIONS)
        # The key: one typed during the login ends the bar after its first frame; the demo types its own.
        keys = [] if demo else ["--key", "1s=x"]
        up_s, in_s, shown_s = INTRODUCTION_S["demo" if demo else "key"]
        folder = self.folder(example.name)
        reference_path = os.path.join(folder, "introduction-reference.png")
        result = self.run(["--headless"] + base + keys + ["--screenshot-at", f"{shown_s}s", reference_path], folder)
        if result.returncode != 0:
            self.fail(example, f"no headless reference: {result.stderr.strip()}")
            return
        reference = self.frames(reference_path)[0]
        if reference["page"] != "intro":
            self.fail(example, f"the headless run of its options shows {reference['page']} at {shown_s} s, not the introduction")
            return
        with display:
            started = time.monotonic()
            display.start(folder)
            if not demo:
                time.sleep(min(1.0, 10.0 / speed))
                display.key("x")
            limit = 2 * in_s / speed + 10
            seen_after = display.wait_for(reference_path, reference, started, started + limit)
            if seen_after is None:
                self.fail(example, f"{display.kind}: the introduction was not shown within {limit:.0f} s ({display.last_seen()})")
                return
            expected = in_s / speed
            if not 0.8 * up_s / speed <= seen_after <= 1.5 * expected + 2:
                self.fail(example, f"{display.kind}: the introduction after {seen_after:.1f} s, "
                                   f"not about {expected:.1f} s as at speed {speed:g}")
            display.key("ctrl+c")
            time.sleep(0.3)
            display.key("ctrl+c")
            code = display.exit_code(time.monotonic() + 15)
            if code != 255:
                self.fail(example, f"{display.kind}: two Ctrl-C ended it with {code}, not 255")
        self.say(example, f"ran in {display.kind}: the introduction as headless shows it after {seen_after:.1f} s "
                          f"(speed {speed:g}); two Ctrl-C: exit code {code}")


class TmuxDisplay:
    kind = "tmux"

    def __init__(self, checker, example):
        self.checker, self.example = checker, example
        self.socket = f"examples-{os.getpid()}-{re.sub(r'[^A-Za-z0-9]', '', example.name)}"
        self.seen = ""

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null"] + list(args), capture_output=True, text=True)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.tmux("kill-server")

    def start(self, folder):
        self.code_path = os.path.join(folder, "exit-code")
        command = " ".join(shlex.quote(w) for w in [self.checker.program] + self.example.args)
        settings = dict({"LANG": "C.UTF-8", "TERM": "tmux-256color"}, **self.example.environment)
        env = " ".join(f"{k}={shlex.quote(v)}" for k, v in settings.items())
        self.tmux("new-session", "-d", "-x", "80", "-y", "25", "-c", folder,
                  f"env -u COMSPEC {env} {command}; echo $? > {shlex.quote(self.code_path)}; sleep 600")

    def key(self, key):
        self.tmux("send-keys", "-t", "0", {"ctrl+c": "C-c"}.get(key, key))

    def wait_for(self, _reference_path, reference, started, deadline):
        wanted = normalised(reference["text"])
        # The screen as the headless frame has it; as lines (--text), each of its lines in the
        # lines written so far (which read the block letters as words, too).
        lines = self.example.has("--text")
        while time.monotonic() < deadline:
            self.seen = self.tmux("capture-pane", "-p", "-t", "0", *(["-S", "-"] if lines else [])).stdout
            shown = normalised(self.seen.split("\n"))
            if (all(any(row in line for line in shown) for row in wanted) if lines else shown == wanted):
                return time.monotonic() - started
            time.sleep(0.2)
        return None

    def last_seen(self):
        return "the pane read: " + " / ".join(normalised(self.seen.split("\n"))[-6:])

    def exit_code(self, deadline):
        while time.monotonic() < deadline:
            if os.path.exists(self.code_path) and open(self.code_path).read().strip():
                return int(open(self.code_path).read())
            time.sleep(0.1)
        return None


class WindowDisplay:
    kind = "window"

    def __init__(self, checker, example):
        self.checker, self.example = checker, example
        self.xvfb = self.process = self.stderr = None
        self.seen = ""

    def __enter__(self):
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                                      "-noreset"], pass_fds=(write,), stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as answer:
            number = answer.readline().strip()
        self.env = dict(self.checker.env, DISPLAY=f":{number}")
        return self

    def __exit__(self, *_):
        for process in (self.process, self.xvfb):
            if process and process.poll() is None:
                process.kill()
                process.wait()
        if self.stderr:
            self.stderr.close()

    def start(self, folder):
        self.folder = folder
        self.stderr = open(os.path.join(folder, "stderr.txt"), "w")
        self.process = subprocess.Popen([self.checker.program] + self.example.args, cwd=folder, env=self.env,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=self.stderr)
        found = subprocess.run(["xdotool", "search", "--sync", "--name", "^nocarrier$"], env=self.env,
                               capture_output=True, text=True, timeout=30)
        self.window = found.stdout.split()[0]
        subprocess.run(["xdotool", "windowfocus", "--sync", self.window], env=self.env, timeout=10)

    def key(self, key):
        subprocess.run(["xdotool", "key", key], env=self.env, timeout=10)

    def wait_for(self, reference_path, _reference, started, deadline):
        shot = os.path.join(self.folder, "window.png")
        while time.monotonic() < deadline:
            subprocess.run(["import", "-window", self.window, shot], env=self.env, capture_output=True, timeout=30)
            check = subprocess.run([self.checker.options.screenshot_check, "same", shot, reference_path],
                                   capture_output=True, text=True)
            self.seen = (check.stdout + check.stderr).strip()
            if check.returncode == 0:
                return time.monotonic() - started
            time.sleep(0.25)
        return None

    def last_seen(self):
        return self.seen

    def exit_code(self, deadline):
        try:
            return self.process.wait(timeout=max(0.0, deadline - time.monotonic()))
        except subprocess.TimeoutExpired:
            return None


# --- what the examples claim -----------------------------------------------------------------

class BarClaim:
    def applies(self, example):
        names = example.outputs()
        return names and ("raster bar" in example.claim or any("bar" in os.path.basename(n) for n in names))

    def check(self, checker, example, folder):
        bar = checker.bar_hashes()
        pictures = [os.path.join(folder, n) for n in example.outputs() if n.endswith(".png")]
        frames = checker.frames(*pictures) if pictures else []
        if example.values("--record"):
            frames += checker.lossless(example, folder)
        if not frames:
            checker.fail(example, "says it shows the raster bar, but makes no picture")
        outside = [f for f in frames if f["hash"] not in bar]
        if outside:
            first = outside[0]
            checker.fail(example, f"{len(outside)} of {len(frames)} pictures are not the raster bar: the first, "
                                  f"{os.path.basename(first['file'])} at {first['start_ms']} ms, shows {first['page']}")
        return f"{len(frames)} picture(s) against the raster bar's"


class LoginClaim:
    def applies(self, example):
        return re.search(r"\bthe login\b", example.claim) and any(n.endswith(".png") for n in example.outputs())

    def check(self, checker, example, folder):
        frames = checker.frames(*[os.path.join(folder, n) for n in example.outputs() if n.endswith(".png")])
        pages = [f["page"] for f in frames]
        if set(pages) != {"login"}:
            checker.fail(example, f"says it shows the login, the screenshots show {pages}")
        if len({f["hash"] for f in frames}) != len(frames):
            checker.fail(example, "two of its screenshots are the same frame")
        count = re.search(r"\b(\w+) frames\b", example.claim)
        if count and NUMBERS.get(count.group(1)) not in (None, len(frames)):
            checker.fail(example, f"says {count.group(0)}, makes {len(frames)}")
        return f"{len(frames)} different frames of the login"


class DocumentClaim:
    PATTERN = re.compile(r"(?:at (?P<before>\d+(?:\.\d+)?) seconds )?opens the (?P<which>first|second|third|fourth) "
                         r"document(?: at (?P<after>\d+(?:\.\d+)?) seconds)?")

    def applies(self, example):
        return self.PATTERN.search(example.claim) and example.values("--stop-at")

    def check(self, checker, example, folder):
        match = self.PATTERN.search(example.claim)
        number = ORDINALS[match.group("which")]
        end_s = seconds(example.values("--stop-at")[0][0])
        document = open(os.path.join(checker.options.source, "documents", f"sux{number}.dat"), encoding="cp437").read()
        wanted = normalised(document.split("\n")[:12])
        shown = checker.screenshot(example, folder, end_s - 0.5, "document.png")
        if not " ".join(normalised(shown["text"])).count(" ".join(wanted)):
            checker.fail(example, f"at {end_s - 0.5} s the screen does not show sux{number}.dat: "
                                  f"{' / '.join(normalised(shown['text'])[:4])}")
        said = f"sux{number}.dat in the viewer at {end_s - 0.5:g} s"
        if match.group("before") or match.group("after"):
            at_s = float(match.group("before") or match.group("after"))
            before = checker.screenshot(example, folder, at_s - 0.1, "before.png")
            if before["page"] != "menu" or before["page_cells"] < 1900:
                checker.fail(example, f"says the document opens at {at_s:g} s, but at {at_s - 0.1:g} s the screen "
                                      f"shows {before['page']} ({before['page_cells']} cells), not the menu")
            said += f", the menu at {at_s - 0.1:g} s"
        return said


class TourClaim:
    def applies(self, example):
        return re.search(r"\bthe tour\b", example.claim) or any("tour" in os.path.basename(n) for n in example.outputs())

    def check(self, checker, example, folder):
        # The pages the recording holds still (almost every cell the page's own), in order.
        shown = []
        for frame in checker.lossless(example, folder):
            if frame["page_cells"] >= 1900 and (not shown or shown[-1] != frame["page"]):
                shown.append(frame["page"])
        tour = [p for p in shown if p.startswith("tour")]
        if not tour or tour[0] != "tour1" or tour != sorted(tour, key=lambda p: int(p[4:])):
            checker.fail(example, f"does not show the tour from its first page: it shows {shown}")
        return f"the tour's pages {tour[0] if tour else ''}..{tour[-1] if tour else ''} in order"


class DemonstrationClaim:
    def applies(self, example):
        return re.search(r"demonstration|the whole show", example.claim) and example.has("--demo") and \
            not example.values("--to")

    def check(self, checker, example, folder):
        cast = checker.again(example, folder, "whole.cast")
        end_s = json.loads(open(cast).read().splitlines()[-1])[0]
        last = checker.screenshot(example, folder, end_s - 0.5, "end.png")
        if last["page"] != "credits":
            checker.fail(example, f"says it plays the whole show, but ends ({end_s:.1f} s) on {last['page']}")
        said = f"to the credits at {end_s:.1f} s"
        for name in (n for n in example.outputs() if n.endswith(".txt")):
            # The transcript's last page holds every line of words the credits show.
            pages = re.split(r"^\[\d\d:\d\d\.\d\]\n", open(os.path.join(folder, name), encoding="utf-8").read(), flags=re.M)
            missing = [row for row in normalised(last["text"]) if row not in normalised(pages[-1].split("\n"))]
            if missing:
                checker.fail(example, f"{name} does not end on the credits: it lacks {missing[:3]}")
            said += f", {name} ending on them"
        return said


CLAIMS = [BarClaim(), LoginClaim(), DocumentClaim(), TourClaim(), DemonstrationClaim()]


def main():
    parser = argparse.ArgumentParser()
    for option in ("--source", "--program", "--frames", "--screenshot-check", "--displays", "--artifacts"):
        parser.add_argument(option, required=True)
    options = parser.parse_args()
    for name in ("source", "program", "frames", "screenshot_check", "artifacts"):
        setattr(options, name, os.path.abspath(getattr(options, name)))
    displays = set(options.displays.split(","))
    examples = readme_examples(os.path.join(options.source, "README.md")) + \
        man_page_examples(os.path.join(options.source, "packaging", "nocarrier.h2m"))
    checker = Checker(options)
    shutil.rmtree(options.artifacts, ignore_errors=True)
    os.makedirs(options.artifacts)

    chosen, tools = [], {"terminal": ["tmux"], "window": ["Xvfb", "xdotool", "import"]}
    for example in examples:
        if not example.is_program():
            if "headless" not in displays:
                continue
            reason = next((r for pattern, r in NOT_RUN if re.search(pattern, example.command)), None)
            if reason is None:
                checker.fail(example, "is not nocarrier's own command, and NOT_RUN in tests/examples/examples_test.py "
                                      "does not say why it is not run")
            else:
                print(f"{example.where}: not run: `{example.command}`: {reason}")
        elif example.display() in displays:
            missing = [t for t in tools.get(example.display(), []) if not shutil.which(t)]
            if missing:
                print(f"{example.where}: not run: `{example.command}`: {', '.join(missing)} not installed")
            else:
                chosen.append(example)
    if not chosen and not checker.failures:
        print("skipped: no example to run here")
        return 77
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        list(pool.map(checker.check, chosen))
    for failure in checker.failures:
        print("FAIL:", failure)
    if not checker.failures:
        print(f"{len(chosen)} examples ran and showed what they say")
    return 1 if checker.failures else 0


if __name__ == "__main__":
    sys.exit(main())
