"""python -m gridseek path MAP X0 Y0 X1 Y1 | ore MAP X Y [--json] [--library PATH]: one search, printed plainly."""

import sys

from ._cli import main

if __name__ == "__main__":
    sys.exit(main())
