// Installed like an application: into a private prefix with `cmake --install`,
// checked with the tools distributions check with, and handed URLs by the
// desktop's own xdg-utils and gio in a private XDG home.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "TodayFixture.h"
#include "tests/platform/appkit/desktop/VirtualDisplay.h"

using appkit::VirtualDisplay;
using e2e::TodayFixture;

namespace {

// Gives each test an empty prefix to install into and an empty home. A test calls install first,
// then runs programs through tool, whose default environment leads into those two directories, so
// the user's own settings and associations are neither read nor changed.
class InstalledTest : public TodayFixture {
 protected:
  // The base fixture is set up first. A QTemporaryDir reports a failed creation only through
  // isValid, so both are checked before anything is written below them; the three directories are
  // the ones environment() names.
  void SetUp() override {
    TodayFixture::SetUp();
    ASSERT_TRUE(prefix.isValid() && home.isValid());
    for (const char* sub : {"data", "config", "system-config"})
      ASSERT_TRUE(QDir(home.path()).mkpath(sub));
  }

  // Installs the whole build below `where`.
  ::testing::AssertionResult install(const QString& where) const {
    // Runs with the system's environment, not the private one, since installing belongs to the
    // build. Returning an AssertionResult lets ASSERT_TRUE print what cmake said when it fails.
    const Run done =
        runProgram(VESK_CMAKE_COMMAND, {"--install", VESK_BUILD_DIR, "--prefix", where},
                   QProcessEnvironment::systemEnvironment(), 60000);
    if (done.exitCode != 0) return ::testing::AssertionFailure() << done.out.toStdString();
    return ::testing::AssertionSuccess();
  }

  // A desktop session's environment that knows only the installed prefix.
  QProcessEnvironment environment() const override {
    // Starts from the real environment so that PATH still finds the tools, then takes away what
    // would steer them elsewhere: the desktop's name makes xdg-utils choose that desktop's own
    // helpers, and BROWSER offers another way to open a URL.
    auto env = QProcessEnvironment::systemEnvironment();
    for (const char* name :
         {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "WAYLAND_DISPLAY", "BROWSER"}) {
      env.remove(name);
    }
    env.insert("XDG_RUNTIME_DIR", runtime());
    env.insert("HOME", home.path());
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    // Replaces the default search path, so entries installed on the system cannot answer in place
    // of those under test.
    env.insert("XDG_DATA_DIRS", prefix.filePath("share"));
    env.insert("XDG_CONFIG_DIRS", home.filePath("system-config"));
    // Points at a socket in the private home that this fixture does not create, which keeps the
    // programs off the session bus of whoever runs the tests.
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home.filePath("no-bus"));
    return env;
  }

  // Runs a program in the private environment unless the caller passes one, as the tests do that
  // need a display or a page width.
  Run tool(const QString& program, const QStringList& arguments,
           std::optional<QProcessEnvironment> env = {}) const {
    return runProgram(program, arguments, env ? *env : environment(), 60000);
  }

  // An unreadable or missing file gives an empty string, so a check for some text in it fails
  // instead of crashing.
  static QString read(const QString& path) {
    QFile in(path);
    return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
  }

  // Where the build is installed; both directories are deleted with the test object, along with
  // whatever the programs wrote there.
  QTemporaryDir prefix;
  QTemporaryDir home;
};

