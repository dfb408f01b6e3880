#!/usr/bin/env bash
# Installs every Debian package the build, the generators, the programs and
# the tests read from; a fresh Debian 12 machine sets up from this list alone.
# Quick when everything is present: apt is only touched for missing packages.
# tools/check-packages.py (run by .ci/run) fails when the build or the tests
# read a file of a package that is neither named here nor needed by one that
# is (nor of Priority required).
#
# After the Debian packages it installs the npm packages of tools/mathjax
# (pinned by its package-lock.json) into tools/mathjax/node_modules; that too
# is skipped when the installed tree was made from the same lock file.
#
#   tools/install-deps.sh          install what is missing
#   tools/install-deps.sh --list   print the package names, one a line
set -euo pipefail

packages=(
  # Build: compilers, CMake, Ninja; clang and its sanitizer runtimes for the fuzz preset.
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  # The code's format (.clang-format, tools/check-format.sh).
  clang-format-14
  # Libraries the programs link.
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev
  # Qt's own texts in the user's language (message box buttons, the colour,
  # file, folder and font dialogs): the programs load qtbase's catalogue of
  # the language from Qt's translations folder (qtbase_zh_CN.qm).
  qt6-translations-l10n
  libqscintilla2-qt6-dev
  # The book search dialog's page: a web view with a channel to its script.
  qt6-webengine-dev qt6-webchannel-dev
  # The capture program: the X server's window tree, grabs and root image.
  libx11-dev
  libpugixml-dev libcurl4-openssl-dev libsqlite3-dev
  # libcurl's TLS reads OpenSSL's configuration at set-up, and HTTPS transfers
  # check servers against the system's CA bundle.
  openssl ca-certificates
  libuemf-dev libgif-dev libpng-dev libgsf-1-dev
  # Qt's TIFF writer for picture export (and its reader in the tests).
  qt6-image-formats-plugins
  # Tests and benchmarks.
  libgtest-dev libgmock-dev libbenchmark-dev
  # The key latency benchmark sends keys to the program's window and sees
  # its repaints through the X server's XTEST and DAMAGE extensions.
  libxtst-dev libxdamage-dev
  # Fonts: the font table (data/sources/fonts.tsv), the symbol library's
  # sources (data/sources/symlib/fonts.tsv: STIX, Latin Modern Math, the TeX
  # Gyre math fonts), the Layout page's section pictures (data/sources/pages/ES:
  # DejaVu, the integral and summation signs of those math fonts, WenQuanYi
  # for a CJK character), and the italic DejaVu faces fontconfig picks for
  # the slanted styles of the DejaVu families.
  fonts-stix fonts-cmu fonts-liberation fonts-dejavu-core fonts-dejavu-extra fonts-wqy-microhei
  fonts-lmodern fonts-texgyre fonts-texgyre-math
  # A display for the dialog screenshots (tests/uikit/DialogScreenshotTest.cpp under xvfb-run)
  # and for copy and paste between two programs (tests/x11, xvfb-run with Qt's xcb platform).
  xvfb xauth qt6-qpa-plugins
  # The editor session test types into the program under Xvfb; the library
  # and hand-over journeys read the clipboard's formats with xclip, and the
  # hand-over journey checks the copied PNG with file and draws the copied
  # SVG with rsvg-convert.
  xdotool xclip file librsvg2-bin
  # The capture bar journey reads the X server's stacking with xwininfo and
  # waits for its window manager's announcement with xprop.
  x11-utils
  # The language journey reads the buttons of Qt's dialogs off the screen
  # (tesseract with its Chinese model).
  tesseract-ocr tesseract-ocr-chi-sim
  # The monkey (tests/x11/monkey): a small window manager for its X server,
  # gdb for the stack of a program that stopped answering, and ip to bring
  # up the loopback device in the jail it runs the programs in.
  openbox gdb iproute2
  # X clients (xeyes, xclock, xlogo) on the desktop the capture window's
  # test freezes under Xvfb, and the cursor themes the X11 programs load.
  x11-apps adwaita-icon-theme hicolor-icon-theme
  # The font libraries' development files Qt's web engine configuration
  # looks for.
  libfreetype-dev libfontconfig-dev libbrotli-dev
  # Tools the tests run: fontTools reads the font files, xmllint validates
  # MathML against the W3C DTD, pandoc reads LaTeX and MathML back, pdfinfo
  # and pdftotext (poppler-utils) read a printed PDF file back.
  python3 python3-fonttools
  libxml2-utils w3c-sgml-lib pandoc poppler-utils
  # The locales the tests switch to (de_DE, zh_CN), compiled by localedef
  # from this package's sources into the build.
  locales
  # pdflatex judges what the LaTeX writer writes (tests/tex/LaTeXPdfLaTeXTest.cpp):
  # amsmath and the base classes; mathtools, cancel and mathrsfs; arydshln,
  # stmaryrd, gensymb and harpoon; esint; ulem (\sout) from the plain generic set.
  texlive-latex-base texlive-latex-recommended texlive-latex-extra texlive-science
  texlive-plain-generic
  # tools/check-packages.py traces the tests and the generators.
  strace
  # MathJax (npm package mathjax-full, tools/mathjax) reads every formula of
  # the LaTeX reader's differential test (tests/tex/MathJaxOracleTest.cpp)
  # as a second opinion; node runs it, npm installs it.
  nodejs npm
)

if [ "${1:-}" = "--list" ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

# Installed, or provided by an installed package (a Node.js build that
# brings its own npm provides "npm").
installed() {
  # (grep reads to the end: an early exit would fail the pipe under pipefail)
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep 'install ok installed' >/dev/null && return 0
  dpkg-query -W -f='${db:Status-Abbrev}\t${Provides}\n' 2>/dev/null |
    awk -F'\t' '$1 ~ /^ii/ { print $2 }' | tr ',' '\n' | sed 's/(.*//; s/[[:space:]]//g' | grep -xF "$1" >/dev/null
}

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done

# The npm packages of tools/mathjax, exactly as its package-lock.json pins
# them; the lock file's digest is kept in the installed tree, so an
# unchanged lock installs nothing.
install_npm_packages() {
  local folder
  folder="$(cd "$(dirname "$0")" && pwd)/mathjax"
  local stamp="$folder/node_modules/.toliva-lock-sha256"
  local digest
  digest=$(sha256sum "$folder/package-lock.json" | cut -d' ' -f1)
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$digest" ] &&
     [ -f "$folder/node_modules/mathjax-full/package.json" ]; then
    return 0
  fi
  echo "install-deps: installing the npm packages of tools/mathjax"
  (cd "$folder" && npm ci --no-audit --no-fund --ignore-scripts --loglevel=error) ||
    { echo "install-deps: FAILED: npm ci in tools/mathjax did not succeed" >&2; return 1; }
  echo "$digest" >"$stamp"
}

if [ ${#missing[@]} -eq 0 ]; then
  install_npm_packages
  exit $?
fi

fail() {
  echo "install-deps: FAILED: $*" >&2
  echo "install-deps: the packages still missing: ${missing[*]}" >&2
  exit 1
}

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq || fail "apt-get update did not succeed"
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" ||
  fail "apt-get install did not succeed (see apt's messages above)"

still_missing=()
for p in "${missing[@]}"; do
  installed "$p" || still_missing+=("$p")
done
if [ ${#still_missing[@]} -ne 0 ]; then
  missing=("${still_missing[@]}")
  fail "apt-get install left packages uninstalled"
fi

install_npm_packages
