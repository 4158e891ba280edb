#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QImage;
class QRegion;
struct xcb_connection_t;

namespace appkit {

// Puts a window's frame onto it straight from the compositor's image, as
// image requests on the application's X connection. Qt's backing store
// would keep a second copy of the frame and draw each frame's damage into a
// pixmap of its own before copying it across: a request and a flush more a
// frame, and the copy's memory for as long as the window lives.
class X11FramePresenter {
 public:
  // The window's depth asked of the X server without waiting for the
  // answer: asked as the window is shown, it is in by its first frame.
  struct DepthQuery {
    std::uintptr_t window = 0;
    unsigned int sequence = 0;
  };
  // None off X11.
  static std::optional<DepthQuery> askDepth(std::uintptr_t window);
  // Drops the answer of a query that forWindow will not read.
  static void forget(const DepthQuery& query);
  // None where the X server does not take the frame's pixels as they lie:
  // 32 bits a pixel, least significant byte first, for a window of depth 24
  // or 32. Waits for the query's answer.
  static std::unique_ptr<X11FramePresenter> forWindow(const DepthQuery& query);
  ~X11FramePresenter();
  X11FramePresenter(const X11FramePresenter&) = delete;
  X11FramePresenter& operator=(const X11FramePresenter&) = delete;

  std::uintptr_t window() const { return window_; }
  // Sends the part `pixels` (device pixels) of `frame`, whose pixels are
  // premultiplied ARGB, and flushes the connection.
  void present(const QImage& frame, const QRegion& pixels);

 private:
  X11FramePresenter(xcb_connection_t* connection, std::uint32_t window, std::uint32_t context,
                    std::uint8_t depth);

  xcb_connection_t* connection_;
  std::uint32_t window_;
  std::uint32_t context_;  // a graphics context that asks for no exposure events
  std::uint8_t depth_;
  // The rows of one request, for a rectangle narrower than the frame.
  std::vector<std::uint8_t> band_;
};

}  // namespace appkit