TEST_F(InstalledTest, EveryFileIsInPlaceAndPassesTheDistributionsChecks) {
  ASSERT_TRUE(install(prefix.path()));
  const QString share = prefix.filePath("share");
  for (const char* entry : {"vesk-today", "vesk-player", "vesk-mpris"}) {
    const QString file = share + "/applications/" + entry + ".desktop";
    const Run checked = tool("desktop-file-validate", {file});
    EXPECT_EQ(checked.exitCode, 0) << entry << ": " << checked.out.toStdString();
    EXPECT_EQ(checked.out, "") << entry;
    // Named where this install put it, with no quotes the path does not need.
    EXPECT_TRUE(read(file).contains("\nExec=" + prefix.filePath("bin/") + entry))
        << read(file).toStdString();
  }
  // The menu shows a name a person gives it, and what kind of program it is.
  const QString launcher = read(share + "/applications/vesk-today.desktop");
  for (const char* line :
       {"\nIcon=vesk-today\n", "\nName=Vesk Today\n", "\nGenericName=Now Playing\n"}) {
    EXPECT_TRUE(launcher.contains(line)) << line;
  }

  const Run metainfo = tool(
      "appstreamcli", {"validate", "--no-net", share + "/metainfo/com.vesk.today.metainfo.xml"});
  EXPECT_EQ(metainfo.exitCode, 0) << metainfo.out.toStdString() << metainfo.err.toStdString();
  EXPECT_TRUE(read(share + "/metainfo/com.vesk.today.metainfo.xml")
                  .contains("<project_license>MIT</project_license>"));
  const QString licence = read(QString(qgetenv("VESK_SOURCE_DIR")) + "/LICENSE");
  EXPECT_TRUE(licence.startsWith("MIT License\n\nCopyright (c) 2026 the vesk-today authors\n"));
  EXPECT_TRUE(licence.contains("THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND"));

  // The scalable icon and the sizes rendered from it, in the hicolor theme.
  EXPECT_TRUE(QFileInfo(share + "/icons/hicolor/scalable/apps/vesk-today.svg").isFile());
  for (const int size : {16, 48, 256}) {
    const QImage png(share + QString("/icons/hicolor/%1x%1/apps/vesk-today.png").arg(size));
    EXPECT_EQ(png.size(), QSize(size, size));
  }

  // Each man page tells what --help tells: every option, in the page.
  for (const char* program : {"vesk-today", "vesk-player", "vesk-mpris"}) {
    const QString page = share + "/man/man1/" + program + ".1.gz";
    const Run shown = tool("man", {"--no-hyphenation", "--no-justification", "-l", page}, [&] {
      auto env = environment();
      env.insert("MANWIDTH", "200");
      return env;
    }());
    ASSERT_EQ(shown.exitCode, 0) << page.toStdString() << shown.err.toStdString();
    const Run help = tool(prefix.filePath(QString("bin/") + program), {"--help"});
    ASSERT_EQ(help.exitCode, 0);
    int seen = 0;
    auto options = QRegularExpression("--[a-z-]+").globalMatch(help.out);
    while (options.hasNext()) {
      const QString option = options.next().captured();
      EXPECT_TRUE(shown.out.contains(option)) << program << " " << option.toStdString();
      ++seen;
    }
    EXPECT_GE(seen, 3) << program;
  }
}

// A prefix with a character the desktop-entry rules reserve gets the one
// quoting they ask for, and the entry still validates.
TEST_F(InstalledTest, APathWithReservedCharactersIsQuotedAsTheRulesSay) {
  // Holds a space and a dollar sign, which both force quotes around the path.
  const QString odd = prefix.filePath("my $apps");
  ASSERT_TRUE(install(odd));
  const QString file = odd + "/share/applications/vesk-player.desktop";
  // The C++ literal stands for two backslashes before the dollar sign. Quoting an argument asks
  // for one, and the entry file's own string escaping doubles it, so the line reads my \\$apps.
  // The %u stays outside the quotes, as a field code must.
  EXPECT_TRUE(read(file).contains("\nExec=\"" + prefix.filePath("my \\\\$apps") +
                                  "/bin/vesk-player\" %u\n"))
      << read(file).toStdString();
  const Run checked = tool("desktop-file-validate", {file});
  EXPECT_EQ(checked.exitCode, 0) << checked.out.toStdString();
}

