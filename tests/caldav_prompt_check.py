#!/usr/bin/python3
"""vornaxel-export --caldav asks for the password on its terminal: the prompt shows, the typed
password is not echoed, and the terminal gets its echo back, also after Ctrl-C at the prompt.

    caldav_prompt_check.py VORNAXEL_EXPORT TABLE
The address is a port of 127.0.0.1 where nothing listens: the run ends after the prompt.
"""
import os
import pty
import socket
import sys
import termios
import time


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def run(program, table, typed):
    env = dict(os.environ)
    env.pop("VORNAXEL_CALDAV_PASSWORD", None)
    pid, master = pty.fork()
    if pid == 0:
        os.execve(program, [program, table, "--date", "DATUM", "--text", "BETREFF", "--caldav",
                            f"http://127.0.0.1:{free_port()}/anna/cal/", "--user", "anna"], env)
    output = b""
    deadline = time.time() + 30
    while b"Password of anna at 127.0.0.1: " not in output and time.time() < deadline:
        output += os.read(master, 1024)
    time.sleep(0.2)
    os.write(master, typed)
    while time.time() < deadline:
        try:
            chunk = os.read(master, 1024)
        except OSError:
            break
        if not chunk:
            break
        output += chunk
    echo_on = bool(termios.tcgetattr(master)[3] & termios.ECHO)
    _, status = os.waitpid(pid, 0)
    os.close(master)
    return output.decode(errors="replace"), status, echo_on


def main():
    program, table = sys.argv[1], sys.argv[2]
    failures = []
    out, status, echo_on = run(program, table, b"geheim-123\n")
    if "geheim-123" in out:
        failures.append("the password was echoed: " + out)
    if "cannot be reached" not in out or os.WEXITSTATUS(status) != 1:
        failures.append(f"no connection message or exit 1: {status} {out}")
    if not echo_on:
        failures.append("echo is off after the run")
    out, status, echo_on = run(program, table, b"gehe\x03")
    if not os.WIFSIGNALED(status):
        failures.append(f"Ctrl-C did not end the run: {status} {out}")
    if not echo_on:
        failures.append("echo is off after Ctrl-C at the prompt")
    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print("prompt checks passed")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
