# make run   installs missing Debian packages, builds the release build and starts ZEVO
# make test  installs, builds with AddressSanitizer + UBSan in build-test and runs every test,
#            then runs every benchmark row twice at its smallest sizes (Release, build-bench)

PACKAGES := cmake ninja-build g++ ccache pkg-config qt6-base-dev qt6-multimedia-dev libgl-dev \
            libgif-dev libjpeg-dev libtiff-dev libarchive-dev libcups2-dev \
            fonts-liberation2 fonts-wine libgtest-dev libgmock-dev libbenchmark-dev \
            libpolyclipping-dev imagemagick python3 python3-shapely python3-numpy python3-scipy xvfb xdotool x11-apps \
            linuxcnc-uspace libgeos-dev hershey-fonts-data \
            libfreetype-dev fonts-dejavu-core python3-fonttools \
            lhasa libarchive-tools potrace libpotrace-dev hp2xx poppler-utils python3-ezdxf ghostscript gerbv \
            libtiff-tools admesh python3-stl fonts-urw-base35 python3-fontforge python3-pil netpbm python3-skimage python3-opencv
JOBS := $(shell nproc)

# Every build directory compiles through ccache (CMake picks it up when it is installed).
# Paths below this folder are hashed relative to it, so a fresh clone elsewhere, as CI
# makes, reuses what a build here put in the cache. `ccache -s` shows the hit rate.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: run test build deps bench clean

deps:
	@missing=""; for p in $(PACKAGES); do dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  sudo=""; [ "$$(id -u)" -eq 0 ] || sudo=sudo; \
	  echo "Installing:$$missing"; \
	  $$sudo apt-get update && $$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing; \
	fi

build: deps
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEVO_TESTS=OFF
	cmake --build build -j $(JOBS)

run: build
	./build/bin/zevo

test: deps
	cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZEVO_SANITIZE=ON -DZEVO_BENCH=OFF
	cmake --build build-test -j $(JOBS)
	# intercept_tls_get_addr=0: LeakSanitizer's tracer otherwise crashes at exit on the
	# dynamic TLS of a Qt image plugin loaded with dlopen (a bogus DTLS range).
	cd build-test && QT_QPA_PLATFORM=offscreen \
	  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS) -LE case
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEVO_TESTS=OFF -DZEVO_BENCH=ON
	cmake --build build-bench -j $(JOBS)
	cd build-bench && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) -L bench

bench: deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEVO_TESTS=OFF -DZEVO_BENCH=ON
	cmake --build build-bench -j $(JOBS)

clean:
	rm -rf build build-test build-bench
