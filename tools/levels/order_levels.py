#!/usr/bin/env python3
"""Works out the play order and countdowns of levels 11-30 from each stage's figures (the
recorded solution and the checker's random playouts), by the rule in content/scenes/LEVELS.md:

- the hard stages stay where they are (every fifth level's second stage);
- the other stages are sorted within their block of five levels (11-15, 16-20, 21-25, 26-30)
  by moves x (1 + stuck share), the difficulty without the clock;
- each countdown is set so that the difficulty (levels_table.difficulty) meets a line rising
  from LOW at 11.1 to HIGH at 25.2 and on at that rate to 30.2, a hard stage a quarter above it
  and the first stage after a hard level a fifth below it; slack stays within 3-6 (hard stages
  3-3.5), so a stage the bound holds off the line shows it in the table; the other stage of a
  hard stage's level and both of the level before are kept a tenth looser than it at least.

    python3 tools/levels/order_levels.py [LOW HIGH]

Prints the moves (slot <- stage now in it) and every slot's countdown; apply them by moving the
scene and solution files, adding the moves to make_levels.SLOTS and the countdowns to
make_levels.TIMES, then rewriting the scenes with make_levels.py. Run on an ordered set it
proposes no moves.
"""
import json
import os
import sys
from concurrent.futures import ThreadPoolExecutor

from levels_table import SOLUTIONS, difficulty, stuck_share

FIRST, LAST = 11, 30
LINE_END = "25.2"  # the stage where the line reaches HIGH


def is_hard(name):
    level, index = (int(x) for x in name.split("."))
    return level % 5 == 0 and index == 2


def plan(figures, low=14.0, high=34.0):
    """figures: {stage: (moves, solution seconds, stuck share 0-1)}, stages FIRST.1 ... LAST.2.
    Returns {slot: (stage played there, countdown s)}."""
    names = sorted(figures, key=lambda n: tuple(int(x) for x in n.split(".")))
    base = {n: figures[n][0] * (1 + figures[n][2]) for n in names}
    order = {n: n for n in names if is_hard(n)}
    for lo in range(FIRST, LAST + 1, 5):
        block = [n for n in names if not is_hard(n) and lo <= int(n.split(".")[0]) < lo + 5]
        for slot, stage in zip(block, sorted(block, key=lambda n: base[n])):
            order[slot] = stage
    out = {}
    for k, slot in enumerate(names):
        stage = order[slot]
        moves, secs, stuck = figures[stage]
        line = low + (high - low) * k / names.index(LINE_END)
        level, index = (int(x) for x in slot.split("."))
        if is_hard(slot):
            target, top = 1.25 * line, 3.5
        elif index == 1 and (level - 1) % 5 == 0 and level > FIRST:
            target, top = 0.8 * line, 6.0
        else:
            target, top = line, 6.0
        # difficulty = moves x (1 + stuck) x 4 / slack: the slack that meets the target.
        slack = min(top, max(3.0, difficulty(moves, 1.0, stuck) / target))
        steps = slack * secs / 5
        countdown = 5 * (int(steps) if is_hard(slot) else round(steps))
        if countdown < 3 * secs:
            countdown += 5
        out[slot] = (stage, countdown)
    # A hard stage is timed tighter than the other stage of its level and both of the level
    # before: where they sit near the lowest slack, they get 5 s more until a tenth looser.
    for slot in names:
        if not is_hard(slot):
            continue
        level = int(slot.split(".")[0])
        hard = out[slot][1] / figures[out[slot][0]][1]
        for other in ("%d.1" % level, "%d.1" % (level - 1), "%d.2" % (level - 1)):
            if other in out:
                stage, countdown = out[other]
                while countdown / figures[stage][1] < 1.1 * hard:
                    countdown += 5
                out[other] = (stage, countdown)
    return out


def main():
    low, high = (float(a) for a in sys.argv[1:3]) if len(sys.argv) > 2 else (14.0, 34.0)
    names = ["%d.%d" % (lv, i) for lv in range(FIRST, LAST + 1) for i in (1, 2)]
    with ThreadPoolExecutor(4) as pool:
        stuck = dict(zip(names, pool.map(stuck_share, names)))
    figures = {}
    for n in names:
        s = json.load(open(os.path.join(SOLUTIONS, n + ".json")))
        if stuck[n] is None:
            raise SystemExit("no playouts for %s: build level_check first" % n)
        figures[n] = (len(s["moves"]), s["seconds"], stuck[n] / 100.0)
    result = plan(figures, low, high)
    for slot, (stage, countdown) in result.items():
        moves, secs, _ = figures[stage]
        print("%-5s <- %-5s countdown %3d s (slack %.2f), difficulty %.0f" %
              (slot, stage, countdown, countdown / secs, difficulty(moves, countdown / secs, figures[stage][2])))
    print("moves:", json.dumps({s: st for s, (st, _) in result.items() if st != s}))
    print("countdowns:", json.dumps({s: c for s, (_, c) in result.items()}))


if __name__ == "__main__":
    main()
