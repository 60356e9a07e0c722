"""A private sound server, recorded from its null sink's monitor, and the cue files.

The server is PulseAudio or PipeWire's pulse server, the two a Debian desktop has; which one,
and whether a silent keep-alive stream keeps its sink running, QUORVANE_E2E_SOUND says (a
comma-separated list: "pulseaudio" or "pipewire", and "no-keep-alive"; unset: PulseAudio
with a keep-alive stream), or the caller.

Each cue file the tests write is one pure tone of its own pitch, so what was played, and in
which order, can be read back from the recording with a Goertzel filter per pitch.
"""

import array
import math
import operator
import os
import subprocess
import wave

from procs import wait_until

RATE = 16000
WINDOW = 160  # 10 ms; every cue pitch is a multiple of 100 Hz, so the filters are orthogonal
MERGE_GAP = 6  # windows
FORMAT = ["--raw", "--rate=%d" % RATE, "--channels=1", "--format=s16le"]

# Pitches 200 Hz apart, lengths short enough that the cues the program waits for do not
# slow the tests down. The traffic click is as short as the program's own.
CUES = {
    "Dial": (500, 0.30),
    "Auth": (700, 0.25),
    "AuthOk": (900, 0.25),
    "Online": (1100, 0.30),
    "Hangup": (1300, 0.30),
    "SndRcv": (1500, 0.03),
    "Remind": (1700, 0.25),
    "AutoHu": (1900, 0.40),
}


