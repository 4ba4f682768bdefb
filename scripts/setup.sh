#!/usr/bin/env bash
# Installs everything the build, the program and the tests need on Debian 12.
# Safe to run again: apt and npm only add what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config git
  libtbb-dev nlohmann-json3-dev libfmt-dev libbrotli-dev libmimalloc-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev webkit2gtk-driver
  # What audio and video previews play through: WAV, MP3, FLAC, Ogg/Opus and WebM (base, good),
  # MP4 with H.264 or AAC (libav), the web view's video output (gl), and the rest of the media
  # set the web view's library recommends (bad), as a desktop has it; gst-launch-1.0 (tools)
  # makes the end-to-end tests' clip.
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav gstreamer1.0-gl
  gstreamer1.0-plugins-bad gstreamer1.0-tools
  # The preview helpers: SVG pictures drawn by librsvg, video frame sizes read by GStreamer's
  # demuxers and parsers.
  librsvg2-dev libgstreamer1.0-dev
  # What shuts the preview helpers in: a seccomp filter against every socket.
  libseccomp-dev
  xvfb xauth openbox dbus-x11 xdg-utils
  x11-utils xdotool
  # The end-to-end tests' password-protected PDF.
  qpdf
  nodejs
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The machine's Node.js ships its own npm; Debian's npm package would conflict with it.
command -v npm >/dev/null || apt-get install -y -qq --no-install-recommends npm

# The page and the end-to-end tests: installed again only when their lock file changed.
for dir in ui tests/e2e; do
  if [ -f "$dir/package-lock.json" ]; then
    (cd "$dir" && { [ node_modules/.package-lock.json -nt package-lock.json ] || npm ci --no-audit --no-fund; })
  fi
done
