/*
 * Runs the tests inside a Qt core application, keeping a VESK_SOURCE_DIR that is already set.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdlib>

int main(int argc, char** argv) {
  setenv("VESK_SOURCE_DIR", VESK_TEST_SOURCE_DIR, 0);
  QCoreApplication app(argc, argv);
  testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
