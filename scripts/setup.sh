#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the cross-checks need, then configures
# the build tree. Safe to run again: a second run skips apt when everything is present.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  # toolchain
  g++ cmake ninja-build ccache pkg-config git
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # geodata: GDAL, PROJ, GEOS (the GEOS C library is loaded at run time)
  libgdal-dev gdal-bin libproj-dev proj-bin proj-data libgeos-dev libgeos-c1v5
  # storage
  libsqlite3-dev sqlite3
  # images and drawing
  libturbojpeg0-dev libjpeg62-turbo-dev libpng-dev libcairo2-dev fonts-dejavu-core
  # compression and archives
  zlib1g-dev libzip-dev libminizip-dev unzip
  # JSON, and draft-7 JSON Schema for the rule-pack manifest
  nlohmann-json3-dev libvalijson-dev
  # rule packs: PCRE2 for the packs' patterns; openssl signs the demo pack in the build tree
  libpcre2-dev openssl
  # crypto, HTTP and WebSocket
  libsodium-dev libssl-dev libcurl4-openssl-dev libboost-dev
  # the MP4 writer (H.264 through libx264); ffmpeg and ffprobe check the films it writes
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libx264-dev ffmpeg
  # the update installer's Authenticode signer check (and the tests that sign their own files)
  osslsigncode
  # cross-checks against tools we did not write (tests/support/CrossCheck.hpp: a missing one fails
  # its test); locales makes the decimal-comma locale
  python3 python3-cbor2 python3-shapely python3-gdal python3-jsonschema coreutils jq file curl locales zip
  # the QGIS style documents of the deliverable GeoPackage
  libxml2-utils
  # DXF fixtures for the import cross-checks
  python3-ezdxf
  # the fuzz targets (scripts/fuzz.sh): clang 16 and its libFuzzer and sanitizer runtimes (clang 14
  # lacks what libstdc++ 12's <expected> and <variant> need of C++20)
  clang-16 libclang-rt-16-dev
  # the user interface's browser test: headless chromium driven from node (playwright-core, below)
  chromium nodejs
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "setup: installing ${#missing[@]} packages: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get -o DPkg::Lock::Timeout=600 update -q
  $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
else
  echo "setup: all ${#PACKAGES[@]} packages already installed"
fi

# A locale that writes a decimal comma, for the checks that numbers we write ignore the
# process's locale.
if ! locale -a 2>/dev/null | grep -qix 'ro_RO.utf8'; then
  echo "setup: generating the locale ro_RO.UTF-8"
  if ! grep -q '^ro_RO.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    echo 'ro_RO.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  fi
  $SUDO locale-gen
fi

# Debian's nodejs leaves npm to a package of its own; other builds of nodejs bring it along.
if ! command -v npm >/dev/null 2>&1; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends npm
fi
# playwright-core for the browser test, at the version the lock file holds; it drives the
# system's chromium and downloads no browser of its own.
if [ ! -d tests/browser/node_modules/playwright-core ] || [ tests/browser/package-lock.json -nt tests/browser/node_modules ]; then
  (cd tests/browser && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund)
fi
# The page's build tools (TypeScript, Vite), at the versions ui/package-lock.json holds.
if [ ! -d ui/node_modules/vite ] || [ ui/package-lock.json -nt ui/node_modules ]; then
  (cd ui && npm ci --no-audit --no-fund)
fi

BUILD_DIR="${QV_BUILD_DIR:-build}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${QV_BUILD_TYPE:-RelWithDebInfo}" "$@"