def write_cues(directory, amplitude=0.4):
    """Writes the eight cue files, each a tone with 3 ms fades against clicks."""
    for name, (freq, seconds) in CUES.items():
        frames = int(RATE * seconds)
        fade = int(RATE * 0.003)
        samples = array.array("h")
        for n in range(frames):
            gain = min(1.0, n / fade, (frames - 1 - n) / fade)
            samples.append(int(32767 * amplitude * gain * math.sin(2 * math.pi * freq * n / RATE)))
        with wave.open(os.path.join(directory, name + ".wav"), "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(samples.tobytes())


class ToneReader:
    """Labels each 10 ms window of a recording with the cue whose pitch dominates it."""

    def __init__(self):
        self.tables = {}
        for name, (freq, _) in CUES.items():
            w = 2 * math.pi * freq / RATE
            self.tables[name] = ([math.cos(w * n) for n in range(WINDOW)], [math.sin(w * n) for n in range(WINDOW)])

    def label(self, samples):
        amplitudes = []
        for name, (cos_t, sin_t) in self.tables.items():
            re = sum(map(operator.mul, samples, cos_t))
            im = sum(map(operator.mul, samples, sin_t))
            amplitudes.append((2.0 * math.hypot(re, im) / WINDOW / 32768.0, name))
        amplitudes.sort(reverse=True)
        (best, name), (second, _) = amplitudes[0], amplitudes[1]
        return name if best > 0.08 and best > 3 * second else None


class Segment:
    def __init__(self, name, first, last):
        self.name, self.first, self.last = name, first, last

    @property
    def seconds(self):
        return (self.last - self.first + 1) * WINDOW / RATE

    def __repr__(self):
        return "%s@%.2fs(%.0fms)" % (self.name, self.first * WINDOW / RATE, self.seconds * 1000)


class Recording:
    """The sink's monitor as parec writes it to a file, read incrementally."""

    def __init__(self, path):
        self.path = path
        self.offset = 0
        self.window = 0  # index of the next window to label
        self.reader = ToneReader()
        self.segments = []
        self._open = None  # the segment still growing at the end of what was read

    def update(self):
        with open(self.path, "rb") as f:
            f.seek(self.offset)
            blob = f.read()
        usable = len(blob) - len(blob) % (WINDOW * 2)
        self.offset += usable
        samples = array.array("h")
        samples.frombytes(blob[:usable])
        for start in range(0, len(samples), WINDOW):
            name = self.reader.label(samples[start:start + WINDOW])
            if self._open and (name != self._open.name):
                self._close()
            if name and not self._open:
                self._open = Segment(name, self.window, self.window)
            elif name:
                self._open.last = self.window
            self.window += 1

    def _close(self):
        # A single window of a tone is an edge of a cut-off cue, not a cue; the traffic
        # click (30 ms) still gives two or three.
        segment, self._open = self._open, None
        if segment.last - segment.first < 1:
            return
        # A stream that underran on a loaded machine leaves a short gap inside one cue.
        # Clicks are exempt: they follow each other 70 ms apart and are counted one by one.
        last = self.segments[-1] if self.segments else None
        if last and last.name == segment.name != "SndRcv" and segment.first - last.last <= MERGE_GAP:
            last.last = segment.last
        else:
            self.segments.append(segment)

    def mark(self):
        """A point in the recording: cues heard from now on come after it."""
        self.update()
        return self.window

    def heard(self, since=0, clicks=False):
        """The finished cues that began at or after the mark, in order."""
        self.update()
        return [s for s in self.segments if s.first >= since and (clicks or s.name != "SndRcv")]

    def names(self, since=0, clicks=False):
        return [s.name for s in self.heard(since, clicks)]

    def wait_for(self, expected, since=0, timeout=30.0):
        """Waits until the cues heard since the mark begin with the expected names."""
        return wait_until(lambda: self.names(since)[:len(expected)] == expected and self.heard(since),
                          timeout=timeout, what="cues %s" % expected, describe=lambda: self.heard(since))


def setup_from_environment():
    """(kind, keep_alive) from QUORVANE_E2E_SOUND."""
    kind, keep_alive = "pulseaudio", True
    for word in filter(None, os.environ.get("QUORVANE_E2E_SOUND", "").split(",")):
        if word in ("pulseaudio", "pipewire"):
            kind = word
        elif word == "no-keep-alive":
            keep_alive = False
        else:
            raise ValueError("QUORVANE_E2E_SOUND: unknown word %r" % word)
    return kind, keep_alive


class SoundServer:
    """The server, its recorder, and `env`: the given environment pointed at the server.

    kind is "pulseaudio" or "pipewire"; kind and keep_alive default to QUORVANE_E2E_SOUND.
    """

    def __init__(self, group, env, kind=None, keep_alive=None):
        default_kind, default_keep_alive = setup_from_environment()
        self.kind = kind or default_kind
        self.keep_alive = default_keep_alive if keep_alive is None else keep_alive
        directory = os.path.join(group.root, "pulse")
        os.makedirs(directory, exist_ok=True)
        if self.kind == "pipewire":
            self._start_pipewire(group, env, directory)
        elif self.kind == "pulseaudio":
            self._start_pulseaudio(group, env, directory)
        else:
            raise ValueError("unknown sound server %r" % self.kind)
        if self.keep_alive:
            # A silent stream keeps the sink running, so the first cue is heard without delay.
            group.start("keep-alive", ["pacat", "--playback", "--latency-msec=30"] + FORMAT + ["/dev/zero"],
                        self.env)
        # At the server's default latency the monitor drops and misplaces sound: a small
        # fixed one.
        path = os.path.join(group.root, "monitor.raw")
        with open(path, "wb") as out:
            group.start("parec", ["parec", "--device=rec.monitor", "--latency-msec=20"] + FORMAT, self.env,
                        stdout=out)
        wait_until(lambda: os.path.getsize(path) > 0, what="the recorder to receive sound")
        self.recording = Recording(path)

    def _start_pulseaudio(self, group, env, directory):
        self.address = "unix:" + os.path.join(directory, "native")
        self.env = dict(env, PULSE_SERVER=self.address)
        self.proc = group.start("pulseaudio", [
            "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "--realtime=no",
            "--high-priority=no", "--log-target=stderr",
            "-L", "module-null-sink sink_name=rec rate=%d channels=1 format=s16le" % RATE,
            "-L", "module-native-protocol-unix auth-anonymous=1 socket=" + os.path.join(directory, "native")],
            env)
        wait_until(self._answers, what="the private PulseAudio server",
                   describe=lambda: self.proc.log()[-500:])

    def _start_pipewire(self, group, env, directory):
        # PipeWire keeps its sockets in XDG_RUNTIME_DIR (a fresh 0700 one of its own), and its
        # session manager needs a session bus: a private one.
        runtime = os.path.join(directory, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        os.chmod(runtime, 0o700)
        bus = os.path.join(directory, "session-bus")
        server_env = dict(env, XDG_RUNTIME_DIR=runtime, DBUS_SESSION_BUS_ADDRESS="unix:path=" + bus)
        group.start("session-bus", ["dbus-daemon", "--session", "--nofork", "--address=unix:path=" + bus],
                    server_env)
        wait_until(lambda: os.path.exists(bus), what="the private session bus")
        group.start("pipewire", ["pipewire"], server_env)
        group.start("wireplumber", ["wireplumber"], server_env)
        self.proc = group.start("pipewire-pulse", ["pipewire-pulse"], server_env)
        self.address = "unix:" + os.path.join(runtime, "pulse", "native")
        self.env = dict(env, PULSE_SERVER=self.address)
        wait_until(self._answers, what="PipeWire's pulse server", describe=lambda: self.proc.log()[-500:])
        # The session manager would suspend the idle sink; the recorder keeps it running anyway.
        subprocess.run(["pactl", "load-module", "module-null-sink", "sink_name=rec", "rate=%d" % RATE,
                        "channels=1", "format=s16le", "sink_properties=session.suspend-timeout-seconds=0"],
                       env=self.env, check=True, stdout=subprocess.DEVNULL)
        # Its own "Dummy Output" may hold the default for a moment after ours appeared.
        wait_until(lambda: self._pactl("set-default-sink", "rec") and self._default_sink() == "rec",
                   what="the null sink as the default", describe=self._default_sink)

    def _pactl(self, *args):
        return subprocess.run(["pactl"] + list(args), env=self.env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0

    def _default_sink(self):
        out = subprocess.run(["pactl", "get-default-sink"], env=self.env, capture_output=True, text=True)
        return out.stdout.strip()

    def _answers(self):
        return self._pactl("info")
