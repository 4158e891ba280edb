// The floor the widget's window is measured against (bench/floors.py): a
// bare Qt raster window of the widget's size, frameless and filled, that
// repaints twice a second as the widget's poll may. With --text it also draws
// three lines of text in the widget's faces, as the track lines show them.
//
//   bare_window [--text] [--height PIXELS]

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QTimer>
#include <cstring>
#include <string>

namespace {

class BareWindow : public QRasterWindow {
 public:
  explicit BareWindow(bool text) : text_(text) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(QRect(QPoint(0, 0), size()), QColor(30, 30, 30));
    if (!text_) return;
    painter.setPen(Qt::white);
    QFont title("Inter");
    title.setPixelSize(14);
    title.setWeight(QFont::Medium);
    painter.setFont(title);
    painter.drawText(QPointF(100, 30), "Morning Tram");
    QFont line("Inter");
    line.setPixelSize(13);
    painter.setFont(line);
    painter.drawText(QPointF(100, 50), "The Lantern Choir");
    painter.drawText(QPointF(100, 68), "City Lights");
  }

 private:
  bool text_;
};

}  // namespace

int main(int argc, char** argv) {
  bool text = false;
  int height = 128;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--text") == 0) {
      text = true;
    } else if (std::strcmp(argv[i], "--height") == 0 && i + 1 < argc) {
      height = std::stoi(argv[++i]);
    }
  }
  QGuiApplication app(argc, argv);
  BareWindow window(text);
  window.setTitle("bare-window");
  window.setFlags(Qt::Window | Qt::FramelessWindowHint);
  window.resize(320, height);
  window.show();
  QTimer repaint;
  QObject::connect(&repaint, &QTimer::timeout, &window, [&] { window.update(); });
  repaint.start(500);
  return QGuiApplication::exec();
}
