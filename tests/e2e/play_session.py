#!/usr/bin/env python3
"""Plays the real program on a virtual X screen, the way a player would.

First session: slide a tile with a click, drag the window by its hole, open the menu with a
double-click and quit with "Spiel beenden"; the program must end with status 0 and leave the slid
board in ~/Puzzleorder. Second session: the program must show that board again, pixel for pixel,
and save it unchanged when quitting the same way.

Needs Xvfb, xdotool and the small screen_grab program built beside the game. Xvfb and the game are
ended on every way out, also when this script itself is killed.
"""

import argparse
import ctypes
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SCREEN_WIDTH, SCREEN_HEIGHT = 1280, 1024
WINDOW_SIZE = 608
# The script gives up before CTest's own timeout, so that it still ends what it started.
DEADLINE = time.monotonic() + 100

# Places in the window, in client pixels. The surface lies 2 pixels up and left of the client
# area, so the tile of cell (column, row) starts at 122 * (column - 1), 122 * (row - 1).
PANEL = (278, 326)  # the menu panel's top-left corner
QUIT_BUTTON = (PANEL[0] + 84, PANEL[1] + 56)  # the middle of "Spiel beenden"
HOLE_MARK = (347, 591)  # where the hole finder marks a hole in cell (3, 5) red

SOLVED_ROWS = ["".join(f" {row} {column}" for column in range(1, 6)) for row in range(1, 6)]
# Hole at (3, 5) after the click there: the tiles of (3, 5) and (4, 5) moved one cell right.
SLID_BOARD = "".join(SOLVED_ROWS[:4]) + " 5 1 5 2 5 5 5 3 5 4"
SAVED_GAME = (SLID_BOARD + "-1\r\n").encode("ascii")


class Failure(Exception):
    pass


def tile(column, row, x=60, y=60):
    """A client pixel inside the tile of a cell, by default its middle."""
    return 122 * (column - 1) + x, 122 * (row - 1) + y


def tile_pixels(window_area, column, row):
    """The rows of a tile, cut from the pixels of the whole window."""
    left, top = tile(column, row, 0, 0)
    return b"".join(window_area[3 * (WINDOW_SIZE * y + left):3 * (WINDOW_SIZE * y + left + 120)]
                    for y in range(top, top + 120))


def remaining():
    left = DEADLINE - time.monotonic()
    if left <= 0:
        raise Failure("out of time")
    return left


def end_with_this_script():
    """Runs in each child before it starts: it gets SIGTERM when this script dies in any way."""
    libc = ctypes.CDLL(None, use_errno=True)
    pr_set_pdeathsig = 1
    libc.prctl(pr_set_pdeathsig, signal.SIGTERM)


def wait_until(check, what, timeout=15.0):
    """Polls until check() gives something true and returns it. `what` names the awaited state,
    or is called at the end to say what was seen instead."""
    end = min(time.monotonic() + timeout, DEADLINE)
    while True:
        result = check()
        if result:
            return result
        if time.monotonic() > end:
            raise Failure("timed out waiting for " + (what() if callable(what) else what))
        time.sleep(0.05)


class Screen:
    """One grab of the whole screen, read from a binary PPM file."""

    def __init__(self, path):
        with open(path, "rb") as file:
            data = file.read()
        fields = []
        at = 0
        while len(fields) < 4:
            while data[at:at + 1].isspace():
                at += 1
            start = at
            while not data[at:at + 1].isspace():
                at += 1
            fields.append(data[start:at])
        if fields[0] != b"P6" or fields[3] != b"255":
            raise Failure(f"unexpected screen grab header {fields}")
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = data[at + 1:]

    def pixel(self, x, y):
        at = 3 * (y * self.width + x)
        return tuple(self.pixels[at:at + 3])

    def area(self, left, top, width, height):
        """The rows of a rectangle, as one byte string."""
        rows = []
        for y in range(top, top + height):
            at = 3 * (y * self.width + left)
            rows.append(self.pixels[at:at + 3 * width])
        return b"".join(rows)


