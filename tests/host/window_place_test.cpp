/*
 * Checks how the window's place is kept in a small JSON file and found again. Most tests put
 * something at the path, through write() or by hand, and then load with a new WindowPlace, so that
 * the answer comes from the disk. Loading gives no place for unsound content, links and FIFOs;
 * saving has to replace whatever stands at the name with a private regular file. The last test
 * changes the process's environment and puts it back.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <chrono>
#include <future>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>
#include <optional>
#include <string>

#include "host/WindowPlace.h"
#include "platform/foundation/FileDescriptor.h"

namespace {

using foundation::Point;
using host::WindowPlace;

class WindowPlaceTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  std::string path() const { return dir.filePath("config/vesk-today/place.json").toStdString(); }
  // The ASSERTs leave only this helper, not the calling test. Truncating drops the place saved to
  // make the folders, and the QFile's destructor flushes the bytes before the caller loads.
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
  // Rounded to the nearest whole point: -35.6 becomes -36, where cutting off the fraction would
  // give -35.
  EXPECT_EQ(place.load(), (Point{120, -36}));
  ASSERT_TRUE(place.save({8, 9}));
  EXPECT_EQ(WindowPlace(path()).load(), (Point{8, 9}));
}

TEST_F(WindowPlaceTest, AFileWithNoSoundPlaceIsNoPlace) {
  // The last case is sound JSON of 16 bytes followed by 5000 spaces, so only its length can make
  // it refused.
  for (const QByteArray& bytes :
       {QByteArray(""), QByteArray("{\"x\": 1}"), QByteArray("{\"x\": \"1\", \"y\": 2}"),
        QByteArray("[1, 2]"), QByteArray("{\"x\": 1e300, \"y\": 0}"), QByteArray("{\"x\": 1, "),
        QByteArray("{\"x\": 1, \"y\": 2}") + QByteArray(5000, ' ')}) {
    write(bytes);
    EXPECT_FALSE(WindowPlace(path()).load()) << bytes.left(40).toStdString();
  }
}

// What another program may leave at the name: none of it stalls start-up,
// is read without end, or is read through a link.
TEST_F(WindowPlaceTest, OnlyARegularFileIsRead) {
  write("{\"x\": 5, \"y\": 6}");
  const QString file = QString::fromStdString(path());
  const QString kept = dir.filePath("kept.json");
  // The sound place is moved aside and linked to, so a refusal can only be due to the link.
  ASSERT_TRUE(QFile::rename(file, kept));

  ASSERT_TRUE(QFile::link(kept, file));
  EXPECT_FALSE(WindowPlace(path()).load()) << "a link to a sound place";
  ASSERT_TRUE(QFile::remove(file));
  ASSERT_TRUE(QFile::link("/dev/zero", file));
  EXPECT_FALSE(WindowPlace(path()).load()) << "a link to /dev/zero";
  ASSERT_TRUE(QFile::remove(file));

  ASSERT_EQ(::mkfifo(path().c_str(), 0600), 0);
  // Opening a FIFO for reading normally waits for a writer, so the load runs on its own thread and
  // gets three seconds.
  auto loaded = std::async(std::launch::async, [&] { return WindowPlace(path()).load(); });
  // The future of std::async waits for its thread when destroyed, so a reader still blocked would
  // hang the test even after FAIL.
  if (loaded.wait_for(std::chrono::seconds(3)) != std::future_status::ready) {
    // Let the blocked reader go, so that the test ends.
    const foundation::FileDescriptor writer(::open(path().c_str(), O_WRONLY | O_NONBLOCK));
    FAIL() << "reading a FIFO blocks";
  }
  EXPECT_FALSE(loaded.get());
}

TEST_F(WindowPlaceTest, SavingReplacesALinkAndLeavesNoTemporaryFile) {
  write("{}");
  const QString file = QString::fromStdString(path());
  const QString target = dir.filePath("elsewhere.txt");
  ASSERT_TRUE(QFile::remove(file));
  {
    QFile out(target);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("untouched\n");
  }
  ASSERT_TRUE(QFile::link(target, file));
  ASSERT_TRUE(WindowPlace(path()).save({3, 4}));

  EXPECT_FALSE(QFileInfo(file).isSymLink());
  // Links are refused on loading, so a place found here also shows that the name now holds a
  // regular file.
  EXPECT_EQ(WindowPlace(path()).load(), (Point{3, 4}));
  QFile in(target);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  EXPECT_EQ(in.readAll(), "untouched\n");
  struct stat info {};
  ASSERT_EQ(::stat(path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // Hidden names are listed too, so a leftover temporary file starting with a dot would be seen.
  EXPECT_EQ(QDir(QFileInfo(file).absolutePath())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"place.json"});
}

TEST_F(WindowPlaceTest, AnUnwritablePlaceIsReported) {
  write("{}");
  // The parent is a regular file, so saving fails whatever the user's permissions, even for root.
  const std::string underAFile = path() + "/place.json";
  EXPECT_FALSE(WindowPlace(underAFile).save({1, 2}));
}

TEST_F(WindowPlaceTest, TheConfigHomeComesFromTheEnvironment) {
  const char* saved = std::getenv("XDG_CONFIG_HOME");
  // Copied, because setenv may invalidate the pointer getenv returned.
  const std::optional<std::string> old = saved ? std::optional<std::string>(saved) : std::nullopt;
  setenv("XDG_CONFIG_HOME", "/somewhere/config", 1);
  EXPECT_EQ(WindowPlace::defaultPath(), "/somewhere/config/vesk-today/place.json");
  // A relative value is ignored and the path falls back to .config under HOME.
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
