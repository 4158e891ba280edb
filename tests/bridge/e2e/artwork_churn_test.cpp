// A player that changes tracks fast: the bridge writes the artwork once for
// a picture that stays the same, and the newest when it changes.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QBuffer>
#include <QImage>

#include "BridgeFixture.h"

using bridge::BridgeFixture;

namespace {

QByteArray png(QColor colour) {
  QImage image(20, 20, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

class ArtworkChurnTest : public BridgeFixture {
 protected:
  QString cover(const QString& name, const QByteArray& bytes) {
    QFile out(path(name));
    EXPECT_TRUE(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
    return "file://" + path(name);
  }
  // The artwork file's inode: every write replaces the file.
  ino_t artworkInode() const {
    struct stat info {};
    const QByteArray file = (container() + "/playbackimage.dat").toLocal8Bit();
    return ::stat(file.constData(), &info) == 0 ? info.st_ino : 0;
  }
};

TEST_F(ArtworkChurnTest, TheSamePictureIsWrittenOnceAndTheNewestWins) {
  QProcess& bridge = startBridge();
  QProcess& player = startScriptedPlayer();
  const QByteArray same = png(Qt::darkGreen);
  const QString sameURL = cover("same.png", same);
  say(player, "track Track 0\t" + sameURL + "\t60000000");
  ASSERT_TRUE(waitFor([&] { return bytes("playbackimage.dat") == same; }))
      << bridge.readAllStandardError().toStdString();
  const ino_t written = artworkInode();

  for (int i = 1; i <= 20; ++i) say(player, "track Track " + QString::number(i) + '\t' + sameURL);
  ASSERT_TRUE(waitFor([&] { return state().value("title").toString() == "Track 20"; }));
  QThread::msleep(600);  // past the spacing of any fetch still to come
  EXPECT_EQ(artworkInode(), written) << "the same picture was written again";

  // Twenty pictures in a row: the last one is what stays.
  QByteArray last;
  for (int i = 1; i <= 20; ++i) {
    last = png(QColor(i * 10, 255 - i * 10, 128));
    say(player, "track Picture " + QString::number(i) + '\t' +
                    cover("picture" + QString::number(i) + ".png", last));
  }
  EXPECT_TRUE(waitFor([&] { return bytes("playbackimage.dat") == last; }));
}

}  // namespace
