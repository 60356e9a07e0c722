"""Processes the end-to-end tests start, and waiting on conditions.

Every peer is started by the test with an environment built from scratch, so nothing of the
machine's own session (system bus, session bus, sound server, display) can leak into it. Each
process is ended by its own id when the test is done.
"""

import os
import signal
import subprocess
import time

# Deadlines are generous on purpose: the suite must pass on a loaded two-core machine. They
# bound how long a test waits for something that should happen; they are never the thing
# being tested.
DEFAULT_DEADLINE = 30.0


class ConditionTimeout(AssertionError):
    pass


def wait_until(condition, timeout=DEFAULT_DEADLINE, what="condition", interval=0.05, describe=None):
    """Polls condition() until it returns a true value, which is returned.

    On the deadline the test fails with what was awaited and, when describe is given, what
    was seen instead.
    """
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            seen = f"; last seen: {describe()}" if describe else ""
            raise ConditionTimeout(f"timed out after {timeout:.0f} s waiting for {what}{seen}")
        time.sleep(interval)


def base_environment(root):
    """The environment every child starts from: no inherited buses, display or sound."""
    env = {
        "PATH": "/usr/sbin:/usr/bin:/sbin:/bin",
        "HOME": os.path.join(root, "home"),
        "XDG_RUNTIME_DIR": os.path.join(root, "runtime"),
        "XDG_CONFIG_HOME": os.path.join(root, "home", ".config"),
        "LANG": "C.UTF-8",
        # Never the machine's buses: the session bus is switched off, the system bus is a
        # socket path that does not exist until a test starts its own bus there.
        "DBUS_SESSION_BUS_ADDRESS": "disabled:",
        "DBUS_SYSTEM_BUS_ADDRESS": "unix:path=" + os.path.join(root, "no-system-bus"),
        "PULSE_SERVER": "unix:" + os.path.join(root, "no-sound-server"),
    }
    # A sanitizer build of the program keeps the options CI gives it (suppressions).
    for name in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"):
        if name in os.environ:
            env[name] = os.environ[name]
    return env


class Process:
    """One child process with its output in a log file."""

    def __init__(self, name, argv, env, log_dir, cwd=None, pass_fds=(), stdout=None):
        self.name = name
        self.argv = list(argv)
        self.log_path = os.path.join(log_dir, name + ".log")
        self._log = open(self.log_path, "ab")
        self.popen = subprocess.Popen(
            self.argv,
            env=env,
            cwd=cwd,
            stdin=subprocess.DEVNULL,
            stdout=stdout if stdout is not None else self._log,
            stderr=self._log,
            pass_fds=pass_fds,
            # Its own process group, so a signal meant for the test runner does not reach
            # it, and ending it never touches anything else.
            start_new_session=True,
        )

    @property
    def pid(self):
        return self.popen.pid

    def running(self):
        return self.popen.poll() is None

    def exit_code(self):
        return self.popen.poll()

    def wait(self, timeout):
        try:
            return self.popen.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def log(self):
        self._log.flush()
        with open(self.log_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def stop(self, sig=signal.SIGTERM, grace=5.0):
        if self.popen.poll() is None:
            try:
                self.popen.send_signal(sig)
            except ProcessLookupError:
                pass
            if self.wait(grace) is None:
                self.popen.kill()
                self.popen.wait()
        self._log.close()


class ProcessGroup:
    """The processes of one test, stopped in the reverse order of their start."""

    def __init__(self, root):
        self.root = root
        self.log_dir = os.path.join(root, "logs")
        os.makedirs(self.log_dir, exist_ok=True)
        self._procs = []

    def start(self, name, argv, env, **kwargs):
        proc = Process(name, argv, env, self.log_dir, **kwargs)
        self._procs.append(proc)
        return proc

    def stop_all(self):
        for proc in reversed(self._procs):
            proc.stop()
        self._procs.clear()

    def logs(self):
        """Every log, for a failure report."""
        parts = []
        for name in sorted(os.listdir(self.log_dir)):
            with open(os.path.join(self.log_dir, name), "rb") as f:
                text = f.read().decode("utf-8", "replace")
            parts.append(f"----- {name} -----\n{text[-4000:]}")
        return "\n".join(parts)
