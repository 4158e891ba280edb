#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "platform/appkit/drawing/Color.h"
#include "platform/appkit/drawing/Font.h"
#include "platform/foundation/Geometry.h"

namespace appkit {

class MutableAttributedString;

// What a run of characters is drawn with. A missing font draws in the system
// font at 12 points; a missing colour in the current appearance's label colour.
struct TextAttributes {
  std::optional<Font> font;
  std::optional<Color> foregroundColor;
  friend bool operator==(const TextAttributes&, const TextAttributes&) = default;
};

// Characters with runs of attributes. Text is always plain: nothing in the
// characters is read as markup. Lengths and indexes count UTF-16 code units.
class AttributedString {
 public:
  struct Run {
    std::size_t length = 0;
    TextAttributes attributes;
    friend bool operator==(const Run&, const Run&) = default;
  };

  AttributedString() = default;
  // `string` is UTF-8.
  explicit AttributedString(const std::string& string, TextAttributes attributes = {});
  explicit AttributedString(const char* string, TextAttributes attributes = {})
      : AttributedString(std::string(string), std::move(attributes)) {}
  AttributedString(const QString& string, TextAttributes attributes);
  virtual ~AttributedString() = default;
  AttributedString(const AttributedString&) = default;
  AttributedString& operator=(const AttributedString&) = default;

  std::string string() const { return text_.toStdString(); }
  const QString& characters() const { return text_; }
  std::size_t length() const { return static_cast<std::size_t>(text_.size()); }
  // The attributes of the character at `index`; none past the end.
  TextAttributes attributesAtIndex(std::size_t index) const;
  const std::vector<Run>& runs() const { return runs_; }

  // The width and height the text takes laid out on one line, in points; the
  // height is that of the tallest font used; an empty string measures 0 by 0.
  // Measured once: the characters do not change (the editable form forgets it
  // when they do).
  foundation::Size size() const;
  // The tallest ascender of the runs, in points.
  double ascender() const;

  std::shared_ptr<MutableAttributedString> mutableCopy() const;
  std::shared_ptr<AttributedString> copy() const;

  // Draws the text on one line into the current graphics context. `point` is
  // the top-left of the line in a flipped space and its bottom-left in an
  // unflipped one.
  void drawAtPoint(foundation::Point point) const;

  friend bool operator==(const AttributedString& a, const AttributedString& b) {
    return a.text_ == b.text_ && a.runs_ == b.runs_;
  }

 protected:
  QString text_;
  std::vector<Run> runs_;  // lengths add up to text_.size(); no empty runs
  mutable std::optional<foundation::Size> size_;
};

// The editable form. Characters appended through mutableString() take the
// attributes of the character before them.
class MutableAttributedString : public AttributedString {
 public:
  using AttributedString::AttributedString;
  explicit MutableAttributedString(const AttributedString& other) : AttributedString(other) {}

  // The characters as an editable string; valid while the receiver lives.
  class MutableString {
   public:
    explicit MutableString(MutableAttributedString& owner) : owner_(&owner) {}
    std::string string() const { return owner_->string(); }
    std::size_t length() const { return owner_->length(); }
    void appendString(const std::string& string);
    // The same without a trip through UTF-8, for long texts.
    void appendCharacters(const QString& characters);

   private:
    MutableAttributedString* owner_;
  };

  MutableString mutableString() { return MutableString(*this); }
  void appendAttributedString(const AttributedString& other);

 private:
  void appendCharacters(const QString& characters);
};

}  // namespace appkit
