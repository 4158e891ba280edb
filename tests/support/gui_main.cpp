#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  setenv("VESK_SOURCE_DIR", VESK_TEST_SOURCE_DIR, 0);
  // Tests never need a display; a real-window test sets its own platform.
  // Listing the tests (CTest's discovery, run during the build without the
  // tests' environment) must not depend on the builder's display either.
  bool listing = false;
  for (int i = 1; i < argc; ++i) listing |= std::strcmp(argv[i], "--gtest_list_tests") == 0;
  setenv("QT_QPA_PLATFORM", "offscreen", listing ? 1 : 0);
  QGuiApplication app(argc, argv);
  testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
