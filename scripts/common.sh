# Shared by scripts/run and scripts/test: package installation and the build.
# Sourced, not run.

KESTRION_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# kestrion_install_packages PKG...: installs the Debian packages of the list
# that dpkg does not know yet; a machine that has them all costs nothing.
kestrion_install_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing missing packages: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# qt6-translations-l10n: Qt's own dialogs, edit menus and key names in German.
# qt6-tools-dev and qt6-l10n-tools: the CMake package Qt6LinguistTools and
# lrelease, which build the English translation of the windows.
KESTRION_BUILD_PACKAGES=(cmake ninja-build g++ qt6-base-dev qt6-translations-l10n fonts-dejavu-core
  qt6-tools-dev qt6-l10n-tools
  desktop-file-utils appstream
  libgtest-dev libgmock-dev libbenchmark-dev)

# What "cpack -G DEB" needs besides the build: dpkg-shlibdeps (dpkg-dev) finds
# the package's dependencies in the ELF files that file(1) recognises.
KESTRION_PACKAGE_PACKAGES=(dpkg-dev file)

# Our own builds treat warnings as errors. The environment variable decides the
# option KESTRION_WERROR (CMakeLists.txt), also where the README's commands are
# run as they stand.
export KESTRION_WERROR=ON

# kestrion_readme_block DIR SECTION N: prints the N-th command block (the lines
# indented by four blanks) of the section "## SECTION" of DIR/README.md, without
# the indent: what the README tells a user to type.
kestrion_readme_block() {
  awk -v heading="## $2" -v want="$3" '
    $0 == heading { inside = 1; next }
    inside && /^## / { exit }
    inside && /^    / {
      if (!in_block) { block++; in_block = 1 }
      if (block == want) print substr($0, 5)
      next
    }
    inside { in_block = 0 }
  ' "$1/README.md"
}

# What bench/compare.sh runs besides the build: the reference tools (xxd, cp,
# sync), the timer and /usr/bin/time for the peak memory.
KESTRION_BENCH_PACKAGES=(xxd hyperfine time coreutils)

# What scripts/web needs: Emscripten for the WebAssembly builds, npm for the
# page's packages, Node.js to run kestrion-cli.js (a machine with a Node.js of
# its own keeps it), and Chromium for the page's tests and benchmarks.
KESTRION_WEB_PACKAGES=(emscripten chromium)
command -v node >/dev/null || KESTRION_WEB_PACKAGES+=(nodejs)
command -v npm >/dev/null || KESTRION_WEB_PACKAGES+=(npm)

# kestrion_build DIR [CMAKE ARGS...]: configures (once) and builds the tree in DIR.
kestrion_build() {
  local dir=$1
  shift
  cmake -S "$KESTRION_ROOT" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" --parallel "$(nproc)"
}
