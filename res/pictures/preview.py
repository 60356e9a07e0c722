"""Enlarged previews of the pictures and of the whole window, for looking at the drawings."""

import os
import shutil
import subprocess

from pixel_canvas import Canvas, png_bytes

WINDOW_GREY = (128, 128, 128, 255)


class Image:
    """An RGBA picture, big enough to hold a whole window."""

    def __init__(self, width, height, colour):
        self.width, self.height = width, height
        self.pixels = [[colour] * width for _ in range(height)]

    def draw(self, canvas, left, top):
        for y in range(canvas.height):
            for x in range(canvas.width):
                rgba = canvas.rgba(x, y)
                if rgba[3] and 0 <= left + x < self.width and 0 <= top + y < self.height:
                    self.pixels[top + y][left + x] = rgba

    def fill(self, x0, y0, x1, y1, code):
        colour = Canvas(1, 1, code).rgba(0, 0)
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.pixels[y][x] = colour

    def save(self, path, scale):
        data = png_bytes(self.width * scale, self.height * scale,
                         lambda x, y: self.pixels[y // scale][x // scale])
        with open(path, "wb") as f:
            f.write(data)


def sunken_panel(image, left, top, width, height):
    """The status panel's two-pixel sunken border, so the layout reads as it does on screen."""
    right, bottom = left + width - 1, top + height - 1
    image.fill(left, top, right, top, "d")
    image.fill(left, top, left, bottom, "d")
    image.fill(left + 1, top + 1, right - 1, top + 1, "k")
    image.fill(left + 1, top + 1, left + 1, bottom - 1, "k")
    image.fill(left, bottom, right, bottom, "w")
    image.fill(right, top, right, bottom, "w")
    image.fill(left + 1, bottom - 1, right - 1, bottom - 1, "s")
    image.fill(right - 1, top + 1, right - 1, bottom - 1, "s")


def window(drawn, beacon, tx_lit, rx_lit, left_look, right_look):
    """The 289 x 138 client area, pictures drawn in their creation order."""
    image = Image(289, 138, WINDOW_GREY)
    image.draw(drawn[f"beacon_{beacon}"], 128, 0)
    image.draw(drawn["computer_rx_lit" if rx_lit else "computer_rx"], 216, 32)
    image.draw(drawn["computer_tx_lit" if tx_lit else "computer_tx"], 24, 32)
    image.draw(drawn["car"], 128, 24)
    suffix = {"normal": "", "hover": "_hover", "pressed": "_pressed"}
    image.draw(drawn["left_settings_button" + suffix[left_look]], 8, 92)
    image.draw(drawn["right_settings_button" + suffix[right_look]], 248, 92)
    sunken_panel(image, 48, 94, 193, 28)
    return image


def label_texts(path, status):
    """Adds the labels' texts when ImageMagick is at hand; the pictures are the point, not the font."""
    if not shutil.which("convert"):
        return
    font = "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf"
    font_args = ["-font", font] if os.path.exists(font) else []
    texts = [(32, 8, "TX", "black"), (226, 8, "RX", "black"), (104, 60, "00:00:00", "black"),
             (48 + 2 + (189 - len(status) * 12) // 2, 96, status, "#00FF00")]
    command = ["convert", path] + font_args + ["-pointsize", "76"]
    for x, y, text, colour in texts:
        command += ["-fill", colour, "-annotate", f"+{x * 4}+{(y + 19) * 4}", text]
    subprocess.run(command + [path], check=False)


def write_previews(drawn, folder):
    os.makedirs(folder, exist_ok=True)
    for name, canvas in drawn.items():
        backdrop = (0, 128, 128, 255) if name == "icon" else WINDOW_GREY
        image = Image(canvas.width, canvas.height, backdrop)
        image.draw(canvas, 0, 0)
        image.save(os.path.join(folder, name + ".png"), 8)
    states = {
        "window_offline": (1, False, False, "normal", "normal", "OFF LINE"),
        "window_online": (4, True, False, "hover", "normal", "ON LINE"),
        "window_online_rx": (7, False, True, "normal", "pressed", "ON LINE"),
    }
    for name, (beacon, tx_lit, rx_lit, left_look, right_look, status) in states.items():
        path = os.path.join(folder, name + ".png")
        window(drawn, beacon, tx_lit, rx_lit, left_look, right_look).save(path, 4)
        label_texts(path, status)
    # Every beacon frame standing on the car, as they follow each other.
    strip = Image(9 * 40, 60, WINDOW_GREY)
    for n in range(1, 10):
        strip.draw(drawn[f"beacon_{n}"], (n - 1) * 40 + 4, 0)
        strip.draw(drawn["car"], (n - 1) * 40 + 4, 24)
    strip.save(os.path.join(folder, "beacon_on_car.png"), 4)
