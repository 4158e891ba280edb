#include "host/ApplicationIcon.h"

#include <QFile>
#include <QFileInfo>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <iterator>
#include <map>

#include "platform/appkit/images/PNGDecoder.h"

namespace host {

namespace {

// An icon file is ours and small; this bounds a stray one.
constexpr qint64 kMaxIconFileLength = 4 << 20;

// Pictures of one icon by their square size, each decoded when asked for and
// not kept: the desktop is handed them once, and the largest alone is 256 KiB.
// A file that does not decode gives a null picture.
class ThemeIconEngine : public QIconEngine {
 public:
  explicit ThemeIconEngine(std::map<int, QString> files) : files_(std::move(files)) {}

  QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
    const auto found = nearestFile(size);
    if (found == files_.end()) return {};
    QPixmap decoded = decode(found->second);
    if (decoded.isNull() || decoded.size() == size) return decoded;
    return decoded.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
  }

  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    const auto found = nearestFile(size);
    if (found == files_.end()) return {};
    const int side = std::min({found->first, size.width(), size.height()});
    return {side, side};
  }

  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    QList<QSize> sizes;
    for (const auto& [side, file] : files_) sizes.append(QSize(side, side));
    return sizes;
  }

  QIconEngine* clone() const override { return new ThemeIconEngine(files_); }
  QString key() const override { return QStringLiteral("ThemeIconEngine"); }
  bool isNull() override { return files_.empty(); }

 private:
  // The smallest file at least as large as `size`, else the largest.
  std::map<int, QString>::const_iterator nearestFile(const QSize& size) const {
    if (files_.empty()) return files_.end();
    const auto larger = files_.lower_bound(std::max(size.width(), size.height()));
    return larger != files_.end() ? larger : std::prev(files_.end());
  }

  static QPixmap decode(const QString& path) {
    QFile file(path);
    if (file.size() > kMaxIconFileLength || !file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    const auto image = appkit::decodePNG(std::string_view(bytes.constData(), bytes.size()));
    return image ? QPixmap::fromImage(*image) : QPixmap();
  }

  std::map<int, QString> files_;
};

}  // namespace

QIcon applicationIcon(const QString& programDirectory) {
  std::map<int, QString> files;
  const QString theme = programDirectory + "/../share/icons/hicolor/";
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const QString file = theme + QString("%1x%1/apps/vesk-today.png").arg(size);
    if (QFileInfo(file).isFile()) files.emplace(size, file);
  }
  if (files.empty()) return {};
  return QIcon(new ThemeIconEngine(std::move(files)));
}

}  // namespace host
