/*
 * Checks that the chosen look survives being saved and loaded as a small JSON file, and that a
 * missing or unusable file counts as no choice at all.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <string>

#include "host/LookSetting.h"
#include "host/WindowPlace.h"

namespace {

using host::LookChoice;
using host::LookSetting;

TEST(LookSettingTest, AChoiceKeptIsTheChoiceFoundAndAnythingElseIsNone) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Neither "config" nor "vesk-today" exists in the new folder, so the first save has to create
  // both.
  const std::string path = dir.filePath("config/vesk-today/appearance.json").toStdString();
  const LookSetting setting(path);
  EXPECT_FALSE(setting.load()) << "nothing kept yet";
  for (const LookChoice choice : {LookChoice::Light, LookChoice::Auto, LookChoice::Dark}) {
    ASSERT_TRUE(setting.save(choice));
    EXPECT_EQ(setting.load(), choice);
  }
  // Each of these replaces the valid file that the loop above left behind, so a load that
  // remembered the last choice instead of reading again would fail here.
  for (const QByteArray& bytes :
       {QByteArray("{\"appearance\": \"sepia\"}"), QByteArray("{\"appearance\": 2}"),
        QByteArray("[\"light\"]"), QByteArray("light"), QByteArray()}) {
    QFile out(QString::fromStdString(path));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
    out.close();
    EXPECT_FALSE(setting.load()) << bytes.toStdString();
  }
}

TEST(LookSettingTest, TheChoiceIsKeptBesideTheWindowsPlace) {
  const std::string place = host::WindowPlace::defaultPath();
  const std::string look = LookSetting::defaultPath();
  // Compares all that comes before the last slash, which is the folder.
  EXPECT_EQ(look.substr(0, look.rfind('/')), place.substr(0, place.rfind('/')));
  EXPECT_EQ(look.substr(look.rfind('/') + 1), "appearance.json");
}

}  // namespace
