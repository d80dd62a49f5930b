#!/usr/bin/env bash
# The Debian package: built by CPack, holding exactly the install layout under /usr, depending on
# the libraries its binaries use and on fonts-pc, and with no lintian errors.
set -uo pipefail
build="$1"
version="$2"
artifacts="$3"
rm -rf "$artifacts"
mkdir -p "$artifacts"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

rm -f "$build"/nocarrier_*.deb
cmake --build "$build" --target package > "$artifacts/package.log" 2>&1 || { cat "$artifacts/package.log"; exit 1; }
deb="$build/nocarrier_${version}_$(dpkg --print-architecture).deb"
[[ -f "$deb" ]] || { fail "no $deb"; exit 1; }

# The files of the package against the layout; desktop and icon files by their pattern, since
# they carry the application id.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./||' | sort > "$artifacts/files.txt"
expected=(
  'usr/bin/nocarrier'
  'usr/libexec/nocarrier/nocarrier-comspec'
  'usr/share/nocarrier/documents/sux1.dat'
  'usr/share/nocarrier/documents/sux2.dat'
  'usr/share/nocarrier/documents/sux3.dat'
  'usr/share/nocarrier/documents/sux4.dat'
  'usr/share/man/man1/nocarrier.1.gz'
  'usr/share/bash-completion/completions/nocarrier'
  'usr/share/zsh/vendor-completions/_nocarrier'
  'usr/share/fish/vendor_completions.d/nocarrier.fish'
  'usr/share/applications/[a-z0-9.]*\.desktop'
  'usr/share/metainfo/[a-z0-9.]*\.metainfo\.xml'
  'usr/share/icons/hicolor/64x64/apps/[a-z0-9.]*\.png'
  'usr/share/icons/hicolor/128x128/apps/[a-z0-9.]*\.png'
  'usr/share/icons/hicolor/256x256/apps/[a-z0-9.]*\.png'
  'usr/share/doc/nocarrier/copyright'
  'usr/share/doc/nocarrier/changelog.gz'
  'usr/lib/systemd/system/nocarrier-telnet.socket'
  'usr/lib/systemd/system/nocarrier-telnet@.service'
  'usr/share/nocarrier/board/nocarrier-show.conf'
  'usr/libexec/nocarrier/nocarrier-kiosk-shell'
)
for pattern in "${expected[@]}"; do
  [[ $(grep -cx "$pattern" "$artifacts/files.txt") -eq 1 ]] || fail "not one file matching $pattern"
done
while read -r file; do
  matched=0
  for pattern in "${expected[@]}"; do grep -qx "$pattern" <<< "$file" && matched=1; done
  ((matched)) || fail "outside the layout: $file"
done < "$artifacts/files.txt"

# Dependencies: computed from the binaries, plus the font.
depends="$(dpkg-deb -f "$deb" Depends)"
for package in fonts-pc libc6 libsdl2 libtinfo libpng16 libfreetype; do
  grep -q "$package" <<< "$depends" || fail "Depends lacks $package: $depends"
done
grep -q "inetutils-telnetd" <<< "$(dpkg-deb -f "$deb" Suggests)" || fail "Suggests lacks inetutils-telnetd"
[[ "$(dpkg-deb -f "$deb" Version)" == "$version" ]] || fail "Version: $(dpkg-deb -f "$deb" Version)"
[[ -n "$(dpkg-deb -f "$deb" Description | sed -n 2p)" ]] || fail "no long description"

lintian --fail-on error "$deb" > "$artifacts/lintian.txt" 2>&1 || fail "lintian: $(grep -v 'root privileges' "$artifacts/lintian.txt")"

if ((failures)); then
  echo "$failures failure(s); files in $artifacts"
  exit 1
fi
echo "package: all checks passed"