// Out of the box one installed entry claims vesk://, the bridge's; Debian
// 12's xdg-utils and GLib's gio then read the same association and run the
// same program, whichever entry `xdg-mime default` made the default, the
// player's too though it claims no type.
TEST_F(InstalledTest, TheBridgeIsTheOneHandlerUntilXdgMimeDefaultChoosesAnother) {
  ASSERT_TRUE(install(prefix.path()));
  const QString applications = prefix.filePath("share/applications");
  QStringList claiming;
  for (const QString& name : QDir(applications).entryList({"*.desktop"})) {
    if (read(applications + "/" + name)
            .contains(QRegularExpression("\nMimeType=[^\n]*x-scheme-handler/vesk;"))) {
      claiming << name;
    }
  }
  EXPECT_EQ(claiming, QStringList{"vesk-mpris.desktop"});
  // What a package's trigger makes of the entries, and what both tools find in it.
  ASSERT_EQ(tool("update-desktop-database", {applications}).exitCode, 0);
  EXPECT_TRUE(read(applications + "/mimeinfo.cache")
                  .contains("\nx-scheme-handler/vesk=vesk-mpris.desktop;\n"))
      << read(applications + "/mimeinfo.cache").toStdString();

  VirtualDisplay display;  // xdg-open hands URLs to applications only on a display
  ASSERT_TRUE(display.running());
  auto env = environment();
  env.insert("DISPLAY", QString::fromStdString(display.display()));
  env.insert("XAUTHORITY", display.environment().value("XAUTHORITY"));
  env.insert("QT_QPA_PLATFORM", "offscreen");
  EXPECT_EQ(tool("xdg-mime", {"query", "default", "x-scheme-handler/vesk"}, env).out,
            "vesk-mpris.desktop\n");
  EXPECT_TRUE(tool("gio", {"mime", "x-scheme-handler/vesk"}, env)
                  .out.startsWith("Default application for “x-scheme-handler/vesk”: "
                                  "vesk-mpris.desktop\nRegistered applications:\n"
                                  "\tvesk-mpris.desktop\n"));

  for (const QString entry : {"vesk-player.desktop", "vesk-mpris.desktop"}) {
    const Run made = tool("xdg-mime", {"default", entry, "x-scheme-handler/vesk"}, env);
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    EXPECT_EQ(tool("xdg-mime", {"query", "default", "x-scheme-handler/vesk"}, env).out,
              entry + "\n");
    EXPECT_TRUE(
        tool("gio", {"mime", "x-scheme-handler/vesk"}, env)
            .out.startsWith("Default application for “x-scheme-handler/vesk”: " + entry + "\n"));
    const Run opened = tool("xdg-open", {"vesk://togglePlay"}, env);
    if (entry == "vesk-player.desktop") {
      // The player's handler starts the player, which takes the command.
      EXPECT_EQ(opened.exitCode, 0) << opened.err.toStdString();
      EXPECT_TRUE(waitFor([&] { return serverProcess().has_value(); }));
      EXPECT_TRUE(waitFor([&] { return state().contains("title"); }));
      // GIO launches it too, as the widget's own opener does.
      const bool wasPlaying = state()["playing"].toBool();
      const Run launched = tool("gio", {"open", "vesk://togglePlay"}, env);
      EXPECT_EQ(launched.exitCode, 0) << launched.err.toStdString();
      EXPECT_TRUE(waitFor([&] { return state()["playing"].toBool() != wasPlaying; }))
          << "gio open did not reach the player";
    } else {
      // The bridge's handler starts no bridge, and says so: it was the one run.
      EXPECT_NE(opened.exitCode, 0);
      EXPECT_TRUE(opened.err.contains("vesk-mpris: no vesk-mpris runs"))
          << opened.err.toStdString();
    }
  }
}

TEST_F(InstalledTest, AutostartOnWritesAValidEntryAndOffRemovesIt) {
  ASSERT_TRUE(install(prefix.path()));
  const QString program = prefix.filePath("bin/vesk-today");
  const QString entry = home.filePath("config/autostart/vesk-today.desktop");
  const Run on = tool(program, {"--autostart", "on"});
  EXPECT_EQ(on.exitCode, 0) << on.err.toStdString();
  EXPECT_EQ(on.out, "vesk-today: starts at login from now on (" + entry + ")\n");
  EXPECT_TRUE(read(entry).contains("\nExec=" + program + "\n")) << read(entry).toStdString();
  EXPECT_TRUE(read(entry).contains("\nTryExec=" + program + "\n")) << read(entry).toStdString();
  const Run checked = tool("desktop-file-validate", {entry});
  EXPECT_EQ(checked.exitCode, 0) << checked.out.toStdString();
  EXPECT_EQ(checked.out, "");

  // As a session starts it: GIO loads and launches the entry while the
  // program is there (with no display the widget says so and ends), and
  // refuses it once the program is gone, as after `apt remove`.
  auto login = environment();
  for (const char* name : {"DISPLAY", "QT_QPA_PLATFORM"}) login.remove(name);
  const Run launched = tool("gio", {"launch", entry}, login);
  EXPECT_EQ(launched.exitCode, 0) << launched.err.toStdString();
  ASSERT_TRUE(QFile::rename(program, program + ".removed"));
  const Run refused = tool("gio", {"launch", entry}, login);
  EXPECT_NE(refused.exitCode, 0);
  EXPECT_TRUE(refused.err.contains("Unable to load")) << refused.err.toStdString();
  ASSERT_TRUE(QFile::rename(program + ".removed", program));

  const Run off = tool(program, {"--autostart=off"});
  EXPECT_EQ(off.exitCode, 0);
  EXPECT_EQ(off.out, "vesk-today: no longer starts at login (removed " + entry + ")\n");
  EXPECT_FALSE(QFile::exists(entry));
  const Run again = tool(program, {"--autostart", "off"});
  EXPECT_EQ(again.exitCode, 0);
  EXPECT_EQ(again.out, "vesk-today: did not start at login; nothing to remove\n");
}

