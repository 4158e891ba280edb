#!/usr/bin/env bash
# Compiles de_DE.UTF-8, a locale with a decimal comma, into the folder given
# (in the build tree), for the tests that check our number texts ignore the
# locale. Runs once before those tests as a CTest fixture. The locale is made
# in a private folder beside the target and renamed into place, so a test never
# sees it half-made, and a folder that an interrupted run left behind is made
# anew rather than trusted.
set -euo pipefail
target=${1:?usage: make_comma_locale.sh FOLDER}
name=de_DE.UTF-8

works() {  # the folder holds a locale whose printf really writes a comma
  [ -d "$1/$name" ] && [ "$(env LOCPATH="$1" LC_ALL=$name printf '%.1f' 0.5 2>/dev/null)" = "0,5" ]
}

works "$target" && exit 0
if ! command -v localedef >/dev/null 2>&1; then
  echo "make_comma_locale: localedef is missing; run scripts/setup (it installs the locales package)" >&2
  exit 1
fi
parent=$(dirname "$target")
mkdir -p "$parent"
fresh=$(mktemp -d "$parent/.comma-locale.XXXXXX")
trap 'rm -rf "$fresh"' EXIT
# localedef may exit non-zero over warnings in its sources while still writing a
# usable locale; the check below is what decides.
localedef -i de_DE -f UTF-8 "$fresh/$name" >/dev/null 2>&1 || true
if ! works "$fresh"; then
  echo "make_comma_locale: localedef could not make $name; run scripts/setup (it installs the locales package)" >&2
  exit 1
fi
rm -rf "$target"
mv -T "$fresh" "$target"
trap - EXIT
