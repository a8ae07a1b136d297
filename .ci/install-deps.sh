#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; does nothing when all are present.
set -euo pipefail
PKGS=(g++ cmake ninja-build ccache pkgconf
  qt6-base-dev qt6-serialport-dev qt6-multimedia-dev qt6-pdf-dev
  libqt6sql6-sqlite libqt6sql6-odbc qt6-image-formats-plugins
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  libsqlite3-dev libopenjp2-7-dev libgtest-dev libgmock-dev libbenchmark-dev
  unixodbc libsqliteodbc fonts-liberation qt6-translations-l10n
  xvfb xauth poppler-utils imagemagick x11-apps xdotool python3
  postgresql-15 libpq-dev openssl)
if dpkg -s "${PKGS[@]}" >/dev/null 2>&1; then
  exit 0
fi
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${PKGS[@]}"
