"""Steady traffic over the test link in both directions, without tools beyond Python.

  udp_traffic.py echo PORT          answers every datagram with the same bytes
  udp_traffic.py send ADDRESS PORT  sends a small datagram every 20 ms and reads the answers

Run each end inside its own network namespace; the sender's interface then counts bytes
sent and received.
"""

import socket
import sys
import time


def echo(port):
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind(("0.0.0.0", port))
    while True:
        data, peer = sock.recvfrom(2048)
        sock.sendto(data, peer)


def send(address, port):
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.setblocking(False)
    payload = b"quorvane-e2e" * 10
    while True:
        try:
            sock.sendto(payload, (address, port))
        except OSError:
            pass  # the echo end may not listen yet
        try:
            while True:
                sock.recv(2048)
        except OSError:
            pass
        time.sleep(0.02)


if __name__ == "__main__":
    if sys.argv[1] == "echo":
        echo(int(sys.argv[2]))
    else:
        send(sys.argv[2], int(sys.argv[3]))
