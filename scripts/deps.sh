# Sourced by run.sh and test.sh: installs the Debian packages the build needs, or says how.
talvo_packages=(
    build-essential cmake ninja-build pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev
    libicu-dev qt6-base-dev libusb-1.0-0-dev libudev-dev libopenal-dev
    fonts-liberation espeak-ng libespeak-ng-dev python3 python3-olefile clang clang-format locales poppler-utils desktop-file-utils
    xdg-utils shared-mime-info libglib2.0-bin
    # Qt's own texts (standard buttons, the print dialog) in the shipped languages.
    qt6-translations-l10n
    # The scripts of the shipped languages that DejaVu lacks: Chinese, Japanese and Korean; Arabic and Thai.
    fonts-noto-cjk fonts-noto-ui-core
    # Mounts one folder twice through FUSE, as two PCs see one network folder, for the tests of saves there.
    bindfs
)

# What the arm64 build (scripts/arm64-build.sh) needs beside those: Debian's cross compiler, qemu-user to run what
# it built, and the arm64 forms of the libraries below Qt.
talvo_arm64_packages=(
    g++-aarch64-linux-gnu qemu-user
    libicu-dev:arm64 libusb-1.0-0-dev:arm64 libudev-dev:arm64 libopenal-dev:arm64 libgtest-dev:arm64 libgmock-dev:arm64
)

# talvo_install_packages <package>...: installs those that are missing, or says how.
talvo_install_packages() {
    local missing=()
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing packages. Run this once, then try again:" >&2
        echo "  sudo apt-get install -y ${missing[*]}" >&2
        return 1
    fi
    echo "Installing ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
}

talvo_install_dependencies() {
    talvo_install_packages "${talvo_packages[@]}"
}

talvo_install_arm64_dependencies() {
    if ! dpkg --print-foreign-architectures | grep -qx arm64; then
        if [ "$(id -u)" -ne 0 ]; then
            echo "The arm64 libraries need multiarch. Run this once, then try again:" >&2
            echo "  sudo dpkg --add-architecture arm64" >&2
            return 1
        fi
        dpkg --add-architecture arm64
    fi
    talvo_install_packages "${talvo_arm64_packages[@]}"
}

# The tests that prove numbers are written in the C locale need a locale with a decimal comma to run in.
talvo_install_test_locale() {
    if locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
        return 0
    fi
    if [ "$(id -u)" -ne 0 ]; then
        echo "No German locale: the decimal-comma tests will skip (sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8)" >&2
        return 0
    fi
    localedef -i de_DE -f UTF-8 de_DE.UTF-8
}
