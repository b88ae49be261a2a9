# Sourced by the other scripts: installs the Debian packages the build, the tests and the
# program need, when any of them is missing. Runs as root on Debian 12.
tavrelon_packages=(
  cmake ninja-build g++ pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev libxkbcommon-dev
  libsqlite3-dev libsodium-dev libical-dev libbenchmark-dev clang libclang-rt-14-dev
  cups cups-bsd cups-client printer-driver-cups-pdf libcups2-dev
  fonts-liberation fonts-dejavu-core poppler-utils libfontconfig-dev zlib1g-dev locales python3-icalendar
  xvfb xauth openbox xdotool x11-utils imagemagick
  dpkg-dev desktop-file-utils appstream
  # The package test: cpack's DEB generator asks `file` about every binary; lintian checks the
  # package and reads its manual pages with man-db. Minimal systems and containers lack all three.
  file lintian man-db
)

tavrelon_install_deps() {
  local missing=()
  for p in "${tavrelon_packages[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y --no-install-recommends "${missing[@]}"
  fi
}

tavrelon_build() {
  local dir=$1; shift
  # ccache, when the machine has it, makes the second of two builds (plain and sanitized) cheap.
  local launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S "$tavrelon_root" -B "$dir" -G Ninja "${launcher[@]}" "$@"
  cmake --build "$dir" -j"$(nproc)"
}
