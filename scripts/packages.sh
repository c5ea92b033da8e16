# The Debian 12 packages of each job, one a line; sourced by setup.sh and test.sh.
# Add a package to the list of the job that needs it:
#   BUILD_PACKAGES    build morvc, morvcm64 and Morvane (setup.sh)
#   RUNTIME_PACKAGES  what the programs start or load while they run (setup.sh)
#   TEST_PACKAGES     only the tests, the screenshot and the benchmarks use them (test.sh)

BUILD_PACKAGES=(
  build-essential
  cmake
  ninja-build
  pkg-config
  ca-certificates
  openssl             # checks the QuickJS package
  gettext             # msgfmt: the translation catalogues
  libpcre2-dev
  nlohmann-json3-dev
  libpugixml-dev
  libzip-dev
  zlib1g-dev
  libcurl4-openssl-dev
  libssl-dev
  libicu-dev
  qt6-base-dev
  libqscintilla2-qt6-dev
)

RUNTIME_PACKAGES=(
  libimage-exiftool-perl
  libarchive-zip-perl         # ExifTool's reading of ZIP-based documents
  tzdata
  shared-mime-info            # update-mime-database: the file association
  desktop-file-utils          # update-desktop-database: the file association
  xdg-utils                   # xdg-mime: the file association
  qt6-qpa-plugins             # the window's display plugins
  qt6-image-formats-plugins   # thumbnails of more image formats
  fonts-dejavu-core
  breeze-icon-theme           # the window's icons, also on a bare X server
  libqt6svg6                  # the icon theme's SVG images
)

# Only while the pinned QuickJS sources are not unpacked yet (setup.sh).
QUICKJS_FETCH_PACKAGES=(
  npm
)

TEST_PACKAGES=(
  libgtest-dev
  libgmock-dev
  googletest
  python3             # the tests' TLS server, benchmark fixtures
  imagemagick         # test images, the screenshot test
  ffmpeg              # audio and video fixtures and cross-checks
  mingw-w64           # Windows programs for the program-file reader
  ghostscript
  qpdf
  poppler-utils
  xvfb                # the screenshot test
  xauth
  x11-utils
  exiv2               # benchmarks
  mmv                 # benchmarks
  rename              # benchmarks
  time                # benchmarks
  git                 # scripts/compare-builds.sh
  lame                # MP3 fixtures
  vorbis-tools        # Ogg Vorbis fixtures
  opus-tools          # Ogg Opus fixtures
  flac                # FLAC fixtures
)

# Installs the named packages that are missing (apt-get, as root). Not root: one line
# naming them and the command, then exit 1. Nothing missing: does nothing.
morv_install_packages() {
  local p missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages: ${missing[*]} (install them as root: apt-get install --no-install-recommends ${missing[*]})" >&2
    exit 1
  fi
  DEBIAN_FRONTEND=noninteractive apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}
