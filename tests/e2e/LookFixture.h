#pragma once

#include <QDir>
#include <QFile>
#include <QImage>
#include <QtEndian>

#include "TodayFixture.h"

namespace e2e {

// The widget on a fixed state record (looks/state.json, written as the
// current and the last state, with no player), in a private config folder,
// so what it shows stands still and no look the user chose here reaches it.
class LookFixture : public TodayFixture {
 protected:
  void SetUp() override {
    TodayFixture::SetUp();
    ASSERT_TRUE(QDir().mkpath(container()));
    ASSERT_TRUE(
        QFile::setPermissions(container(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    for (const char* name : {"playbackstate.dat", "playbackstate-last.dat"}) {
      ASSERT_TRUE(QFile::copy("looks/state.json", file(name))) << name;
    }
  }

  QProcessEnvironment environment() const override {
    auto env = TodayFixture::environment();
    env.insert("XDG_CONFIG_HOME", scratch.filePath("config"));
    return env;
  }

  // A headless frame of the widget; `extra` are further options.
  QImage snapshot(double scale, const QStringList& extra = {}) const {
    const QString path = scratch.filePath(QString("look-%1.png").arg(scale));
    const Run run =
        today(QStringList{"--snapshot", path, "--scale", QString::number(scale), "--after", "0.5"} +
              extra);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    return QImage(path).convertToFormat(QImage::Format_RGB32);
  }

  static QImage reference(const char* name) {
    return QImage(QString("looks/") + name).convertToFormat(QImage::Format_RGB32);
  }

  // How many pixels differ, 0 for the same picture; -1 for another size.
  static qsizetype differingPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return -1;
    qsizetype differing = 0;
    for (int y = 0; y < a.height(); ++y) {
      for (int x = 0; x < a.width(); ++x) differing += a.pixel(x, y) != b.pixel(x, y);
    }
    return differing;
  }

  // A picture in the X window dump format that xwd writes (a ZPixmap of
  // 24 or 32 bits a pixel, true colour); null for anything else.
  static QImage fromWindowDump(const QByteArray& dump) {
    const auto field = [&](int index) {
      return qFromBigEndian<quint32>(dump.constData() + 4 * index);
    };
    if (dump.size() < 100) return {};
    const quint32 headerSize = field(0), format = field(2), width = field(4), height = field(5);
    const quint32 byteOrder = field(7), bitsPerPixel = field(11), bytesPerLine = field(12);
    const quint32 redMask = field(14), greenMask = field(15), blueMask = field(16);
    const quint32 colours = field(19);
    const qsizetype start = qsizetype(headerSize) + qsizetype(colours) * 12;
    if (format != 2 || bitsPerPixel != 32 || width == 0 || width > 8192 || height > 8192 ||
        start + qsizetype(bytesPerLine) * height > dump.size()) {
      return {};
    }
    const auto shiftOf = [](quint32 mask) { return mask ? __builtin_ctz(mask) : 0; };
    QImage image(int(width), int(height), QImage::Format_RGB32);
    for (quint32 y = 0; y < height; ++y) {
      const char* row = dump.constData() + start + qsizetype(y) * bytesPerLine;
      for (quint32 x = 0; x < width; ++x) {
        const quint32 pixel = byteOrder == 0 ? qFromLittleEndian<quint32>(row + 4 * x)
                                             : qFromBigEndian<quint32>(row + 4 * x);
        image.setPixel(int(x), int(y),
                       qRgb(int((pixel & redMask) >> shiftOf(redMask)),
                            int((pixel & greenMask) >> shiftOf(greenMask)),
                            int((pixel & blueMask) >> shiftOf(blueMask))));
      }
    }
    return image;
  }
};

}  // namespace e2e
