#include "platform/appkit/drawing/Font.h"

#include <cctype>
#include <cmath>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QStringList>

namespace appkit {

namespace {
// The sans face that scripts/setup installs; it stands in for any face that
// is missing and serves as the system font.
constexpr const char* kFallbackFamily = "Inter";
// A size with no meaning (zero, negative, not a number) becomes this.
constexpr double kDefaultPointSize = 12.0;

std::string squeezed(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (!std::isspace(c) && c != '-' && c != '_') out.push_back(static_cast<char>(std::tolower(c)));
  }
  return out;
}

bool contains(const std::string& haystack, const char* needle) {
  return haystack.find(needle) != std::string::npos;
}

// The installed family whose name, ignoring case and spaces, is `family`.
QString installedFamily(const std::string& family) {
  const std::string wanted = squeezed(family);
  if (wanted.empty()) return {};
  for (const QString& candidate : QFontDatabase::families()) {
    if (squeezed(candidate.toStdString()) == wanted) return candidate;
  }
  return {};
}

QFont::Weight weightForStyle(const std::string& style) {
  if (contains(style, "extralight") || contains(style, "ultralight")) return QFont::ExtraLight;
  if (contains(style, "semibold") || contains(style, "demibold")) return QFont::DemiBold;
  if (contains(style, "extrabold") || contains(style, "ultrabold") || contains(style, "heavy")) {
    return QFont::ExtraBold;
  }
  if (contains(style, "thin")) return QFont::Thin;
  if (contains(style, "light")) return QFont::Light;
  if (contains(style, "medium")) return QFont::Medium;
  if (contains(style, "black")) return QFont::Black;
  if (contains(style, "bold")) return QFont::Bold;
  return QFont::Normal;
}

// An installed colour emoji face, or none. Emoji that a face lacks come from
// it ahead of the desktop's fallbacks, which would pick a monochrome face
// (Symbola) first.
const QString& colourEmojiFamily() {
  static const QString family = [] {
    const QStringList families = QFontDatabase::families();
    for (const QString& candidate : families) {
      if (candidate.compare("Noto Color Emoji", Qt::CaseInsensitive) == 0) return candidate;
    }
    for (const QString& candidate : families) {
      if (candidate.contains("Color Emoji", Qt::CaseInsensitive)) return candidate;
    }
    return QString();
  }();
  return family;
}

// The whole pixel size at which to hold a face of `points`, exact when a
// small power of two makes it whole, else to 1/64 of a point.
int wholePixelSize(double points) {
  for (int multiple = 1; multiple <= 64; multiple *= 2) {
    const double pixels = points * multiple;
    if (std::abs(pixels - std::round(pixels)) < 1e-9) return static_cast<int>(std::round(pixels));
  }
  return std::max(1, static_cast<int>(std::round(points * 64)));
}
}  // namespace

struct Font::Face {
  std::string name;
  double pointSize;
  QFont qfont;
  double scale;
  QFontMetricsF metrics;
  mutable QHash<QString, double> wordWidths;

  Face(std::string faceName, double size, const QString& family, QFont::Weight weight, bool italic)
      : name(std::move(faceName)),
        pointSize(size),
        qfont(makeQFont(family, weight, italic, wholePixelSize(size))),
        scale(size / qfont.pixelSize()),
        metrics(qfont) {}

  static QFont makeQFont(const QString& family, QFont::Weight weight, bool italic, int pixels) {
    QFont font;
    QStringList families{family};
    if (!colourEmojiFamily().isEmpty() && family != colourEmojiFamily()) {
      families.append(colourEmojiFamily());
    }
    font.setFamilies(families);
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(weight);
    font.setItalic(italic);
    font.setPixelSize(pixels);
    // Unhinted outlines keep metrics proportional to the size, as on the
    // platform this layer stands in for.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
  }
};

Font Font::fontWithName(const std::string& name, double size) {
  if (!(size > 0.0)) size = kDefaultPointSize;
  const auto dash = name.find('-');
  const std::string familyPart = name.substr(0, dash);
  const std::string stylePart = dash == std::string::npos ? "" : squeezed(name.substr(dash + 1));

  // "Family-Style" first; else a family name given whole, as "DejaVu Sans".
  std::string style = stylePart;
  QString family = dash == std::string::npos ? QString() : installedFamily(familyPart);
  if (family.isEmpty()) {
    family = installedFamily(name);
    if (!family.isEmpty()) style.clear();
  }
  if (family.isEmpty()) family = kFallbackFamily;
  const bool italic = contains(style, "italic") || contains(style, "oblique");
  return Font(std::make_shared<const Face>(name, size, family, weightForStyle(style), italic));
}

Font Font::systemFontOfSize(double size) {
  if (!(size > 0.0)) size = kDefaultPointSize;
  return Font(std::make_shared<const Face>(std::string(".SystemFont"), size,
                                           QString(kFallbackFamily), QFont::Normal, false));
}

const std::string& Font::fontName() const {
  return face_->name;
}

std::string Font::familyName() const {
  return QFontInfo(face_->qfont).family().toStdString();
}

double Font::pointSize() const {
  return face_->pointSize;
}

double Font::ascender() const {
  return face_->metrics.ascent() * face_->scale;
}

double Font::descender() const {
  return -face_->metrics.descent() * face_->scale;
}

double Font::lineHeight() const {
  return (face_->metrics.ascent() + face_->metrics.descent()) * face_->scale;
}

double Font::widthOfString(const QString& string) const {
  return face_->metrics.horizontalAdvance(string) * face_->scale;
}

double Font::widthOfWord(const QString& word) const {
  // Bounded: a stream of ever new titles must not grow it without end.
  constexpr qsizetype kMaxRememberedWords = 16384;
  auto& widths = face_->wordWidths;
  if (const auto found = widths.constFind(word); found != widths.constEnd()) return *found;
  if (widths.size() >= kMaxRememberedWords) widths.clear();
  const double width = widthOfString(word);
  widths.insert(word, width);
  return width;
}

const QFont& Font::qfont() const {
  return face_->qfont;
}

double Font::qfontScale() const {
  return face_->scale;
}

bool operator==(const Font& a, const Font& b) {
  return a.face_ == b.face_ ||
         (a.face_->name == b.face_->name && a.face_->pointSize == b.face_->pointSize);
}

}  // namespace appkit
