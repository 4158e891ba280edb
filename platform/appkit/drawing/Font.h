#pragma once

#include <memory>
#include <string>

#include <QFont>
#include <QString>

namespace appkit {

// A typeface at a size in points, where a point is one logical pixel at every
// screen density: a 13.5-point font is 13.5 logical pixels of em height on a
// standard screen and 27 device pixels on a double-density one.
class Font {
 public:
  // The installed face of that name ("Family-Style", as "DejaVuSans-Bold", or
  // a family name). A face that is not installed falls back to the
  // neo-grotesque sans Inter at the weight and slant the name asks for, so
  // "HelveticaNeue-Medium" draws as Inter Medium.
  static Font fontWithName(const std::string& name, double size);
  // The user-interface font, Inter Regular.
  static Font systemFontOfSize(double size);

  // The name asked for, and the family actually drawn.
  const std::string& fontName() const;
  std::string familyName() const;
  double pointSize() const;

  // Vertical metrics in points: ascender above the baseline (positive),
  // descender below it (negative, as a y offset), and the height of one line.
  double ascender() const;
  double descender() const;
  double lineHeight() const;
  double widthOfString(const QString& string) const;
  // The same for a short piece of a long line, remembered per face: long
  // lines repeat their words (see LongText.h).
  double widthOfWord(const QString& word) const;

  // Qt sizes fonts in whole pixels only, so the face is kept at a whole pixel
  // size that is a multiple of the point size; drawing code scales the
  // painter by qfontScale() and draws with qfont().
  const QFont& qfont() const;
  double qfontScale() const;

  friend bool operator==(const Font& a, const Font& b);

 private:
  struct Face;
  explicit Font(std::shared_ptr<const Face> face) : face_(std::move(face)) {}
  std::shared_ptr<const Face> face_;
};

}  // namespace appkit
