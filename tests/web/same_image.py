# Whether a screenshot looks as its golden image: the same size, and at most 0.5 % of
# its pixels differ by more than a little (the browser's text may move by a shade).
#   same_image.py SHOT GOLDEN
import sys

from PIL import Image, ImageChops

shot, golden = sys.argv[1:3]
try:
    a = Image.open(shot).convert("RGB")
    b = Image.open(golden).convert("RGB")
except OSError as e:
    print(e)
    sys.exit(1)
if a.size != b.size:
    print(f"size {a.size}, golden {b.size}")
    sys.exit(1)
diff = ImageChops.difference(a, b).convert("L").point(lambda v: 255 if v > 48 else 0)
changed = sum(1 for v in diff.getdata() if v)
share = changed / (a.size[0] * a.size[1])
print(f"{changed} pixels ({share:.3%}) differ")
sys.exit(0 if share <= 0.005 else 1)
