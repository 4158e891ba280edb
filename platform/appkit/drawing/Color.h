#pragma once

#include <QColor>

namespace appkit {

// A colour in a device colour space, with single-precision components kept as
// given so that drawing code can be checked against exact values.
class Color {
 public:
  enum class ColorSpace { DeviceWhite, DeviceRGB };

  static Color colorWithDeviceWhite(float white, float alpha);
  static Color colorWithDeviceRed(float red, float green, float blue, float alpha);

  ColorSpace colorSpace() const { return space_; }
  // Only a device-white colour has a white component; asking an RGB colour
  // for it is a programmer error and throws std::logic_error.
  float whiteComponent() const;
  // For a device-white colour these give the white level.
  float redComponent() const { return red_; }
  float greenComponent() const { return green_; }
  float blueComponent() const { return blue_; }
  float alphaComponent() const { return alpha_; }

  // Makes this the fill colour of the current graphics context.
  void setFill() const;

  QColor qcolor() const { return QColor::fromRgbF(red_, green_, blue_, alpha_); }

  friend bool operator==(const Color&, const Color&) = default;

 private:
  Color(ColorSpace space, float red, float green, float blue, float alpha)
      : space_(space), red_(red), green_(green), blue_(blue), alpha_(alpha) {}

  ColorSpace space_;
  float red_;
  float green_;
  float blue_;
  float alpha_;
};

}  // namespace appkit
