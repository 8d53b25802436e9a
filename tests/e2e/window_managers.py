#!/usr/bin/env python3
"""Plays the real program under a real window manager on a virtual X screen.

Managers move, clamp, stack and focus windows on their own; each case below starts the game
afresh, plays what a player would notice at once, and closes the game the way the manager's
close does, which must save the board that the case expects. One run covers one manager, and
all the cases or one of them:

  openbox   openbox with the tint2 panel
  metacity  metacity

Needs Xvfb, xdotool, xprop, xwininfo, wmctrl, xterm, the manager, and the small screen_grab
program built beside the game. Every process started here is ended on every way out.
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from play_session import (SCREEN_HEIGHT, SCREEN_WIDTH, SOLVED_ROWS, WINDOW_SIZE, Failure,
                          Session, end_with_this_script, expect, tile, wait_until)

MANAGERS = {
    "openbox": [["openbox", "--sm-disable"], ["tint2"]],
    "metacity": [["metacity", "--sm-disable", "--no-composite"]],
}
# The start is a race with the manager: it is repeated a few times.
RACY_STARTS = 3
SOLVED = "".join(SOLVED_ROWS)
# A panel along an edge of the screen (tint2's is 30 pixels high) may cover the window there.
PANEL_CLEARANCE = 50


def slid(board, column, row, to_column, to_row):
    """The board text after the tile of one cell and the hole there traded places."""
    cells = [board[i:i + 4] for i in range(0, 100, 4)]
    a, b = 5 * (row - 1) + column - 1, 5 * (to_row - 1) + to_column - 1
    cells[a], cells[b] = cells[b], cells[a]
    return "".join(cells)


class ManagedSession(Session):
    def __init__(self, args, workdir):
        super().__init__(args, workdir)
        self.manager = args.manager
        self.helpers = []  # the manager, its panel, a terminal

    def start_helper(self, command, name):
        log = open(os.path.join(self.workdir, name + ".log"), "ab")
        process = subprocess.Popen(command, env=self.env, cwd=self.home,
                                   stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                   preexec_fn=end_with_this_script)
        log.close()
        self.helpers.append(process)
        return process

    def start_manager(self):
        for tool in ("xprop", "xwininfo", "wmctrl", "xterm"):
            if shutil.which(tool) is None:
                raise Failure(f"{tool} is missing: run scripts/install-deps.sh")
        for command in MANAGERS[self.manager]:
            if shutil.which(command[0]) is None:
                raise Failure(f"{command[0]} is missing: run scripts/install-deps.sh")
            self.start_helper(command, command[0])

        def managing():
            for process in self.helpers:
                if process.poll() is not None:
                    raise Failure(f"{process.args[0]} ended with status {process.returncode}:\n"
                                  + self.read_log(process.args[0] + ".log"))
            status, output = self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK")
            return status == 0 and "window id" in output
        # A loaded machine can take long to start a manager.
        wait_until(managing, lambda: f"{self.manager} to manage the screen:\n"
                   + self.read_log(self.manager + ".log"), timeout=60)
        if self.manager == "openbox":
            wait_until(lambda: self.run("xdotool", "search", "--onlyvisible", "--class",
                                        "tint2")[1].split(), "the tint2 panel")

    def processes_to_end(self):
        return [self.game, *reversed(self.helpers), self.xvfb]

    def window_place(self):
        """The window's place on the screen, however deep the manager has put it."""
        values = {}
        for line in self.command_output("xwininfo", "-id", self.window).splitlines():
            name, _, value = line.strip().partition(":")
            values[name] = value.strip()
        return ((int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"])),
                (int(values["Width"]), int(values["Height"])))

    def command_output(self, *command):
        status, output = self.run(*command)
        if status != 0:
            raise Failure(f"{' '.join(command)} failed with status {status}")
        return output

    # The game ---------------------------------------------------------------------------------

    def start_and_see_board(self, command=None):
        """Starts the game (or runs `command`, which starts it) and waits until its board shows;
        gives the grab that showed it."""
        if os.path.exists(os.path.join(self.home, "Puzzleorder")):
            os.remove(os.path.join(self.home, "Puzzleorder"))
        if command is None:
            self.start_game()
        else:
            command()
        self.find_window()
        return self.grab_until(lambda screen: self.tile_shows(screen, 1, 1, is_blue),
                               "the board to be drawn")

    def tile_shows(self, screen, column, row, check):
        """True when check(pixel) holds for the pixels of the tile's outer band (clear of its
        label and of the hole finder's mark) that lie on the screen."""
        (left, top), _ = self.window_place()
        x0, y0 = left + tile(column, row, 0, 0)[0], top + tile(column, row, 0, 0)[1]
        band = [(x0 + x, y0 + y) for x in range(2, 118, 5) for y in range(2, 118, 5)
                if min(x, y, 119 - x, 119 - y) < 25]
        on_screen = [(x, y) for x, y in band if 0 <= x < screen.width and 0 <= y < screen.height]
        return bool(on_screen) and all(check(screen.pixel(x, y)) for x, y in on_screen)

    def see_hole_at(self, column, row):
        self.grab_until(lambda screen: self.tile_shows(screen, column, row, is_black),
                        f"the hole in cell ({column}, {row})")

    def click_cell(self, column, row):
        self.move_to(tile(column, row))
        self.xdotool("click", "1")

    def drag(self, pressed, steps):
        """Presses at a client point and moves the cursor step by step; after every step the
        window must stand so that the pressed point is under the cursor."""
        self.move_to(pressed)
        cursor = self.pointer()
        self.xdotool("mousedown", "1")
        try:
            for step in steps:
                cursor = (cursor[0] + step[0], cursor[1] + step[1])
                self.pointer_to(cursor)
                wanted = (cursor[0] - pressed[0], cursor[1] - pressed[1])
                wait_until(lambda: self.window_place()[0] == wanted,
                           lambda: f"the window at {wanted} under the cursor, it stands at "
                                   f"{self.window_place()[0]}")
        finally:
            self.xdotool("mouseup", "1")

    def drag_to(self, pressed, screen_point):
        """Drags by a client point to a point of the screen and releases there, leaving the
        manager free to place the window as it likes; waits until the window stands still."""
        self.move_to(pressed)
        self.xdotool("mousedown", "1")
        self.pointer_to(screen_point)
        self.xdotool("mouseup", "1")
        last = [None]

        def still():
            time.sleep(0.2)
            place = self.window_place()[0]
            settled, last[0] = place == last[0], place
            return settled
        wait_until(still, "the window to stand still")

    def neighbour_in_sight(self, hole):
        """A neighbour cell of the hole whose middle the player can see and click: on the
        screen and clear of a panel along its edges."""
        (left, top), _ = self.window_place()
        column, row = hole
        for cell in ((column - 1, row), (column + 1, row), (column, row - 1), (column, row + 1)):
            if 1 <= min(cell) and max(cell) <= 5:
                x, y = left + tile(*cell)[0], top + tile(*cell)[1]
                if PANEL_CLEARANCE <= x < SCREEN_WIDTH - PANEL_CLEARANCE and \
                        PANEL_CLEARANCE <= y < SCREEN_HEIGHT - PANEL_CLEARANCE:
                    return cell
        raise Failure(f"no neighbour of the hole {hole} in sight, the window stands at "
                      f"{(left, top)}")

    def close_by_manager(self, board):
        """Closes the game as the manager's close button would and checks what it saved."""
        self.command_output("wmctrl", "-i", "-c", self.window)
        self.wait_for_game_end()
        saved = self.saved_game()
        expected = (board + "-1\r\n").encode("ascii")
        expect(saved == expected, f"saved game {saved!r}, expected {expected!r}")

    def viewable(self):
        """True while the game's window is mapped and all its ancestors are."""
        return "IsViewable" in self.command_output("xwininfo", "-id", self.window)

    def active_window(self):
        status, output = self.run("xdotool", "getactivewindow")
        return output.strip() if status == 0 else None


def is_black(pixel):
    return pixel == (0, 0, 0)


def is_blue(pixel):
    # The built-in picture's top row is blue; its labels are small and lie in the middle.
    return pixel[2] > 100 and pixel[0] < 100


# The cases --------------------------------------------------------------------------------------


def click_and_drag_right_after_start(session):
    for _ in range(RACY_STARTS):
        session.start_and_see_board()
        session.click_cell(3, 5)
        session.see_hole_at(3, 5)
        session.drag(tile(3, 5, 30, 20), [(1, 0), (40, 30), (-120, 15)])
        session.close_by_manager(slid(slid(SOLVED, 5, 5, 4, 5), 4, 5, 3, 5))


def make_clamped_drag_case(hole, corner):
    """The window dragged by its hole (column, row) towards a corner of the screen, where the
    manager may keep it on the screen; then a click on a neighbour of the hole that can be seen
    must slide it, and a drag by the hole must bring the window back to the middle of the
    screen with the pressed point under the cursor all the way."""
    def case(session):
        session.start_and_see_board()
        board = SOLVED
        if hole != (5, 5):
            session.click_cell(hole[0], 5)
            session.click_cell(*hole)
            session.see_hole_at(*hole)
            board = moved_hole(SOLVED, hole)
        session.drag_to(tile(*hole, 30, 20), corner)
        neighbour = session.neighbour_in_sight(hole)
        session.click_cell(*neighbour)
        session.see_hole_at(*neighbour)
        board = slid(board, *hole, *neighbour)
        pressed = tile(*neighbour, 30, 20)
        (left, top), _ = session.window_place()
        middle = (SCREEN_WIDTH // 2, SCREEN_HEIGHT // 2)
        # A small step first, taking the window towards the middle, where no manager holds it
        # back.
        centre = (left + WINDOW_SIZE // 2, top + WINDOW_SIZE // 2)
        first = (3 if middle[0] > centre[0] else -3, 2 if middle[1] > centre[1] else -2)
        rest = (middle[0] - centre[0] - first[0], middle[1] - centre[1] - first[1])
        session.drag(pressed, [first, rest])
        session.close_by_manager(board)
    return case


def moved_hole(board, hole):
    """The board after a click on (hole column, 5) and then on the hole cell, from the solved
    board with the hole in (5, 5)."""
    column, row = hole
    for c in range(4, column - 1, -1):
        board = slid(board, c + 1, 5, c, 5)
    for r in range(4, row - 1, -1):
        board = slid(board, column, r + 1, column, r)
    return board


def arrows_at_start_started_alone(session):
    session.start_and_see_board()
    session.xdotool("key", "Right")
    session.see_hole_at(4, 5)
    session.close_by_manager(slid(SOLVED, 5, 5, 4, 5))


def arrows_at_start_from_a_focused_terminal(session):
    """The game started from a terminal that holds the focus must take the focus and lie above
    the terminal, which covers the window's top-left tiles."""
    terminal = [None]

    def from_terminal():
        terminal[0] = session.start_helper(
            ["xterm", "-geometry", "80x24+300+150", "-e", "sh", "-c", 'read _ && exec "$0"',
             session.game_path], "xterm")
        found = wait_until(lambda: session.run("xdotool", "search", "--onlyvisible", "--pid",
                                               str(terminal[0].pid))[1].split(), "the terminal")
        session.xdotool("windowactivate", "--sync", found[0])
        wait_until(lambda: session.active_window() == found[0], "the terminal to be active")
        session.xdotool("key", "Return")  # the player starts the game from the terminal

    # The board's top-left tile shows only when the window lies above the terminal.
    session.start_and_see_board(from_terminal)
    session.game = terminal[0]  # the game ends the terminal when it ends
    session.xdotool("key", "Down")
    session.see_hole_at(5, 4)
    session.close_by_manager(slid(SOLVED, 5, 5, 5, 4))


def kept_out_of_the_taskbar(session):
    session.start_and_see_board()
    state = session.command_output("xprop", "-id", session.window, "_NET_WM_STATE")
    expect("_NET_WM_STATE_SKIP_TASKBAR" in state, f"not kept out of the taskbar: {state.strip()}")
    session.close_by_manager(SOLVED)


def brought_back_from_minimised(session):
    """A minimised window has no taskbar entry and no place in Alt+Tab to bring it back from:
    a second start must map it again above the terminal it was started from, and end."""
    session.start_and_see_board()
    terminal = session.start_helper(["xterm", "-geometry", "80x24+300+150"], "xterm")
    found = wait_until(lambda: session.run("xdotool", "search", "--onlyvisible", "--pid",
                                           str(terminal.pid))[1].split(), "the terminal")
    session.xdotool("windowactivate", "--sync", found[0])
    session.xdotool("windowminimize", session.window)
    wait_until(lambda: not session.viewable(), "the game's window to be minimised")

    second = subprocess.run([session.game_path], env=session.env, cwd=session.home,
                            stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
    expect(second.returncode == 0, f"the second start ended with status {second.returncode}: "
                                   f"{second.stderr.decode(errors='replace')}")
    wait_until(session.viewable, "the game's window to be shown again")
    # The board's top-left tile lies under the terminal: it shows only on top of it.
    session.grab_until(lambda screen: session.tile_shows(screen, 1, 1, is_blue),
                       "the game's window on top of the terminal")
    wait_until(lambda: session.active_window() == session.window,
               lambda: f"the game's window to be active, {session.active_window()} is")
    session.close_by_manager(SOLVED)


# Each case by the name CTest runs it under, and what it shows.
CASES = [
    ("start", "click and drag right after start", click_and_drag_right_after_start),
    ("top_left_corner", "click after a drag into the top-left corner, then drag back",
     make_clamped_drag_case((5, 5), (160, 160))),
    ("bottom_right_corner", "click after a drag into the bottom-right corner, then drag back",
     make_clamped_drag_case((1, 1), (SCREEN_WIDTH - 220, SCREEN_HEIGHT - 220))),
    ("keys_at_start", "arrows at start with no click, started alone",
     arrows_at_start_started_alone),
    ("keys_from_terminal", "arrows at start with no click, started from a focused terminal",
     arrows_at_start_from_a_focused_terminal),
    ("no_taskbar_entry", "kept out of the taskbar", kept_out_of_the_taskbar),
    ("minimised", "a second start brings back the minimised window",
     brought_back_from_minimised),
]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--game")
    parser.add_argument("--grab")
    parser.add_argument("--manager", choices=sorted(MANAGERS))
    parser.add_argument("--case", choices=[case[0] for case in CASES],
                        help="run this case alone (all of them by default)")
    parser.add_argument("--list", action="store_true", help="print the cases' names and end")
    args = parser.parse_args()
    if args.list:
        print(";".join(case[0] for case in CASES))
        return 0
    if None in (args.game, args.grab, args.manager):
        parser.error("--game, --grab and --manager are required")
    cases = [case for case in CASES if args.case in (None, case[0])]

    signal.signal(signal.SIGTERM, lambda *_: sys.exit("terminated"))
    failures = []
    with tempfile.TemporaryDirectory(prefix=f"quendal-{args.manager}-") as workdir:
        session = ManagedSession(args, workdir)
        try:
            session.start_display()
            session.start_manager()
            for _, name, case in cases:
                try:
                    case(session)
                    print(f"passed: {name}")
                except Failure as failure:
                    failures.append(name)
                    print(f"FAILED: {name}: {failure}", file=sys.stderr)
                    log = session.read_log("game.log")
                    if log:
                        print("game output:\n" + log, file=sys.stderr)
                finally:
                    # The next case starts a game of its own.
                    end_game(session)
        except Failure as failure:
            failures.append(str(failure))
            print(f"FAILED: {failure}", file=sys.stderr)
        finally:
            session.clean_up()
    return 1 if failures else 0


def end_game(session):
    """Ends what a case left running, the game and a terminal, and starts a fresh game log."""
    if session.game is not None and session.game.poll() is None:
        session.game.kill()
        session.game.wait()
    session.game = None
    for process in list(session.helpers):
        if process.args[0] == "xterm":
            if process.poll() is None:
                process.kill()
                process.wait()
            session.helpers.remove(process)
    open(os.path.join(session.workdir, "game.log"), "wb").close()


if __name__ == "__main__":
    sys.exit(main())
