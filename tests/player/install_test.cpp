#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Installs the build into a prefix of the test's own, as a user installing
// into ~/.local would.
TEST(Install, PutsTheProgramAndADesktopEntryNamingItInTheirPlaces) {
  QTemporaryDir prefix;
  ASSERT_TRUE(prefix.isValid());
  QProcess install;
  install.setProcessChannelMode(QProcess::MergedChannels);
  install.start(VESK_CMAKE_COMMAND, {"--install", VESK_BUILD_DIR, "--prefix", prefix.path()});
  ASSERT_TRUE(install.waitForFinished(60000));
  ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();

  const QFileInfo program(prefix.path() + "/bin/vesk-player");
  EXPECT_TRUE(program.isFile() && program.isExecutable());
  QFile entry(prefix.path() + "/share/applications/vesk-player.desktop");
  ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(entry.readAll()).split('\n');
  EXPECT_EQ(lines.value(0), "[Desktop Entry]");
  // Bare: the path holds nothing the desktop-entry rules reserve.
  EXPECT_TRUE(lines.contains("Exec=" + program.filePath() + " %u"))
      << lines.join('\n').toStdString();
  // It claims no type: out of the box the bridge is the one handler of
  // vesk://, and the player is made it with xdg-mime or gio.
  EXPECT_TRUE(lines.filter(QRegularExpression("^MimeType\\s*=")).isEmpty())
      << lines.join('\n').toStdString();
  EXPECT_TRUE(lines.contains("Type=Application"));
}

}  // namespace
