"""A private X server with a small window manager, and what a test needs to drive a
program on it the way a player would: keys through the X server (XTest, via
xdotool), windows found by their titles, the screen read back as pixels (xwd), the
clipboard (xclip)."""
import os
import shutil
import struct
import subprocess
import tempfile
import time


def wait_for(predicate, timeout, interval=0.05):
    """The predicate's first true value within timeout seconds, else its last value."""
    end = time.time() + timeout
    while time.time() < end:
        value = predicate()
        if value:
            return value
        time.sleep(interval)
    return predicate()


class XSession:
    def __init__(self, width=800, height=600, window_manager=True, depth=24):
        self.dir = tempfile.mkdtemp(prefix="vantir_x_")
        read_fd, write_fd = os.pipe()
        # -noreset: a server resets when its last client leaves, and refuses connections
        # while it does; the program would then start in that gap now and then (after the
        # check below, or between two xdotool calls) and fail to reach the display.
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{width}x{height}x{depth}", "-nolisten", "tcp",
             "-noreset"],
            pass_fds=[write_fd], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read_fd, 16)
            if not chunk:
                raise RuntimeError("Xvfb did not start")
            number += chunk
        os.close(read_fd)
        self.display = ":" + number.decode().strip()
        # The session's own settings folder: a language kept by whoever runs the tests
        # must not change what the game shows them.
        self.env = dict(os.environ, DISPLAY=self.display, XDG_CONFIG_HOME=os.path.join(self.dir, "config"))
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env.pop("VANTIR_LANG", None)
        # The number may still belong to a server that is closing: wait until this one
        # answers.
        end = time.time() + 10
        while subprocess.run(["xdotool", "getdisplaygeometry"], env=self.env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL).returncode != 0:
            if time.time() > end or self.server.poll() is not None:
                raise RuntimeError(f"the X server on {self.display} does not answer")
            time.sleep(0.1)
        # A window manager gives the keyboard focus to the window that asks for it.
        twmrc = os.path.join(self.dir, "twmrc")
        with open(twmrc, "w") as f:
            # Its own fonts by default come from packages we do not install: without
            # them it would exit at once.
            f.write("RandomPlacement\nNoTitleFocus\nClientBorderWidth\n" +
                    "".join(f'{kind} "fixed"\n' for kind in
                            ("TitleFont", "ResizeFont", "MenuFont", "IconFont", "IconManagerFont")))
        self.wm = None
        if window_manager:
            errors = os.path.join(self.dir, "twm.err")
            with open(errors, "w") as err:
                self.wm = subprocess.Popen(["twm", "-f", twmrc], env=self.env,
                                           stdout=subprocess.DEVNULL, stderr=err)
            time.sleep(0.3)
            if self.wm.poll() is not None:
                with open(errors) as err:
                    raise RuntimeError("the window manager did not start: " + err.read())

    def close(self):
        for p in (self.wm, self.server):
            if p and p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
        shutil.rmtree(self.dir, ignore_errors=True)

    def run(self, *args, check=True, timeout=20):
        return subprocess.run(list(args), env=self.env, check=check, timeout=timeout,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True).stdout

    def find_window(self, title_regex, timeout=10.0):
        """The id of a visible window whose title matches, or None."""
        end = time.time() + timeout
        while time.time() < end:
            out = self.run("xdotool", "search", "--onlyvisible", "--name", title_regex, check=False)
            ids = [line for line in out.split() if line.strip()]
            if ids:
                return ids[-1]
            time.sleep(0.1)
        return None

    def title(self, window):
        return self.run("xdotool", "getwindowname", window, check=False).strip()

    def focus(self, window):
        self.run("xdotool", "windowactivate", "--sync", window, check=False)
        self.run("xdotool", "windowfocus", "--sync", window, check=False)

    def key(self, *keys):
        self.run("xdotool", "key", "--delay", "60", *keys)

    def key_down(self, key):
        self.run("xdotool", "keydown", key)

    def key_up(self, key):
        self.run("xdotool", "keyup", key)

    def type(self, text):
        self.run("xdotool", "type", "--delay", "60", text)

    def clipboard(self):
        return self.run("xclip", "-o", "-selection", "clipboard", check=False)

    def screenshot(self):
        """The whole screen as an Image."""
        data = subprocess.run(["xwd", "-root", "-silent"], env=self.env, check=True,
                              stdout=subprocess.PIPE, timeout=20).stdout
        return Image.from_xwd(data)


class Image:
    """The screen as xwd gives it; pixels are read as (r, g, b), rows from the top."""

    def __init__(self, data):
        header_size = struct.unpack(">I", data[:4])[0]
        fields = struct.unpack(">25I", data[:100])
        self.width, self.height = fields[4], fields[5]
        bits_per_pixel, self.pitch, ncolors = fields[11], fields[12], fields[19]
        if bits_per_pixel not in (24, 32):
            raise RuntimeError(f"screen of {bits_per_pixel} bits per pixel")
        self.step = bits_per_pixel // 8
        self.order = "little" if fields[7] == 0 else "big"
        self.masks = fields[14], fields[15], fields[16]
        self.start = header_size + ncolors * 12
        self.data = data

    @staticmethod
    def from_xwd(data):
        return Image(data)

    @staticmethod
    def _shift(mask):
        return (mask & -mask).bit_length() - 1

    def pixel(self, x, y):
        at = self.start + y * self.pitch + x * self.step
        v = int.from_bytes(self.data[at:at + self.step], self.order)
        return tuple((v & m) >> self._shift(m) for m in self.masks)

    def _pattern(self, colour):
        v = sum(c << self._shift(m) for c, m in zip(colour, self.masks))
        return v.to_bytes(self.step, self.order)

    def find_all(self, colour):
        """Every (x, y) of that colour, row by row."""
        pattern = self._pattern(colour)
        at = self.data.find(pattern, self.start)
        while at >= 0:
            y, offset = divmod(at - self.start, self.pitch)
            x, misaligned = divmod(offset, self.step)
            if not misaligned and x < self.width:
                yield x, y
            at = self.data.find(pattern, at + 1)

    def find(self, colour, area=None):
        """(x, y) of the first pixel of that colour, row by row, or None."""
        left, top, right, bottom = area or (0, 0, self.width, self.height)
        for x, y in self.find_all(colour):
            if y >= bottom:
                return None
            if top <= y and left <= x < right:
                return x, y
        return None

    def region(self, area):
        """The bytes of the pixels in (left, top, right, bottom), clipped to the screen:
        equal for two screenshots when nothing in the area changed between them."""
        left, top, right, bottom = (max(0, area[0]), max(0, area[1]),
                                    min(self.width, area[2]), min(self.height, area[3]))
        return b"".join(self.data[self.start + y * self.pitch + left * self.step:
                                  self.start + y * self.pitch + right * self.step]
                        for y in range(top, bottom))

    def count(self, colour, area=None):
        left, top, right, bottom = area or (0, 0, self.width, self.height)
        return sum(1 for x, y in self.find_all(colour) if left <= x < right and top <= y < bottom)

    def save_png(self, path, area=None):
        import zlib
        left, top, right, bottom = area or (0, 0, self.width, self.height)
        raw = b"".join(b"\0" + bytes(c for x in range(left, right) for c in self.pixel(x, y))
                       for y in range(top, bottom))

        def chunk(kind, body):
            return (struct.pack(">I", len(body)) + kind + body +
                    struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" +
                    chunk(b"IHDR", struct.pack(">IIBBBBB", right - left, bottom - top, 8, 2, 0, 0, 0)) +
                    chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
