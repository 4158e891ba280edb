#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cstdlib>

int main(int argc, char** argv) {
  setenv("VESK_SOURCE_DIR", VESK_TEST_SOURCE_DIR, 0);
  // Tests never need a display; a real-window test sets its own platform.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
