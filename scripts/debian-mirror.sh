#!/usr/bin/env bash
# Prints the machine's own Debian mirror, from its apt sources (deb822 or
# one-line form), for debootstrap; fails with a message when there is none.
set -euo pipefail
mirror=$(
  {
    sed -n 's/^URIs:[[:space:]]*//p' /etc/apt/sources.list.d/*.sources 2>/dev/null
    sed -n 's/^deb[[:space:]]\+\(\[[^]]*\][[:space:]]\+\)\?\([^[:space:]]\+\)[[:space:]]\+bookworm[[:space:]].*/\2/p' \
      /etc/apt/sources.list 2>/dev/null || true
  } | tr ' ' '\n' | grep -v security | head -n 1 || true
)
[ -n "$mirror" ] || { echo "debian-mirror: no Debian mirror in the apt sources" >&2; exit 1; }
echo "$mirror"