class Session:
    def __init__(self, args, workdir):
        self.game_path = args.game
        self.grab_path = args.grab
        self.workdir = workdir
        self.home = os.path.join(workdir, "home")
        runtime = os.path.join(workdir, "runtime")
        os.mkdir(self.home)
        os.mkdir(runtime, 0o700)
        self.xvfb = None
        self.game = None
        self.last_screen = None
        self.window = None
        self.env = {name: value for name, value in os.environ.items()
                    if not name.startswith(("XDG_", "WAYLAND_", "QT_")) and name != "XAUTHORITY"}
        self.env.update(HOME=self.home, XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM="xcb")

    # Processes -------------------------------------------------------------------------------

    def start_display(self):
        for tool in ("Xvfb", "xdotool"):
            if shutil.which(tool) is None:
                raise Failure(f"{tool} is missing: run scripts/install-deps.sh")
        read_end, write_end = os.pipe()
        log = open(os.path.join(self.workdir, "xvfb.log"), "wb")
        # Xvfb picks a free display number itself and writes it to the pipe once it is ready.
        # Without -noreset it resets whenever its last client leaves, and a client that connects
        # meanwhile (a window manager starting beside its panel) can be turned away.
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
             f"{SCREEN_WIDTH}x{SCREEN_HEIGHT}x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=log, stderr=log,
            preexec_fn=end_with_this_script)
        os.close(write_end)
        log.close()
        number = b""
        end = time.monotonic() + 20
        while not number.endswith(b"\n"):
            if self.xvfb.poll() is not None or time.monotonic() > end:
                raise Failure("Xvfb did not start:\n" + self.read_log("xvfb.log"))
            ready, _, _ = select.select([read_end], [], [], 0.5)
            if ready:
                chunk = os.read(read_end, 32)
                if not chunk:
                    raise Failure("Xvfb closed its display pipe:\n" + self.read_log("xvfb.log"))
                number += chunk
        os.close(read_end)
        self.env["DISPLAY"] = ":" + number.decode().strip()

    def start_game(self):
        log = open(os.path.join(self.workdir, "game.log"), "ab")
        self.game = subprocess.Popen([self.game_path], env=self.env, cwd=self.home,
                                     stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                     preexec_fn=end_with_this_script)
        log.close()

    def wait_for_game_end(self):
        try:
            status = self.game.wait(timeout=min(20.0, remaining()))
        except subprocess.TimeoutExpired:
            raise Failure("the game did not end after 'Spiel beenden'") from None
        if status != 0:
            raise Failure(f"the game ended with status {status}:\n" + self.read_log("game.log"))
        self.game = None

    def processes_to_end(self):
        """What clean_up ends, in this order: the display last."""
        return [self.game, self.xvfb]

    def clean_up(self):
        for process in self.processes_to_end():
            if process is not None and process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()

    def read_log(self, name):
        try:
            with open(os.path.join(self.workdir, name), "rb") as file:
                return file.read().decode(errors="replace")
        except OSError:
            return ""

    def run(self, *command):
        done = subprocess.run(command, env=self.env, stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=min(20.0, remaining()))
        return done.returncode, done.stdout

    def xdotool(self, *arguments):
        status, output = self.run("xdotool", *arguments)
        if status != 0:
            raise Failure(f"xdotool {' '.join(arguments)} failed with status {status}")
        return output

    # The screen --------------------------------------------------------------------------------

    def grab(self):
        path = os.path.join(self.workdir, "screen.ppm")
        status, _ = self.run(self.grab_path, path)
        if status != 0:
            raise Failure(f"screen_grab failed with status {status}")
        self.last_screen = path
        return Screen(path)

    def grab_until(self, check, what):
        """Grabs the screen until check(screen) holds, and gives that grab."""
        return wait_until(lambda: (lambda screen: screen if check(screen) else None)(self.grab()),
                          what)

    def find_window(self):
        def visible():
            status, output = self.run("xdotool", "search", "--onlyvisible", "--name",
                                      "^Quendal-Puzzle$")
            return output.split()[0] if status == 0 and output.split() else None

        self.window = wait_until(visible, "the game's window")
        return self.window

    def window_place(self):
        values = dict(line.split("=", 1)
                      for line in self.xdotool("getwindowgeometry", "--shell", self.window).split())
        return (int(values["X"]), int(values["Y"])), (int(values["WIDTH"]), int(values["HEIGHT"]))

    def window_area(self, screen):
        (left, top), _ = self.window_place()
        return screen.area(left, top, WINDOW_SIZE, WINDOW_SIZE)

    def pointer(self):
        values = dict(line.split("=", 1)
                      for line in self.xdotool("getmouselocation", "--shell").split())
        return int(values["X"]), int(values["Y"])

    def pointer_to(self, point):
        """Moves the pointer to a point of the screen and waits until it stands there. (xdotool's
        own --sync waits for ever when the pointer stands there already, and the first move on a
        new server can get lost, so the move is repeated until it shows.)"""
        def there():
            self.xdotool("mousemove", str(point[0]), str(point[1]))
            return self.pointer() == point

        wait_until(there, lambda: f"the pointer at {point}, it stands at {self.pointer()}")

    def move_to(self, client_point):
        (left, top), _ = self.window_place()
        self.pointer_to((left + client_point[0], top + client_point[1]))

    def quit_by_menu(self, hole_point):
        """Opens the menu with a double-click on the hole and clicks 'Spiel beenden'."""
        board = self.grab()
        (left, top), _ = self.window_place()
        panel_area = (left + PANEL[0], top + PANEL[1], 169, 73)
        self.move_to(hole_point)
        self.xdotool("click", "--repeat", "2", "--delay", "60", "1")
        # A click before the panel shows would land on the board and slide a tile.
        self.grab_until(lambda screen: screen.area(*panel_area) != board.area(*panel_area),
                        "the menu panel")
        self.move_to(QUIT_BUTTON)
        self.xdotool("click", "1")
        self.wait_for_game_end()

    def saved_game(self):
        try:
            with open(os.path.join(self.home, "Puzzleorder"), "rb") as file:
                return file.read()
        except OSError as error:
            raise Failure(f"no saved game: {error}") from None


