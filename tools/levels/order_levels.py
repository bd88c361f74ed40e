#!/usr/bin/env python3
"""Works out the play order and countdowns of levels 11-30 from each stage's figures (the
recorded solution, the checker's random playouts and the board's plates and layers), by the rule
in content/scenes/LEVELS.md:

- the hard stages stay where they are (every fifth level's second stage);
- the other stages are played in blocks of five levels (11-15, 16-20, 21-25, 26-30); a stage
  whose difficulty at the loosest countdown (6 times its solution's time) would still not leave
  its block's hard stage a tenth above it at the tightest (3 times) moves on to the next block,
  and that block gives back as many stages, those with the lowest moves x (1 + stuck share) on
  at most BACK_LAYERS layers (so boards by level 20 stay on 13 layers at most);
- within its block each stage is sorted by moves x (1 + stuck share), the difficulty without
  the clock;
- each countdown is set so that the difficulty meets a line rising from LOW at 11.1 to HIGH at
  30.1, and never falls below the stage before it (it rises by RISE at least); the first stage
  after a hard level sits DIP times the stage before that hard level (a small dip), and a hard
  stage a quarter above the line and a tenth above both its neighbours at least. Slack stays
  within 3-6 (hard stages 3-3.5), so a stage that bound holds off its mark shows it in the
  table; the other stage of a hard stage's level and both of the level before are kept a tenth
  looser than it at least.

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

from levels_table import SOLUTIONS, board_size, difficulty, stuck_share

FIRST, LAST = 11, 30
LOW, HIGH = 14.0, 55.0  # the line's ends, at 11.1 and 30.1
DIP = 0.78  # the first stage after a hard level, against the stage before that hard level
RISE = 1.02  # each stage at least this much above the one before it (where the slack allows)
HARD_OVER = 1.1  # a hard stage at least this much above its neighbours
BACK_LAYERS = 13


def is_hard(name):
    level, index = (int(x) for x in name.split("."))
    return level % 5 == 0 and index == 2


def key(name):
    return tuple(int(x) for x in name.split("."))


def blocks(figures, base):
    """The stages each block of five levels plays (hard stages apart), sorted by base."""
    names = sorted(figures, key=key)
    out = {lo: [n for n in names if not is_hard(n) and lo <= key(n)[0] < lo + 5]
           for lo in range(FIRST, LAST + 1, 5)}
    for lo in range(FIRST, LAST + 1 - 5, 5):
        hard = "%d.2" % (lo + 4)
        cap = base[hard] * 4 / 3.0 / HARD_OVER
        up = [n for n in out[lo] if base[n] * 4 / 6.0 > cap]
        back = sorted((n for n in out[lo + 5] if base[n] * 4 / 6.0 <= cap and figures[n][4] <= BACK_LAYERS),
                      key=lambda n: base[n])[:len(up)]
        if len(back) < len(up):
            raise SystemExit("block %d-%d: no stage to give back for %s" % (lo + 5, lo + 9, ", ".join(up[len(back):])))
        out[lo] = [n for n in out[lo] if n not in up] + back
        out[lo + 5] = [n for n in out[lo + 5] if n not in back] + up
    return {lo: sorted(b, key=lambda n: base[n]) for lo, b in out.items()}


def plan(figures, low=LOW, high=HIGH):
    """figures: {stage: (moves, solution seconds, stuck share 0-1, plates, layers)}, stages
    FIRST.1 ... LAST.2. Returns {slot: (stage played there, countdown s)}."""
    names = sorted(figures, key=key)
    base = {n: figures[n][0] * (1 + figures[n][2]) for n in names}
    order = {n: n for n in names if is_hard(n)}
    for lo, block in blocks(figures, base).items():
        slots = [n for n in names if not is_hard(n) and lo <= key(n)[0] < lo + 5]
        order.update(zip(slots, block))
    end = names.index("%d.1" % LAST)

    def countdown(slot, target):
        stage = order[slot]
        moves, secs, stuck = figures[stage][:3]
        top = 3.5 if is_hard(slot) else 6.0
        # difficulty = moves x (1 + stuck) x 4 / slack: the slack that meets the target.
        slack = min(top, max(3.0, difficulty(moves, 1.0, stuck) / target))
        steps = slack * secs / 5
        c = 5 * (int(steps) if is_hard(slot) else round(steps))
        # At least 3 times the solution's time once play starts (the clock runs about a second
        # while the board settles, before the first tap).
        while c < 3 * secs + 2:
            c += 5
        return c

    def level_of(slot):
        stage = order[slot]
        return difficulty(figures[stage][0], out[slot][1] / figures[stage][1], figures[stage][2])

    out, prev = {}, None
    for k, slot in enumerate(names):
        if is_hard(slot):
            continue
        line = low + (high - low) * k / end
        level, index = key(slot)
        if index == 1 and (level - 1) % 5 == 0 and level > FIRST:
            target = DIP * level_of("%d.1" % (level - 1))
        else:
            target = line if prev is None else max(line, RISE * level_of(prev))
        out[slot] = (order[slot], countdown(slot, target))
        prev = slot
    for k, slot in enumerate(names):
        if not is_hard(slot):
            continue
        line = low + (high - low) * k / end
        near = [level_of(n) for n in names[max(0, k - 1):k + 2] if n in out]
        out[slot] = (order[slot], countdown(slot, max(1.25 * line, HARD_OVER * max(near))))
    # A hard stage is timed tighter than the other stage of its level and both of the level
    # before: where they sit near the lowest slack, they get 5 s more until a tenth looser.
    for slot in names:
        if not is_hard(slot):
            continue
        level = key(slot)[0]
        hard = out[slot][1] / figures[out[slot][0]][1]
        for other in ("%d.1" % level, "%d.1" % (level - 1), "%d.2" % (level - 1)):
            if other in out:
                stage, c = out[other]
                while c / figures[stage][1] < 1.1 * hard:
                    c += 5
                out[other] = (stage, c)
    return {n: out[n] for n in names}


def main():
    low, high = (float(a) for a in sys.argv[1:3]) if len(sys.argv) > 2 else (LOW, HIGH)
    names = ["%d.%d" % (lv, i) for lv in range(FIRST, LAST + 1) for i in (1, 2)]
    with ThreadPoolExecutor(4) as pool:
        stuck = dict(zip(names, pool.map(stuck_share, names)))
    figures = {}
    for n in names:
        s = json.load(open(os.path.join(SOLUTIONS, n + ".json")))
        if stuck[n] is None:
            raise SystemExit("no playouts for %s: build level_check first" % n)
        figures[n] = (len(s["moves"]), s["seconds"], stuck[n] / 100.0) + board_size(n)
    result = plan(figures, low, high)
    for slot, (stage, countdown) in result.items():
        moves, secs = figures[stage][:2]
        print("%-5s <- %-5s countdown %3d s (slack %.2f), difficulty %.0f" %
              (slot, stage, countdown, countdown / secs, difficulty(moves, countdown / secs, figures[stage][2])))
    print("moves:", json.dumps({s: st for s, (st, _) in result.items() if st != s}))
    print("countdowns:", json.dumps({s: c for s, (_, c) in result.items()}))


if __name__ == "__main__":
    main()
