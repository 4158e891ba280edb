#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <optional>
#include <string>

#include "host/WindowPlace.h"

namespace {

using foundation::Point;
using host::WindowPlace;

class WindowPlaceTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  std::string path() const { return dir.filePath("config/vesk-today/place.json").toStdString(); }
  void write(const QByteArray& bytes) const {
    ASSERT_TRUE(WindowPlace(path()).save({0, 0}));  // makes the folders
    QFile out(QString::fromStdString(path()));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
  }
  QTemporaryDir dir;
};

TEST_F(WindowPlaceTest, APlaceKeptIsThePlaceFoundInWholePoints) {
  const WindowPlace place(path());
  EXPECT_FALSE(place.load());
  ASSERT_TRUE(place.save({120.4, -35.6}));
  EXPECT_EQ(place.load(), (Point{120, -36}));
  ASSERT_TRUE(place.save({8, 9}));
  EXPECT_EQ(WindowPlace(path()).load(), (Point{8, 9}));
}

TEST_F(WindowPlaceTest, AFileWithNoSoundPlaceIsNoPlace) {
  for (const QByteArray& bytes :
       {QByteArray(""), QByteArray("{\"x\": 1}"), QByteArray("{\"x\": \"1\", \"y\": 2}"),
        QByteArray("[1, 2]"), QByteArray("{\"x\": 1e300, \"y\": 0}"), QByteArray("{\"x\": 1, "),
        QByteArray("{\"x\": 1, \"y\": 2}") + QByteArray(5000, ' ')}) {
    write(bytes);
    EXPECT_FALSE(WindowPlace(path()).load()) << bytes.left(40).toStdString();
  }
}

TEST_F(WindowPlaceTest, AnUnwritablePlaceIsReported) {
  write("{}");
  const std::string underAFile = path() + "/place.json";
  EXPECT_FALSE(WindowPlace(underAFile).save({1, 2}));
}

TEST_F(WindowPlaceTest, TheConfigHomeComesFromTheEnvironment) {
  const char* saved = std::getenv("XDG_CONFIG_HOME");
  const std::optional<std::string> old = saved ? std::optional<std::string>(saved) : std::nullopt;
  setenv("XDG_CONFIG_HOME", "/somewhere/config", 1);
  EXPECT_EQ(WindowPlace::defaultPath(), "/somewhere/config/vesk-today/place.json");
  setenv("XDG_CONFIG_HOME", "relative/config", 1);
  EXPECT_EQ(WindowPlace::defaultPath(),
            std::string(std::getenv("HOME")) + "/.config/vesk-today/place.json");
  if (old) {
    setenv("XDG_CONFIG_HOME", old->c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
}

}  // namespace
