#!/usr/bin/python3
"""Steady two-way traffic for the benchmark link: a UDP echo on the far side, and a sender
on our side that sends `rate` datagrams a second of `size` bytes and reads the echoes.

    traffic.py echo PORT
    traffic.py send HOST PORT RATE SIZE
"""
import socket
import sys
import time


def echo(port):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("0.0.0.0", port))
    while True:
        data, peer = s.recvfrom(65536)
        s.sendto(data, peer)


def send(host, port, rate, size):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.settimeout(0)
    payload = b"q" * size
    period = 1.0 / rate
    due = time.monotonic()
    while True:
        try:
            s.sendto(payload, (host, port))
        except OSError:
            pass  # the link is still coming up
        due += period
        # Echoes are read and dropped; the sender never falls behind by more than a period.
        while True:
            try:
                s.recv(65536)
            except (BlockingIOError, ConnectionRefusedError):
                break
        delay = due - time.monotonic()
        if delay > 0:
            time.sleep(delay)
        else:
            due = time.monotonic()


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == "echo":
        echo(int(sys.argv[2]))
    elif len(sys.argv) >= 6 and sys.argv[1] == "send":
        send(sys.argv[2], int(sys.argv[3]), float(sys.argv[4]), int(sys.argv[5]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
