/*
 * Checks the built-in playlist for what a widget has to cope with: covers in two formats, a
 * Japanese title and one too wide to fit. The title tests ask for at least one matching track, not
 * for a given one, so they don't depend on the order.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QImageReader>
#include <QString>
#include <algorithm>
#include <set>

#include "player/Artwork.h"
#include "player/Playlist.h"

namespace {

using player::builtInPlaylist;
using player::encodedArtwork;
using player::kArtworkSize;
using player::Track;

TEST(Playlist, HasArtworkInPNGAndJPEGThatDecodesAsDeclared) {
  const auto& playlist = builtInPlaylist();
  ASSERT_GE(playlist.size(), 4u);
  std::set<QByteArray> formats;
  std::set<QByteArray> covers;
  for (const Track& track : playlist) {
    const QByteArray bytes = encodedArtwork(track);
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    const QByteArray expected = track.artworkFormat == Track::ArtworkFormat::PNG ? "png" : "jpeg";
    // The reader is told no format and finds it from the bytes, so a cover encoded otherwise than
    // its track declares fails here.
    const QByteArray format = reader.format();
    EXPECT_EQ(format, expected) << track.title;
    const QImage image = reader.read();
    EXPECT_EQ(image.size(), QSize(kArtworkSize, kArtworkSize)) << track.title;
    formats.insert(format);
    // A set drops duplicates, so its size equals the playlist's only if no two covers have the
    // same bytes.
    covers.insert(bytes);
    EXPECT_GT(track.seconds, 0) << track.title;
  }
  EXPECT_EQ(formats, (std::set<QByteArray>{"png", "jpeg"}));
  EXPECT_EQ(covers.size(), playlist.size()) << "two tracks share a cover";
}

TEST(Playlist, HasATitleInJapaneseAndOneTooWideForTheWidget) {
  const auto& playlist = builtInPlaylist();
  const auto japanese = [](const Track& track) {
    const QString title = QString::fromStdString(track.title);
    // A single kana or Han character is enough.
    return std::any_of(title.begin(), title.end(), [](QChar c) {
      return c.script() == QChar::Script_Hiragana || c.script() == QChar::Script_Katakana ||
             c.script() == QChar::Script_Han;
    });
  };
  EXPECT_TRUE(std::any_of(playlist.begin(), playlist.end(), japanese));

  // Wider than the whole 320-point widget even in a narrow face: it scrolls.
  QFont font("DejaVu Sans");
  // Set in pixels, so the measured width doesn't follow the screen's resolution.
  font.setPixelSize(12);
  const QFontMetricsF metrics(font);
  const auto wide = [&](const Track& track) {
    return metrics.horizontalAdvance(QString::fromStdString(track.title)) > 320;
  };
  EXPECT_TRUE(std::any_of(playlist.begin(), playlist.end(), wide));
}

}  // namespace
