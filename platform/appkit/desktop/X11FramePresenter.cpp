/*
 * Copies the damaged rectangles of a frame onto an X11 window as image requests, each kept within
 * a band size and the server's request limit. It starts with a depth query sent ahead of time,
 * whose sequence number is redeemed later by forWindow or thrown away by forget. A presenter is
 * made only where the server's pixel layout matches the frame's, so present cuts and copies rows
 * but converts no pixels.
 */
#include "platform/appkit/desktop/X11FramePresenter.h"

#include <xcb/xcb.h>

#include <QImage>
#include <QRegion>
#include <QSysInfo>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/appkit/desktop/X11WindowHints.h"

namespace appkit {

namespace {

// Whether the server's images of `depth` are 32-bit pixels, rows padded to
// 32 bits: then a row of the frame is a row of the request as it is.
bool takesFramePixels(const xcb_setup_t* setup, std::uint8_t depth) {
  // Pixels are sent as they lie in memory, so both the server and this machine must put the least
  // significant byte first; otherwise the colour channels would arrive swapped.
  if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST ||
      QSysInfo::ByteOrder != QSysInfo::LittleEndian) {
    return false;
  }
  for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem;
       xcb_format_next(&formats)) {
    if (formats.data->depth == depth) {
      return formats.data->bits_per_pixel == 32 && formats.data->scanline_pad == 32;
    }
  }
  return false;
}

// No request carries more than this many bytes of pixels, so that the band
// a narrow rectangle is copied into stays small.
constexpr std::size_t kBandBytes = std::size_t{64} * 1024;
constexpr std::size_t kPutImageHeaderBytes = 24;
}  // namespace

std::optional<X11FramePresenter::DepthQuery> X11FramePresenter::askDepth(std::uintptr_t window) {
  xcb_connection_t* connection = X11WindowHints::connection();
  if (!connection || !window) return std::nullopt;
  const xcb_get_geometry_cookie_t asked =
      xcb_get_geometry(connection, static_cast<xcb_window_t>(window));
  // Without the flush the request could sit in xcb's output buffer, and the wait in forWindow
  // would then cost the full round trip.
  xcb_flush(connection);
  return DepthQuery{window, asked.sequence};
}

void X11FramePresenter::forget(const DepthQuery& query) {
  if (xcb_connection_t* connection = X11WindowHints::connection()) {
    // A reply nobody collects would otherwise stay in xcb's memory.
    xcb_discard_reply(connection, query.sequence);
  }
}

std::unique_ptr<X11FramePresenter> X11FramePresenter::forWindow(const DepthQuery& query) {
  xcb_connection_t* connection = X11WindowHints::connection();
  if (!connection) return nullptr;
  const auto id = static_cast<xcb_window_t>(query.window);
  // The cookie is rebuilt from the stored sequence number. A reply can be collected once, so a
  // query serves one call; null comes back if the request failed, as when the window is already
  // gone.
  xcb_get_geometry_reply_t* geometry =
      xcb_get_geometry_reply(connection, xcb_get_geometry_cookie_t{query.sequence}, nullptr);
  if (!geometry) return nullptr;
  const std::uint8_t depth = geometry->depth;
  free(geometry);
  if ((depth != 24 && depth != 32) || !takesFramePixels(xcb_get_setup(connection), depth)) {
    return nullptr;
  }
  const xcb_gcontext_t context = xcb_generate_id(connection);
  const std::uint32_t noExposures = 0;
  xcb_create_gc(connection, context, id, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
  return std::unique_ptr<X11FramePresenter>(new X11FramePresenter(connection, id, context, depth));
}

X11FramePresenter::X11FramePresenter(xcb_connection_t* connection, std::uint32_t window,
                                     std::uint32_t context, std::uint8_t depth)
    : connection_(connection), window_(window), context_(context), depth_(depth) {}

X11FramePresenter::~X11FramePresenter() {
  // Only while the connection it was made on is still open.
  if (X11WindowHints::connection() == connection_) xcb_free_gc(connection_, context_);
}

void X11FramePresenter::present(const QImage& frame, const QRegion& pixels) {
  // The server states its limit in units of four bytes: 65535 units are 262140 bytes, 262116
  // without the header, and then kBandBytes is the tighter bound.
  const std::size_t requestBytes =
      std::size_t(xcb_get_maximum_request_length(connection_)) * 4 - kPutImageHeaderBytes;
  const std::size_t frameStride = static_cast<std::size_t>(frame.bytesPerLine());
  for (const QRect& rect : pixels) {
    const QRect part = rect & frame.rect();
    if (part.isEmpty()) continue;
    const std::size_t rowBytes = static_cast<std::size_t>(part.width()) * 4;
    // Rows lie end to end in the frame only when the part fills the whole stride; then they go out
    // without a copy.
    const bool wholeRows = rowBytes == frameStride;
    // A part 1000 pixels wide has rows of 4000 bytes, so 65536 / 4000 gives 16 rows a request. The
    // floor of 1 keeps the loop below advancing when a single row exceeds the band.
    const int rowsEach =
        static_cast<int>(std::max<std::size_t>(1, std::min(kBandBytes, requestBytes) / rowBytes));
    // QRect::bottom() is the last row inside the rectangle, hence the <= here and the + 1 in the
    // count of rows left.
    for (int y = part.top(); y <= part.bottom(); y += rowsEach) {
      const int rows = std::min(rowsEach, part.bottom() + 1 - y);
      const std::size_t bytes = rowBytes * static_cast<std::size_t>(rows);
      const std::uint8_t* data = frame.constScanLine(y) + std::size_t(part.x()) * 4;
      if (!wholeRows) {
        // Grown only, never cleared: every byte sent is copied in first.
        if (band_.size() < bytes) band_.resize(bytes);
        for (int row = 0; row < rows; ++row) {
          std::memcpy(band_.data() + rowBytes * std::size_t(row),
                      frame.constScanLine(y + row) + std::size_t(part.x()) * 4, rowBytes);
        }
        data = band_.data();
      }
      // xcb has copied or written out the bytes by the time this returns, so the next request may
      // overwrite the band.
      xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, context_,
                    static_cast<std::uint16_t>(part.width()), static_cast<std::uint16_t>(rows),
                    static_cast<std::int16_t>(part.x()), static_cast<std::int16_t>(y), 0, depth_,
                    static_cast<std::uint32_t>(bytes), data);
    }
  }
  xcb_flush(connection_);
}

}  // namespace appkit
