# Sourced by scripts/run and scripts/test: installs with apt-get whatever the
# build, the tests and the tool need and this machine lacks.
MATRIX_PACKAGES=(
  g++ make cmake pkg-config
  qt6-base-dev qt6-serialport-dev libqt6serialport6 qt6-qpa-plugins libgl-dev
  xvfb xauth openbox x11-utils fonts-dejavu-core
  # The window's layout is measured in Times New Roman; Liberation Serif is its
  # metric-compatible stand-in on Debian.
  fonts-liberation2
  iproute2 util-linux procps
  # The EDID tests compare the decoder with edid-decode; scripts/package needs
  # dpkg-shlibdeps.
  edid-decode dpkg-dev
)

# Only scripts/fuzz needs these: clang and its libFuzzer runtime. CI replays
# the corpora in the gcc sanitizer build instead.
MATRIX_FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev)
MATRIX_FUZZ_CC=clang-14
MATRIX_FUZZ_CXX=clang++-14

matrix_install_deps() {
  matrix_install_packages "${MATRIX_PACKAGES[@]}"
}

matrix_install_fuzz_deps() {
  matrix_install_packages "${MATRIX_FUZZ_PACKAGES[@]}"
}

matrix_install_packages() {
  local missing=()
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    echo "deps: all packages present"
    return 0
  fi
  echo "deps: installing ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" != 0 ]; then sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

matrix_build() {
  local root=$1 build=$2
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build "$build" -j"$(nproc)"
}
