// An installed vesk-today finds its widget where the install put it, with no
// help from the build or source tree.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "TodayFixture.h"

using e2e::TodayFixture;

namespace {

using InstallTest = TodayFixture;

TEST_F(InstallTest, TheInstalledProgramRunsTheWidgetFromItsOwnResources) {
  QTemporaryDir prefix;
  ASSERT_TRUE(prefix.isValid());
  QProcess install;
  install.setProcessChannelMode(QProcess::MergedChannels);
  // The host's component alone: the player's install step, which another test
  // runs at the same time, writes into the build tree.
  install.start(VESK_CMAKE_COMMAND,
                {"--install", VESK_BUILD_DIR, "--component", "today", "--prefix", prefix.path()});
  ASSERT_TRUE(install.waitForFinished(60000));
  ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();

  const QString program = prefix.path() + "/bin/vesk-today";
  EXPECT_TRUE(QFileInfo(program).isExecutable());
  const QDir resources(prefix.path() + "/share/vesk-today/resources");
  for (const char* name : {"extension.json", "TodayViewController.json", "ncplay.png",
                           "ncplay@2x.png", "ncnext_pushed.png"}) {
    EXPECT_TRUE(resources.exists(name)) << name;
  }
  EXPECT_FALSE(resources.exists("draw_buttons.py"));

  startPlayer();
  ASSERT_TRUE(waitFor([&] { return state().contains("title"); }));
  QProcess today;
  auto env = environment();
  env.remove("VESK_SOURCE_DIR");
  env.remove("VESK_RESOURCES_DIR");
  today.setProcessEnvironment(env);
  today.setWorkingDirectory(prefix.path());
  today.start(program, {"--describe", "--after", "0.6"});
  ASSERT_TRUE(today.waitForFinished(20000));
  ASSERT_EQ(today.exitCode(), 0) << today.readAllStandardError().toStdString();
  const QJsonObject tree = QJsonDocument::fromJson(today.readAllStandardOutput()).object();
  EXPECT_EQ(text(tree, "titleLabel"), state()["title"].toString());
}

}  // namespace
