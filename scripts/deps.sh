# Sourced by the run and test scripts: installs the Debian packages that are
# missing, or says how to when not run as root.
zendrilo_packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6svg6-dev qt6-translations-l10n
    libpng-dev zlib1g-dev libjpeg62-turbo-dev libgif-dev
    fonts-wine
    clang-14 libclang-rt-14-dev clang-format
    libbenchmark-dev icoutils
    xvfb xauth trayer libxcb1-dev openbox x11-utils wmctrl
    desktop-file-utils appstream dpkg-dev
    tumbler bubblewrap dbus
    libwine parallel
    at-spi2-core python3-pyatspi xdotool
    debhelper lintian devscripts
    lxqt-panel libxcb-xtest0-dev
)

zendrilo_install_missing() {
    local missing=()
    local package
    for package in "${zendrilo_packages[@]}"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq
        apt-get install -y -qq --no-install-recommends "${missing[@]}"
    else
        echo "Missing packages. Install them with:" >&2
        echo "  sudo apt-get install -y ${missing[*]}" >&2
        exit 1
    fi
}
