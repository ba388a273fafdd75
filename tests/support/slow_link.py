#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""An X display behind a slow link, as one served from another machine: a proxy that serves
a display number of its own and passes every byte on to a real X server's socket, and every
byte back, each after a delay, in order. The delay can be changed at any time (a program
starts in seconds over a fast link, and in tens of seconds over a slow one).

The proxy runs in a process of its own: a test that reads the program over AT-SPI blocks in
calls the program can only answer after X round trips through the proxy.

Usage: slow_link.py DISPLAY   prints the proxy's display; then reads delays in ms, a line each"""
import collections
import os
import socket
import subprocess
import sys
import threading
import time

SOCKETS = "/tmp/.X11-unix"


def _claim_display():
    """A display number of the proxy's own, claimed as X servers claim theirs: by making its
    lock file, which fails where another server or proxy (another test run's) has it."""
    for number in range(300, 400):
        if os.path.exists(f"{SOCKETS}/X{number}"):
            continue
        try:
            lock = os.open(f"/tmp/.X{number}-lock", os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o444)
        except FileExistsError:
            continue
        os.write(lock, f"{os.getpid():10d}\n".encode())
        os.close(lock)
        return number
    raise RuntimeError("no free display number from 300 to 399")


class SlowLink:
    """The proxy, run by a test: `display` the proxy's, `set_delay(seconds)` each way."""

    def __init__(self, display):
        self.process = subprocess.Popen([sys.executable, os.path.abspath(__file__), display],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.display = self.process.stdout.readline().strip()
        if not self.display:
            raise RuntimeError("the slow link did not start")

    def set_delay(self, seconds):
        self.process.stdin.write(f"{seconds * 1000:.0f}\n")
        self.process.stdin.flush()

    def close(self):
        self.process.stdin.close()
        self.process.wait(5)


class _Proxy:
    def __init__(self, display, delay=0.0):
        """A proxy for the X server of `display` (":N"), `delay` seconds each way."""
        self.target = f"{SOCKETS}/X{display.lstrip(':').split('.')[0]}"
        self.delay = delay
        self.number = _claim_display()
        self.display = f":{self.number}"
        self.path = f"{SOCKETS}/X{self.number}"
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(self.path)
        self.listener.listen(8)
        self.closed = False
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while not self.closed:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            server.connect(self.target)
            for source, sink in ((client, server), (server, client)):
                _Pipe(source, sink, self)

    def close(self):
        self.closed = True
        self.listener.close()
        for path in (self.path, f"/tmp/.X{self.number}-lock"):
            try:
                os.unlink(path)
            except OSError:
                pass


class _Pipe:
    """Bytes from `source` to `sink`, each chunk sent the link's delay after it came."""

    def __init__(self, source, sink, link):
        self.source, self.sink, self.link = source, sink, link
        self.queue = collections.deque()  # (when to send, bytes), in order
        self.ready = threading.Condition()
        threading.Thread(target=self._read, daemon=True).start()
        threading.Thread(target=self._send, daemon=True).start()

    def _read(self):
        while True:
            try:
                chunk = self.source.recv(65536)
            except OSError:
                chunk = b""
            with self.ready:
                # Never before what came earlier, whatever the delay did meanwhile.
                due = time.monotonic() + self.link.delay
                if self.queue:
                    due = max(due, self.queue[-1][0])
                self.queue.append((due, chunk))
                self.ready.notify()
            if not chunk:
                return

    def _send(self):
        while True:
            with self.ready:
                while not self.queue:
                    self.ready.wait()
                due, chunk = self.queue[0]
                wait = due - time.monotonic()
                if wait > 0:
                    self.ready.wait(wait)
                    continue
                self.queue.popleft()
            if not chunk:
                try:
                    self.sink.shutdown(socket.SHUT_WR)
                except OSError:
                    pass
                return
            try:
                self.sink.sendall(chunk)
            except OSError:
                return


if __name__ == "__main__":
    proxy = _Proxy(sys.argv[1])
    print(proxy.display, flush=True)
    for line in sys.stdin:
        proxy.delay = float(line) / 1000
    proxy.close()