def expect(condition, message):
    if not condition:
        raise Failure(message)


def first_session(session):
    session.start_game()
    session.find_window()
    place, size = session.window_place()
    expect(size == (WINDOW_SIZE, WINDOW_SIZE), f"window size {size}")
    expect(place == ((SCREEN_WIDTH - WINDOW_SIZE) // 2, (SCREEN_HEIGHT - WINDOW_SIZE) // 2),
           f"window not centred: {place}")
    solved = session.grab_until(
        lambda screen: screen.pixel(place[0] + 10, place[1] + 10) != (0, 0, 0),
        "the board to be drawn")

    # A click on (3, 5) slides the tiles of (3, 5) and (4, 5) right; the hole comes to (3, 5).
    session.move_to(tile(3, 5))
    session.xdotool("click", "1")
    solved = session.window_area(solved)
    board = session.window_area(session.grab_until(
        lambda screen: tile_pixels(session.window_area(screen), 3, 5) == bytes(3 * 120 * 120),
        "the slide"))
    expect(tile_pixels(board, 4, 5) == tile_pixels(solved, 3, 5),
           "cell (4, 5) does not show the tile that stood in (3, 5)")
    expect(tile_pixels(board, 5, 5) == tile_pixels(solved, 4, 5),
           "cell (5, 5) does not show the tile that stood in (4, 5)")

    # Drag by the hole: after every step the window has moved by exactly the cursor's way.
    pressed = tile(3, 5, 26, 12)
    session.move_to(pressed)
    start, _ = session.window_place()
    cursor = (start[0] + pressed[0], start[1] + pressed[1])
    session.xdotool("mousedown", "1")
    travelled = (0, 0)
    for step in [(1, 0), (0, 1), (13, -7), (-40, 25), (0, 0), (120, -90), (-3, -100), (7, 7)]:
        cursor = (cursor[0] + step[0], cursor[1] + step[1])
        travelled = (travelled[0] + step[0], travelled[1] + step[1])
        session.pointer_to(cursor)
        wanted = (start[0] + travelled[0], start[1] + travelled[1])
        wait_until(lambda: session.window_place()[0] == wanted,
                   lambda: f"the window to follow the cursor to {wanted}, it stands at "
                           f"{session.window_place()[0]}")
    session.xdotool("mouseup", "1")
    time.sleep(0.3)
    place, _ = session.window_place()
    expect(place == wanted, f"the window left {wanted} for {place} at the release")
    cursor = session.pointer()
    expect((cursor[0] - place[0], cursor[1] - place[1]) == pressed,
           "the pressed point is no longer under the cursor")
    expect(session.window_area(session.grab()) == board, "the drag changed the board")

    session.quit_by_menu(pressed)
    saved = session.saved_game()
    expect(saved == SAVED_GAME, f"saved game {saved!r}, expected {SAVED_GAME!r}")
    return board


def second_session(session, board):
    session.start_game()
    session.find_window()
    place, _ = session.window_place()
    expect(place == ((SCREEN_WIDTH - WINDOW_SIZE) // 2, (SCREEN_HEIGHT - WINDOW_SIZE) // 2),
           f"window not centred at the second start: {place}")

    # Every tile but the hole's, where "info" stands now, as the first session left it.
    others = [(column, row) for column in range(1, 6) for row in range(1, 6)
              if (column, row) != (3, 5)]
    session.grab_until(
        lambda screen: all(tile_pixels(session.window_area(screen), *cell) ==
                           tile_pixels(board, *cell) for cell in others),
        "the tiles as the first session left them")

    # A click on the hole, beside the "info" button, hides that button; then the window must
    # show the board of the first session, but for the hole finder's red mark.
    session.move_to(tile(3, 5, 6, 6))
    session.xdotool("click", "1")

    seen = {}

    def only_the_mark_differs():
        screen = session.grab()
        shown = session.window_area(screen)
        seen["differences"] = [(i // 3 % WINDOW_SIZE, i // 3 // WINDOW_SIZE)
                               for i in range(0, len(board), 3) if shown[i:i + 3] != board[i:i + 3]]
        seen["mark"] = screen.pixel(place[0] + HOLE_MARK[0], place[1] + HOLE_MARK[1])
        return seen["differences"] == [HOLE_MARK] and seen["mark"] == (255, 0, 0)

    wait_until(only_the_mark_differs,
               lambda: f"the board of the first session with a red hole mark; "
                       f"{len(seen['differences'])} pixels differ, the first at "
                       f"{seen['differences'][:5]}, the mark is {seen['mark']}", timeout=10)

    session.quit_by_menu(tile(3, 5, 6, 6))
    saved = session.saved_game()
    expect(saved == SAVED_GAME, f"second saved game {saved!r}, expected {SAVED_GAME!r}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--game", required=True)
    parser.add_argument("--grab", required=True)
    args = parser.parse_args()

    # Ended from outside, clean up all the same; should this script be killed outright, the
    # kernel ends Xvfb and the game (end_with_this_script).
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("terminated"))
    with tempfile.TemporaryDirectory(prefix="quendal-e2e-") as workdir:
        session = Session(args, workdir)
        try:
            session.start_display()
            board = first_session(session)
            second_session(session, board)
        except Failure as failure:
            print(f"FAILED: {failure}", file=sys.stderr)
            if session.last_screen:
                kept = os.path.abspath("e2e_last_screen.ppm")
                shutil.copyfile(session.last_screen, kept)
                print(f"last screen grab kept as {kept}", file=sys.stderr)
            log = session.read_log("game.log")
            if log:
                print("game output:\n" + log, file=sys.stderr)
            return 1
        finally:
            session.clean_up()
    print("passed: slide, drag, quit, saved game, restored board")
    return 0


if __name__ == "__main__":
    sys.exit(main())