TEST_F(InstalledTest, AutostartOnRefusesAPathTheSessionCannotRunAndSaysWhy) {
  // GLib refuses an entry whose Exec names a path with a %, "%%" or not.
  const QString folder = prefix.filePath("100%");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString program = folder + "/vesk-today";
  ASSERT_TRUE(QFile::copy(VESK_TODAY_PROGRAM, program));
  const Run on = tool(program, {"--autostart", "on"});
  EXPECT_EQ(on.exitCode, 1);
  EXPECT_EQ(on.out, "");
  EXPECT_TRUE(on.err.contains("holds a %")) << on.err.toStdString();
  EXPECT_FALSE(QFile::exists(home.filePath("config/autostart/vesk-today.desktop")));
}

TEST_F(InstalledTest, TheDebianPackageHoldsEverythingAndLintianFindsNoError) {
  const QString out = prefix.filePath("deb");
  const Run packed = runProgram(
      VESK_CPACK_COMMAND, {"-G", "DEB", "--config", VESK_BUILD_DIR "/CPackConfig.cmake", "-B", out},
      QProcessEnvironment::systemEnvironment(), 120000);
  ASSERT_EQ(packed.exitCode, 0) << packed.out.toStdString() << packed.err.toStdString();
  const QStringList debs = QDir(out).entryList({"vesk-today_*_*.deb"});
  ASSERT_EQ(debs.size(), 1);
  EXPECT_TRUE(QRegularExpression("^vesk-today_\\d+\\.\\d+\\.\\d+_[a-z0-9]+\\.deb$")
                  .match(debs[0])
                  .hasMatch())
      << debs[0].toStdString();
  const QString deb = out + "/" + debs[0];

  const QString listing = tool("dpkg-deb", {"--contents", deb}).out;
  for (const char* file :
       {"./usr/bin/vesk-today", "./usr/bin/vesk-player", "./usr/bin/vesk-mpris",
        "./usr/share/vesk-today/resources/extension.json",
        "./usr/share/vesk-today/resources/ncplay@2x.png",
        "./usr/share/vesk-today/resources/light/ncplay_pushed@2x.png",
        "./usr/share/applications/vesk-today.desktop",
        "./usr/share/applications/vesk-player.desktop",
        "./usr/share/applications/vesk-mpris.desktop",
        "./usr/share/icons/hicolor/scalable/apps/vesk-today.svg",
        "./usr/share/man/man1/vesk-today.1.gz", "./usr/share/man/man1/vesk-mpris.1.gz",
        "./usr/share/metainfo/com.vesk.today.metainfo.xml",
        "./usr/share/doc/vesk-today/copyright"}) {
    EXPECT_TRUE(listing.contains(QString(" ") + file + "\n")) << file;
  }
  // One handler of vesk:// comes with it: the bridge.
  const QString unpacked = prefix.filePath("unpacked");
  ASSERT_EQ(tool("dpkg-deb", {"-x", deb, unpacked}).exitCode, 0);
  for (const char* entry : {"vesk-today", "vesk-player", "vesk-mpris"}) {
    const QString text = read(unpacked + "/usr/share/applications/" + entry + ".desktop");
    EXPECT_EQ(text.contains("\nMimeType=x-scheme-handler/vesk;\n"), entry == QString("vesk-mpris"))
        << entry;
  }
  // Depends as dpkg-shlibdeps found it in the binaries.
  const QString depends = tool("dpkg-deb", {"--field", deb, "Depends"}).out;
  for (const char* library :
       {"libc6 (>=", "libqt6gui6 (>=", "libqt6dbus6 (>=", "libglib2.0-0 (>="}) {
    EXPECT_TRUE(depends.contains(library)) << library << " in " << depends.toStdString();
  }
  const Run lintian = tool("lintian", {"--fail-on", "error", deb});
  EXPECT_EQ(lintian.exitCode, 0) << lintian.out.toStdString() << lintian.err.toStdString();
  EXPECT_FALSE(lintian.out.contains("\nE: ") || lintian.out.startsWith("E: "))
      << lintian.out.toStdString();
}

}  // namespace
