#!/bin/sh
# Screenshot of a stage at its start as the game shows it (HUD, board skin, plates built):
# the stage is put in a scratch content folder in place of the first stage, and a fresh
# profile (consent given) starts there.
#   tools/levels/screenshot.sh STAGE OUT.png
set -e
root=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
mkdir -p "$tmp/content/scenes" "$tmp/data"
ln -s "$root/content/resources" "$tmp/content/resources"
ln -s "$root/content/project.json" "$tmp/content/project.json"
cp "$root/content/scenes/Start.json" "$root/content/scenes/Home.json" "$tmp/content/scenes/"
cp "$root/content/scenes/$1.json" "$tmp/content/scenes/1.1.json"
echo '{"int": {"key_policy_x": 1}}' > "$tmp/data/prefs.json"
"$root/build/pinwood" --headless --frames "${FRAMES:-200}" --size "${SIZE:-1080x1920}" --screenshot "$2" --data-dir "$tmp/data" \
  --content "$tmp/content" --quiet
rm -rf "$tmp"
