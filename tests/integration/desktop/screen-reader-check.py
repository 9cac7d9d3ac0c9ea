#!/usr/bin/python3
"""What a screen reader sees of the real program, through AT-SPI.

Runs inside its own D-Bus session (dbus-run-session) on an X server (xvfb-run); the accessibility
bus and its registry are started by D-Bus activation when the first AT-SPI call asks for them.
A loopback server of this script's own sends a greeting; the check presses Connect in the
connection dialog through AT-SPI, finds the terminal (role terminal), reads the greeting as its
text, then has the server send one more line and waits for the text-changed event that carries
it; last, the review key Alt+C copies the newest lines, which pasted into the command box read
back through AT-SPI; with the focus left in the command box the server sends a prompt (ended by
IAC GA), and the notification object raised for it must become showing with the prompt as its
name, which is what Orca speaks when the focus is elsewhere. Every wait is bounded; none is a
fixed sleep.

usage: screen-reader-check.py KESTRUNE DEFAULT_XML
"""
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

import pyatspi
from gi.repository import GLib

GREETING = "Welcome to the accessible loopback."
NEXT_LINE = "A second line arrives for the screen reader."
PROMPT = "HP 42 >"
BOUND_S = 40


def fail(message):
    print("FAIL: " + message, flush=True)
    sys.exit(1)


class LoopbackServer(threading.Thread):
    """Sends the greeting on connect, the next line once asked, then holds the line open."""

    def __init__(self):
        super().__init__(daemon=True)
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(1)
        self.listener.settimeout(BOUND_S)
        self.port = self.listener.getsockname()[1]
        self.send_next = threading.Event()
        self.send_prompt = threading.Event()
        self.done = threading.Event()

    def run(self):
        try:
            conn, _ = self.listener.accept()
        except OSError:
            return
        with conn:
            conn.sendall((GREETING + "\r\n").encode())
            if self.send_next.wait(BOUND_S):
                conn.sendall((NEXT_LINE + "\r\n").encode())
            if self.send_prompt.wait(BOUND_S):
                conn.sendall(PROMPT.encode() + b" \xff\xf9")  # IAC GA (RFC 854)
            self.done.wait(BOUND_S)


def wait_until(what, probe):
    """Polls the accessibility tree (another process's state) until probe returns a value."""
    deadline = time.monotonic() + BOUND_S
    while time.monotonic() < deadline:
        found = probe()
        if found:
            return found
        time.sleep(0.1)
    fail("timed out waiting for " + what)


def find(root, predicate):
    """Breadth first; an object that cannot be asked (it went away meanwhile) is passed over."""
    queue = [root] if root is not None else []
    while queue:
        node = queue.pop(0)
        try:
            if predicate(node):
                return node
            queue.extend(child for child in node if child is not None)
        except Exception:
            continue
    return None


def kestrune_app():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name.lower().startswith("kestrune"):
            return app
    return None


def focused(accessible):
    accessible.clearCache()  # the state as it is now, not as first read
    return accessible.getState().contains(pyatspi.STATE_FOCUSED)


def text_of(accessible):
    text = accessible.queryText()
    return text.getText(0, text.characterCount)


