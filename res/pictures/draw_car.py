"""The car under the beacon, seen from the front: white with black outlines."""

from pixel_canvas import Canvas

# Rows 8-27 of the 32 x 32 picture; rows 0-7 and 28-31 stay transparent so that the beacon's base,
# drawn earlier at the same place, shows through above the roof.
CAR = [
    "........kkkkkkkkkkkkkkkk........",
    ".......kwwwwwwwwwwwwwwwwk.......",
    "......kkkkkkkkkkkkkkkkkkkk......",
    ".....kwsswwwwwwwwwwwwwwwwwk.....",
    "....kwsswwwwwwwwwwwwwwwwsswk....",
    "..kkkkkkkkkkkkkkkkkkkkkkkkkkkk..",
    "..kwwwwwwwwwwwwwwwwwwwwwwwwwwk..",
    ".kwwwwwwwwwwwwwwwwwwwwwwwwwwwwk.",
    ".kwkkkkkwwwkkkkkkkkkkwwwkkkkkwk.",
    ".kwkwwwkwwwkdkdkdkdkkwwwkwwwkwk.",
    ".kwkkkkkwwwkkkkkkkkkkwwwkkkkkwk.",
    "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk",
    "kwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwk",
    ".kkkkyykkkkkkkkkkkkkkkkkkyykkkk.",
    "..kwwwwwwwwkkkkkkkkkkwwwwwwwwk..",
    "..kkkkkkkkkkkkkkkkkkkkkkkkkkkk..",
    "..kkkkk..................kkkkk..",
    "..kkkkk..................kkkkk..",
    "..kkkkk..................kkkkk..",
    "..kkkkk..................kkkkk..",
]
CAR_TOP = 8


def car():
    canvas = Canvas(32, 32)
    canvas.stamp(0, CAR_TOP, CAR)
    return canvas
