#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/foundation/ImageHeader.h"
#include "platform/foundation/JPEGScanCounter.h"
#include "tests/platform/appkit/images/hostile_images.h"

using hostile::encoded;

namespace {
// The bound the image decoders set on a JPEG's scans, which the 150 extra
// scans below pass.
constexpr std::size_t kLimit = 100;
}  // namespace

// A file is counted as it streams past, in whatever pieces it is read.
TEST(ImageHeaderTest, ScansCountedPieceByPieceAreTheScansOfTheWholeStream) {
  for (const QByteArray& jpeg :
       {hostile::jpegWithEmptyScans(7), encoded(hostile::noise(300, 200), "JPEG", true),
        hostile::jpegWithEmptyScans(150)}) {
    const std::string bytes = jpeg.toStdString();
    const std::size_t whole = foundation::countJPEGScans(bytes, kLimit);
    for (const std::size_t piece : {std::size_t(1), std::size_t(3), std::size_t(4096)}) {
      foundation::JPEGScanCounter counter(kLimit);
      for (std::size_t at = 0; at < bytes.size(); at += piece) {
        counter.add(std::string_view(bytes).substr(at, piece));
      }
      EXPECT_EQ(counter.scans(), whole) << "in pieces of " << piece;
      EXPECT_EQ(counter.passedLimit(), whole > kLimit);
    }
  }
}
