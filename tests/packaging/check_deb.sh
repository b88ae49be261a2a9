#!/bin/bash
# Builds the Debian package from a finished build and checks what a user would get from it:
# the files, the declared dependencies, what Debian's lintian says of it, the manual pages and
# documentation, the desktop entry and AppStream record, and that the installed launcher answers
# --version without preparing a data folder.
# Usage: check_deb.sh BUILD_DIR VERSION
set -euo pipefail
build=$(readlink -f "$1")
version=$2
work="$build/package-test"
rm -rf "$work"
mkdir -p "$work"
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

(cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1) || {
  cat "$work/cpack.log" >&2
  exit 1
}
deb="$work/orlemund-tavrelon_${version}_$(dpkg --print-architecture).deb"
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
[ -f "$deb" ] || { ls "$work" >&2; echo "FAIL: no $deb" >&2; exit 1; }

# Files: ours by name, and everything `cmake --install` installs (help pages and later additions).
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/contents"
for f in \
  /usr/bin/orlemund-tavrelon /usr/bin/zorlprint \
  /usr/libexec/orlemund-tavrelon/tavrelon /usr/lib/$multiarch/orlemund-tavrelon/libZorlPrintLib.so \
  /usr/share/man/man1/orlemund-tavrelon.1.gz /usr/share/man/man1/zorlprint.1.gz \
  /usr/share/doc/orlemund-tavrelon/copyright /usr/share/doc/orlemund-tavrelon/changelog.gz \
  /usr/share/orlemund-tavrelon/fresh/velkari.tk /usr/share/orlemund-tavrelon/fresh/kayttajatiedot_sal \
  /usr/share/orlemund-tavrelon/fresh/r_tieto_sal /usr/share/orlemund-tavrelon/fresh/tavrelon.png \
  /usr/share/orlemund-tavrelon/fresh/bullseye.ico \
  /usr/share/applications/orlemund-tavrelon.desktop \
  /usr/share/metainfo/org.orlemund.Tavrelon.metainfo.xml \
  /usr/share/icons/hicolor/scalable/apps/orlemund-tavrelon.svg; do
  grep -qxF "$f" "$work/contents" || fail "package lacks $f"
done
for size in 16 32 48 64 128 256; do
  grep -qxF "/usr/share/icons/hicolor/${size}x${size}/apps/orlemund-tavrelon.png" "$work/contents" ||
    fail "package lacks the ${size}x${size} icon"
done
cmake --install "$build" --prefix "$work/installed" >/dev/null
(cd "$work/installed" && find . -type f | sed 's|^\.|/usr|') | sort >"$work/installed.list"
while read -r f; do
  grep -qxF "$f" "$work/contents" || fail "installed but not packaged: $f"
done <"$work/installed.list"

# Control fields: shlibdeps' libraries and what the binaries use without linking it.
field() { dpkg-deb -f "$deb" "$1"; }
# The package names in a relation field, one a line, without versions or alternatives' bars.
names() { field "$1" | tr ',|' '\n\n' | sed 's/^ *//; s/[ (].*//' | grep -v '^$' || true; }
[ "$(field Package)" = orlemund-tavrelon ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
depends=$(names Depends)
for p in libqt6widgets6 libqt6gui6 libqt6core6 libcups2 libsodium23 libsqlite3-0 \
  libfontconfig1 libc6 libstdc++6 qt6-qpa-plugins fonts-liberation; do
  grep -qxF "$p" <<<"$depends" || fail "Depends lacks $p: $(field Depends)"
done
grep -qi zorlprint <<<"$depends" && fail "Depends names our own library: $(field Depends)"
grep -qxF cups <<<"$(names Recommends)" || fail "Recommends lacks cups"

# Debian's own checker: no error and no warning. A tag that is right for this package is
# overridden, with its reason, in the package's lintian override file.
lintian --fail-on error,warning --show-overrides "$deb" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log" >&2; fail "lintian"; }

root="$work/root"
dpkg-deb -x "$deb" "$root"
# The changelog is Debian's format and its newest entry is this release.
changelog_version=$(zcat "$root/usr/share/doc/orlemund-tavrelon/changelog.gz" |
  dpkg-parsechangelog -l- -SVersion 2>"$work/changelog.log") ||
  { cat "$work/changelog.log" >&2; fail "changelog.gz does not parse"; }
[ "$changelog_version" = "$version" ] || fail "the changelog's newest entry is '$changelog_version', not $version"
# The manual page tells every file that a new data folder starts with (the pictures aside).
manual=$(MANWIDTH=200 man -l "$root/usr/share/man/man1/orlemund-tavrelon.1.gz" 2>&1)
for f in "$root"/usr/share/orlemund-tavrelon/fresh/*; do
  case $f in *.ico | *.png) continue ;; esac
  grep -qF "$(basename "$f")" <<<"$manual" || fail "man orlemund-tavrelon does not tell $(basename "$f")"
done

# The desktop sees a valid entry and AppStream record, matching each other and the version.
desktop-file-validate "$root/usr/share/applications/orlemund-tavrelon.desktop" || fail "desktop-file-validate"
metainfo="$root/usr/share/metainfo/org.orlemund.Tavrelon.metainfo.xml"
appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
  { cat "$work/appstream.log" >&2; fail "appstreamcli validate"; }
grep -qF '<launchable type="desktop-id">orlemund-tavrelon.desktop</launchable>' "$metainfo" ||
  fail "metainfo does not launch orlemund-tavrelon.desktop"
grep -qF "<release version=\"$version\"" "$metainfo" || fail "metainfo has no release $version"
grep -qx 'Icon=orlemund-tavrelon' "$root/usr/share/applications/orlemund-tavrelon.desktop" ||
  fail "desktop entry names another icon"

# The packaged command-line front end finds the packaged library.
if ldd "$root/usr/bin/zorlprint" | grep -q "not found"; then
  fail "zorlprint misses a library: $(ldd "$root/usr/bin/zorlprint" | grep 'not found')"
fi

# --version through the installed launcher: the version, exit 0, no display, no data folder.
home="$work/home"
mkdir -p "$home"
out=$(env -i PATH=/usr/bin:/bin HOME="$home" "$root/usr/bin/orlemund-tavrelon" --version 2>"$work/stderr") ||
  fail "orlemund-tavrelon --version exited $?"
[ "$out" = "Orlemund Tavrelon $version" ] || fail "--version printed '$out'"
[ -s "$work/stderr" ] && fail "--version wrote to stderr: $(cat "$work/stderr")"
[ -z "$(ls -A "$home")" ] || fail "--version touched the home folder: $(find "$home")"

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed for $deb" >&2
  exit 1
fi
echo "ok: $deb"
