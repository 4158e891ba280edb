// Artwork from mpris:artUrl: real files and data: URLs, read within the
// widget's caps, and nothing else.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QUrl>

#include "bridge/ArtFile.h"
#include "bridge/ArtworkSource.h"
#include "platform/appkit/images/ImageDecoder.h"
#include "platform/foundation/ImageHeader.h"

namespace {

using bridge::Artwork;
using bridge::artworkBytes;
using bridge::fetchArtwork;
using bridge::openFolderStepByStep;
using bridge::openFolderWithoutLinks;

// Goes through QImageWriter and expects success, so that a format this Qt has no writer for fails
// here by name and not later as a puzzling mismatch.
QByteArray encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(QImageWriter(&buffer, format).write(image)) << format;
  return bytes;
}

// One flat colour, so the side alone tells two images apart: png(12) and png(14) give different
// bytes.
QByteArray png(int side) {
  QImage image(side, side, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// The checksum PNG puts behind each chunk, worked bit by bit from the low end. The register starts
// as all ones and is inverted at the end, so empty input gives ~0xffffffff, which is 0.
std::uint32_t crc32(const QByteArray& bytes) {
  std::uint32_t crc = 0xffffffffu;
  for (const char c : bytes) {
    crc ^= static_cast<unsigned char>(c);
    // The mask replaces a branch: when the low bit is 1, 0 - 1 wraps to all ones and the
    // polynomial is mixed in; when it is 0 the mask is 0 and the register is only shifted.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// PNG stores its numbers with the most significant byte first: 8000 is 0x1f40 and becomes 00 00 1f
// 40. The length 4 is passed because such zero bytes would otherwise end the array early.
QByteArray bigEndian(std::uint32_t n) {
  const char bytes[] = {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
  return QByteArray(bytes, 4);
}

// The length counts the data alone, while the checksum covers the type and the data but not the
// length. With no data, as for IEND, the length is 0 and the checksum is that of the four letters.
QByteArray chunk(const QByteArray& type, const QByteArray& data) {
  return bigEndian(std::uint32_t(data.size())) + type + data + bigEndian(crc32(type + data));
}

// A PNG whose header claims `width` × `height`; its pixels are never read.
QByteArray pngHeader(std::uint32_t width, std::uint32_t height) {
  // The literals are given with their lengths because those in IHDR and IDAT hold zero bytes, at
  // which a plain C string would stop. IHDR comes to the 13 bytes PNG asks for: 4 of width, 4 of
  // height and the 5 here.
  return QByteArray("\x89PNG\r\n\x1a\n", 8) +
         chunk("IHDR",
               bigEndian(width) + bigEndian(height) + QByteArray("\x08\x02\x00\x00\x00", 5)) +
         chunk("IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) + chunk("IEND", {});
}

// Every test gets a folder of its own, removed with the fixture, so the links, pipes and outsized
// files one test makes are never met by another.
class ArtworkSourceTest : public testing::Test {
 protected:
  // Replaces a file already there, and a folder named in `name` must exist. The file is closed on
  // return, so its bytes can be read through the path as soon as the caller has it.
  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = dir_.path() + "/" + name;
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return path;
  }
  // Full encoding matters for names such as "my cover #1.png": it becomes my%20cover%20%231.png,
  // where a bare # would begin a fragment and cut the path short.
  QString fileURL(const QString& path) {
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
  }
  // Only joins the names and creates nothing, so it also serves for files that are meant to be
  // missing.
  QString path(const QString& name) const { return dir_.path() + "/" + name; }

  QTemporaryDir dir_;
};

// The results are compared with the whole input, so a PNG has to come through byte for byte and
// not encoded anew.
TEST_F(ArtworkSourceTest, ReadsAnImageFileOrADataURLWhole) {
  const QByteArray image = png(40);
  const QString cover = write("my cover #1.png", image);
  EXPECT_EQ(artworkBytes(fileURL(cover)), image.toStdString());
  // A host of localhost means this machine, just as an empty one does. The path is taken in its
  // encoded form, so the space and the # still have to be decoded.
  EXPECT_EQ(artworkBytes("file://localhost" + QUrl::fromLocalFile(cover).path(QUrl::FullyEncoded)),
            image.toStdString());
  EXPECT_EQ(artworkBytes("data:image/png;base64," + QString::fromLatin1(image.toBase64())),
            image.toStdString());
  // The media type may be left out: the bytes decide whether this is an image.
  EXPECT_EQ(artworkBytes("data:;base64," + QString::fromLatin1(image.toBase64())),
            image.toStdString());
  // Without ;base64 the data is percent-encoded. A PNG holds zero bytes, which come as %00, so a
  // decoder that stopped at one would return too little.
  EXPECT_EQ(artworkBytes("data:image/png," + QString::fromLatin1(image.toPercentEncoding())),
            image.toStdString());
}

TEST_F(ArtworkSourceTest, RefusesWhatIsNoArtworkFileOfTheURLsOwnPath) {
  const QString cover = write("cover.png", png(8));
  ASSERT_EQ(::mkfifo(path("pipe.png").toLocal8Bit().constData(), 0600), 0);
  write("notes.txt", "not an image at all");
  const QString sub = dir_.path() + "/sub";
  ASSERT_EQ(::mkdir(sub.toLocal8Bit().constData(), 0700), 0);
  // Larger than the widget reads; sparse, so it costs nothing to make.
  const QString large = write("large.png", png(8));
  // One byte past the cap is the smallest length to be refused. The file still begins with a valid
  // PNG, so its length is the only thing against it.
  ASSERT_EQ(::truncate(large.toLocal8Bit().constData(), off_t(protocol::kMaxArtworkFileLength) + 1),
            0);
  // Few bytes but a vast picture: the file passes the cap on length, so the refusal has to come
  // from the size claimed in its header.
  write("huge.png", pngHeader(8000, 8000));

  // `cover` and `sub` both exist, so the spellings with .., a foreign host or a query would lead
  // to a real image if they were resolved loosely. They must fail for their form, not because
  // nothing is there.
  const QString refused[] = {
      fileURL(path("pipe.png")),  // would block a reader forever
      fileURL(path("notes.txt")),
      fileURL(sub),
      fileURL(large),
      fileURL(path("huge.png")),  // 64 megapixels
      fileURL(path("missing.png")),
      "file://" + sub + "/../cover.png",
      "file://" + sub + "/%2E%2E/cover.png",
      "file://" + sub + "/..%2Fcover.png",
      "file://elsewhere" + cover,
      "file://" + cover + "?x=1",
      "file:cover.png",
      "http://localhost/cover.png",
      "https://example.invalid/cover.png",
      "ftp://example.invalid/cover.png",
      cover,  // a path is no URL
      "data:image/png;base64,@@@not base64@@@",
      "data:image/png;base64",
      "data:text/plain,hello",
      "",
  };
  for (const QString& url : refused) EXPECT_FALSE(artworkBytes(url)) << url.toStdString();
  // The counterpart to the refusals: the same cover is served under its plain URL, so the list
  // above did not fail for want of a readable file.
  EXPECT_TRUE(artworkBytes(fileURL(cover)));
  // The same header, of a size the widget shows.
  EXPECT_TRUE(artworkBytes(fileURL(write("fine.png", pngHeader(100, 100)))));
}

// ICO and TIFF are no format of the widget's: Qt decodes them here, and the
// widget gets a PNG it reads, at most its longest side large.
TEST_F(ArtworkSourceTest, ConvertsOtherFormatsQtReadsToAPNGTheWidgetShows) {
  QImage small(16, 16, QImage::Format_ARGB32);
  small.fill(QColor(10, 200, 90));
  QImage wide(1024, 600, QImage::Format_RGB32);
  wide.fill(QColor(200, 10, 90));
  // `shown` is the size expected after conversion. The longest side is brought down to 512, so
  // 1024 × 600 becomes 512 × 300, while 16 × 16 stays as it is and is not enlarged.
  struct Case {
    const char* format;
    QImage image;
    QSize shown;
  };
  const Case cases[] = {
      {"ICO", small, {16, 16}},
      {"TIFF", small, {16, 16}},
      {"TIFF", wide, {512, 300}},
  };
  for (const Case& c : cases) {
    const QByteArray bytes = encoded(c.image, c.format);
    // The widget's own header reader must not know the format; only then does a PNG header further
    // down prove that a conversion took place.
    ASSERT_FALSE(foundation::readImageHeader(bytes.toStdString())) << c.format;
    const QString file = write(QString("cover.") + c.format, bytes);
    // The same bytes go in as a file and as a data: URL. The type image/x names no real format, so
    // the format has to be found from the bytes.
    for (const QString& url :
         {fileURL(file), "data:image/x;base64," + QString::fromLatin1(bytes.toBase64())}) {
      const auto artwork = artworkBytes(url);
      ASSERT_TRUE(artwork) << c.format << ' ' << url.left(60).toStdString();
      const auto header = foundation::readImageHeader(*artwork);
      ASSERT_TRUE(header) << c.format;
      EXPECT_EQ(header->format, foundation::ImageFormat::PNG);
      const auto decoded = appkit::decodeImage(*artwork, 512);
      ASSERT_EQ(decoded.status, appkit::ImageDecodeStatus::Decoded) << c.format;
      EXPECT_EQ(decoded.image.size(), c.shown) << c.format;
      // The image is of one colour and PNG loses nothing, so a single corner pixel is enough to
      // compare, even after scaling.
      EXPECT_EQ(decoded.image.pixelColor(0, 0).rgb(), c.image.pixelColor(0, 0).rgb()) << c.format;
    }
  }
}

// The URL's own path is read, or nothing: a link anywhere along it, in a
// folder's place as much as in the file's, is not followed.
TEST_F(ArtworkSourceTest, FollowsNoLinkAlongThePath) {
  const QByteArray image = png(8);
  ASSERT_TRUE(QDir(dir_.path()).mkpath("real/deeper"));
  const QString cover = write("real/deeper/cover.png", image);
  // Three places for a link: `via` stands for a folder near the start of the path, `shortcut` for
  // the folder that holds the file, and link.png for the file itself.
  ASSERT_TRUE(QFile::link(path("real"), path("via")));
  ASSERT_TRUE(QFile::link(path("real/deeper"), path("real/shortcut")));
  ASSERT_TRUE(QFile::link(cover, path("real/deeper/link.png")));

  EXPECT_EQ(artworkBytes(fileURL(cover)), image.toStdString());
  for (const QString& linked : {path("via/deeper/cover.png"), path("real/shortcut/cover.png"),
                                path("real/deeper/link.png")}) {
    ASSERT_TRUE(QFile::exists(linked));  // the links lead to the image
    EXPECT_FALSE(artworkBytes(fileURL(linked))) << linked.toStdString();
  }

  // Both ways of opening the folders: openat2, and one folder at a time.
  for (const auto open : {openFolderWithoutLinks, openFolderStepByStep}) {
    EXPECT_TRUE(open(path("real/deeper").toLocal8Bit().constData()).valid());
    // The first has its link in the middle of the path, the other two at its end, since the last
    // folder is opened by the same rule as those before it.
    for (const char* linked : {"via/deeper", "real/shortcut", "via"}) {
      // Cleared first, so that a value left by an earlier call cannot pass for the reason of this
      // failure.
      errno = 0;
      EXPECT_FALSE(open(path(linked).toLocal8Bit().constData()).valid()) << linked;
      // Linux reports a refused link as ELOOP or, where a folder was demanded, as ENOTDIR,
      // depending on how it was opened. Either is accepted; ENOENT would mean that the test's own
      // path was wrong.
      EXPECT_TRUE(errno == ELOOP || errno == ENOTDIR) << linked << ": " << std::strerror(errno);
    }
  }
}

// Read once: a file still the one last read is not read again, and a file
// replaced under the same name is.
TEST_F(ArtworkSourceTest, AnUnchangedFileIsNotReadAgain) {
  const QString url = fileURL(write("cover.png", png(12)));
  const Artwork first = fetchArtwork(url, std::nullopt, -1);
  ASSERT_EQ(first.outcome, Artwork::Outcome::Bytes);
  ASSERT_TRUE(first.identity);
  // The identity of the first read is handed back. Unchanged comes without bytes, so a caller has
  // to keep those it already has.
  const Artwork again = fetchArtwork(url, first.identity, -1);
  EXPECT_EQ(again.outcome, Artwork::Outcome::Unchanged);
  EXPECT_TRUE(again.bytes.empty());

  const QByteArray other = png(14);
  write("cover.new", other);
  // The new file is written under another name and then renamed over the old one, so the URL leads
  // to a different file and never to a half-written one.
  ASSERT_EQ(::rename(path("cover.new").toLocal8Bit().constData(),
                     path("cover.png").toLocal8Bit().constData()),
            0);
  // Still asks with the first file's identity: it no longer fits what lies under the name, so the
  // bytes come again together with a new identity.
  const Artwork replaced = fetchArtwork(url, first.identity, -1);
  ASSERT_EQ(replaced.outcome, Artwork::Outcome::Bytes);
  EXPECT_EQ(replaced.bytes, other.toStdString());
  EXPECT_NE(replaced.identity, first.identity);
}

}  // namespace
