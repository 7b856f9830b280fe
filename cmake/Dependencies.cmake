# Every third-party library the project links, found once here so that all targets agree.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(fmt REQUIRED)
find_package(CURL REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n)
find_package(GTest REQUIRED)
find_package(benchmark QUIET)
find_package(ZXing QUIET)

# cpp-httplib is a compiled library on Debian; its pkg-config file carries the defines that every
# user must share, so all targets take it from here.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
pkg_check_modules(BROTLI REQUIRED IMPORTED_TARGET libbrotlienc libbrotlidec)
pkg_check_modules(SERIALPORT IMPORTED_TARGET libserialport)
pkg_check_modules(GTK IMPORTED_TARGET gtk+-3.0 webkit2gtk-4.1)
pkg_check_modules(NOTIFY IMPORTED_TARGET libnotify)
pkg_check_modules(SECRET IMPORTED_TARGET libsecret-1)
pkg_check_modules(GUMBO IMPORTED_TARGET gumbo)
