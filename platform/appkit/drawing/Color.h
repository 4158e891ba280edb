#pragma once

#include <QColor>
#include <functional>
#include <memory>
#include <string>

namespace appkit {

class Appearance;

// A colour in a device colour space, with single-precision components kept as
// given so that drawing code can be checked against exact values.
class Color {
 public:
  enum class ColorSpace { DeviceWhite, DeviceRGB };

  static Color colorWithDeviceWhite(float white, float alpha);
  static Color colorWithDeviceRed(float red, float green, float blue, float alpha);
  // A colour worked out afresh for the appearance it is drawn in, so that a
  // change of look needs no restyling. Two such colours are equal only when
  // they are copies of one.
  static Color colorWithName(std::string name,
                             std::function<Color(const Appearance&)> dynamicProvider);

  bool isDynamic() const { return dynamic_ != nullptr; }
  // The plain colour this is in `appearance`; a plain colour is itself.
  Color resolvedIn(const Appearance& appearance) const;
  // The same in the current appearance, which is what every accessor below
  // and drawing use.
  Color resolved() const;

  ColorSpace colorSpace() const { return resolved().space_; }
  // Only a device-white colour has a white component; asking an RGB colour
  // for it is a programmer error and throws std::logic_error.
  float whiteComponent() const;
  // For a device-white colour these give the white level.
  float redComponent() const { return resolved().red_; }
  float greenComponent() const { return resolved().green_; }
  float blueComponent() const { return resolved().blue_; }
  float alphaComponent() const { return resolved().alpha_; }

  // Makes this the fill colour of the current graphics context.
  void setFill() const;

  QColor qcolor() const {
    const Color plain = resolved();
    return QColor::fromRgbF(plain.red_, plain.green_, plain.blue_, plain.alpha_);
  }

  friend bool operator==(const Color&, const Color&) = default;

 private:
  struct Dynamic {
    std::string name;
    std::function<Color(const Appearance&)> provider;
  };

  Color(ColorSpace space, float red, float green, float blue, float alpha)
      : space_(space), red_(red), green_(green), blue_(blue), alpha_(alpha) {}

  ColorSpace space_;
  float red_;
  float green_;
  float blue_;
  float alpha_;
  std::shared_ptr<const Dynamic> dynamic_;
};

}  // namespace appkit
