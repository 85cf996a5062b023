"""Puts preview screens side by side, two across, to look at many at once."""
import sys
from PIL import Image

out, files = sys.argv[1], sys.argv[2:]
ims = [Image.open(f) for f in files]
w, h = ims[0].size
sheet = Image.new("RGB", (w * 2 + 8, (h + 8) * ((len(ims) + 1) // 2)), (255, 0, 255))
for i, im in enumerate(ims):
    sheet.paste(im, ((i % 2) * (w + 8), (i // 2) * (h + 8)))
sheet.save(out)
