# Installs the Debian packages the build, the program and the tests need.
# Sourced by run.sh and test.sh; installs only what is missing.

TARVIK_PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-14-dev
  qt6-base-dev libsqlite3-dev libsodium-dev libxlsxwriter-dev python3-openpyxl
  libpq-dev postgresql-15
  libgtest-dev libgmock-dev libbenchmark-dev libmuparser-dev
  xvfb xdotool imagemagick poppler-utils
  fonts-liberation2 fonts-dejavu-core
)

tarvik_install_deps() {
  local missing=()
  for p in "${TARVIK_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