def main():
    program, default_xml = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp(prefix="kestrune-atspi-")
    server = LoopbackServer()
    server.start()

    with open(default_xml, encoding="utf-8") as f:
        session = f.read()
    empty = '<Connection name="" host="" port="23"/>'
    if empty not in session:
        fail("default.xml has no empty connection element")
    session = session.replace(
        empty, '<Connection name="Loopback" host="127.0.0.1" port="%d"/>' % server.port)
    session_file = os.path.join(work, "loopback.xml")
    with open(session_file, "w", encoding="utf-8") as f:
        f.write(session)
    os.makedirs(os.path.join(work, "config"))

    env = {k: v for k, v in os.environ.items() if k != "QT_QPA_PLATFORM"}
    env.update({
        "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
        "QT_ACCESSIBILITY": "1",
        "KESTRUNE_CONFIG_DIR": os.path.join(work, "config"),
        "SDL_AUDIODRIVER": "dummy",
    })
    # Listening starts before the program does: a program learns of the registry's listeners
    # when it starts (later registrations reach it some time after), and the events that come
    # while this script polls wait in the D-Bus queue for the main loop below.
    inserted = []
    loop = GLib.MainLoop()

    def on_insert(event):
        if event.source.getRole() == pyatspi.ROLE_TERMINAL:
            inserted.append(str(event.any_data))
            if NEXT_LINE in "".join(inserted):
                loop.quit()

    pyatspi.Registry.registerEventListener(on_insert, "object:text-changed:insert")
    shown = []
    waiting_loop = []

    def on_showing(event):
        if event.detail1 and event.source.getRole() == pyatspi.ROLE_NOTIFICATION:
            shown.append(event.source.name)
            if PROMPT in event.source.name and waiting_loop:
                waiting_loop[-1].quit()

    pyatspi.Registry.registerEventListener(on_showing, "object:state-changed:showing")
    child = subprocess.Popen([program, session_file], env=env)
    try:
        app = wait_until("the program on the accessibility bus", kestrune_app)
        connect = wait_until(
            "the Connect button",
            lambda: find(kestrune_app(), lambda a: a.getRole() == pyatspi.ROLE_PUSH_BUTTON
                         and a.name == "Connect"))
        connect.queryAction().doAction(0)

        terminal = wait_until(
            "the terminal with the greeting",
            lambda: find(kestrune_app(), lambda a: a.getRole() == pyatspi.ROLE_TERMINAL
                         and GREETING in text_of(a)))
        print("terminal %r has the greeting" % terminal.name, flush=True)
        text = terminal.queryText()
        if text.caretOffset != text.characterCount:
            fail("caret at %d, not at the end (%d)" % (text.caretOffset, text.characterCount))

        GLib.idle_add(lambda: server.send_next.set() and False)
        GLib.timeout_add_seconds(BOUND_S, loop.quit)
        loop.run()
        pyatspi.Registry.deregisterEventListener(on_insert, "object:text-changed:insert")
        if NEXT_LINE not in "".join(inserted):
            fail("no text-changed event with the next line; inserted: %r" % inserted)
        print("text-changed:insert carried %r" % inserted[-1], flush=True)
        if not text_of(terminal).rstrip("\n").endswith(NEXT_LINE):
            fail("the terminal's text does not end with the next line")

        # The review keys work from the command box: Alt+C copies the newest lines, and pasted
        # back into the box (Ctrl+V) they read there.
        window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name",
                                 "^Kestrune"], capture_output=True, text=True,
                                timeout=BOUND_S).stdout.split()
        if not window:
            fail("no main window for the keys")
        subprocess.run(["xdotool", "windowfocus", "--sync", window[0]], timeout=BOUND_S)
        subprocess.run(["xdotool", "key", "--clearmodifiers", "alt+c", "ctrl+v"], timeout=BOUND_S)
        box = wait_until("the copied lines pasted into the command box",
                         lambda: find(kestrune_app(), lambda a: a.getRole() == pyatspi.ROLE_TEXT
                                      and a.name.endswith("command")
                                      and NEXT_LINE in text_of(a)))
        print("command box holds %r" % text_of(box), flush=True)
        # Without a window manager the window may not count as active yet: asked through AT-SPI,
        # the box takes the focus as a screen reader user's "focus this" would give it.
        wait_until("the command box focused",
                   lambda: focused(box) or (box.queryComponent().grabFocus() and False))

        # The prompt, told through the notification while the command box keeps the focus.
        prompt_loop = GLib.MainLoop()
        waiting_loop.append(prompt_loop)
        GLib.idle_add(lambda: server.send_prompt.set() and False)
        GLib.timeout_add_seconds(BOUND_S, prompt_loop.quit)
        prompt_loop.run()
        pyatspi.Registry.deregisterEventListener(on_showing, "object:state-changed:showing")
        if not any(PROMPT in name for name in shown):
            fail("no notification became showing with the prompt; shown: %r" % shown)
        if not focused(box):
            fail("the command box lost the focus to the notification")
        print("notification showing with %r, the command box focused" % shown[-1], flush=True)
    finally:
        server.done.set()
        child.terminate()
        try:
            child.wait(10)
        except subprocess.TimeoutExpired:
            child.kill()
        shutil.rmtree(work, ignore_errors=True)
    print("PASS", flush=True)


if __name__ == "__main__":
    main()
