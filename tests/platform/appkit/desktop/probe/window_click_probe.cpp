// Shows a real window with two buttons, the second hidden, for the test that
// clicks it through a display server. Prints "ready" with the desktop
// coordinates of both buttons' centres once the window is on screen, then
// one line per action received. On "move" it moves the window onto the last
// screen and prints "moved" with its backing scale factor and the width of
// its next frame in pixels. Ends on "quit" or at the end of its input.
#include <unistd.h>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <iostream>
#include <string>

#include "platform/appkit/controls/Button.h"
#include "platform/appkit/desktop/Window.h"
#include "platform/appkit/desktop/WindowSurface.h"
#include "platform/appkit/images/Image.h"

namespace {
struct Receiver {
  void pressed(const appkit::Control::Sender& sender) {
    std::cout << "pressed " << sender->identifier() << std::endl;
  }
};

std::shared_ptr<appkit::Button> makeButton(const std::string& name, const foundation::Rect& frame,
                                           const std::shared_ptr<Receiver>& receiver) {
  QImage pixels(40, 20, QImage::Format_ARGB32_Premultiplied);
  pixels.fill(Qt::white);
  auto button = std::make_shared<appkit::Button>();
  button->setIdentifier(name);
  button->setBordered(false);
  button->setImage(
      std::make_shared<appkit::Image>(std::vector<appkit::Image::Representation>{{pixels, 1.0}}));
  button->setFrame(frame);
  button->setTarget(receiver);
  button->setAction(&Receiver::pressed);
  return button;
}
}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  auto receiver = std::make_shared<Receiver>();
  auto window = std::make_shared<appkit::Window>();
  auto root = std::make_shared<appkit::View>();
  auto visible = makeButton("visible", foundation::Rect(10, 10, 40, 20), receiver);
  auto hidden = makeButton("hidden", foundation::Rect(70, 10, 40, 20), receiver);
  hidden->setHidden(true);
  root->addSubview(visible);
  root->addSubview(hidden);
  window->setFrameless(true);
  window->setFrame(foundation::Rect(40, 40, 120, 40));
  window->setContentView(root);
  window->show();

  QTimer ready;
  QObject::connect(&ready, &QTimer::timeout, [&] {
    auto* surface = window->surface();
    if (!surface->isExposed() || window->currentFrame().isNull()) return;
    ready.stop();
    auto centre = [&](const appkit::View& view) {
      const QPoint p = surface->mapToGlobal(
          QPoint(static_cast<int>(view.frame().midX()), static_cast<int>(view.frame().midY())));
      return std::to_string(p.x()) + " " + std::to_string(p.y());
    };
    std::cout << "ready " << centre(*visible) << " " << centre(*hidden) << std::endl;
  });
  ready.start(10);

  QTimer moved;
  QScreen* target = nullptr;
  QObject::connect(&moved, &QTimer::timeout, [&] {
    const auto screen = window->screen();
    const double scale = window->backingScaleFactor();
    if (!screen || screen->qscreen() != target) return;
    if (window->currentFrame().width() != static_cast<int>(120 * scale)) return;
    moved.stop();
    std::cout << "moved " << scale << " " << window->currentFrame().width() << std::endl;
  });

  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    std::string line;
    if (!std::getline(std::cin, line) || line == "quit") {
      app.quit();
    } else if (line == "move") {
      target = QGuiApplication::screens().last();
      // Separate X screens are separate desktops: the window is moved there,
      // as a desktop's window manager would.
      window->surface()->setScreen(target);
      const QPoint corner = target->geometry().topLeft();
      window->setFrame(foundation::Rect(corner.x() + 40, corner.y() + 40, 120, 40));
      moved.start(10);
    }
  });
  return app.exec();
}
