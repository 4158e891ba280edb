#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/appkit/View.h"
#include "platform/appkit/drawing/AttributedString.h"
#include "platform/appkit/drawing/Color.h"
#include "platform/appkit/drawing/Font.h"

namespace appkit {

// A one-line text view. Its text is always plain: a title "<b>Intro</b>"
// shows those eleven characters. The intrinsic content size follows the
// text, and vertically it holds at the required priority, so no optional
// constraint ever squeezes a label.
class TextField : public View {
 public:
  TextField();

  std::string stringValue() const { return text_->string(); }
  // The text as a plain string, in the field's own font and colour.
  void setStringValue(const std::string& string);
  std::shared_ptr<AttributedString> attributedStringValue() const { return text_; }
  // Null empties the field. The field keeps its own copy.
  void setAttributedStringValue(const std::shared_ptr<AttributedString>& string);

  // Setting the font or the colour restyles the whole text.
  Font font() const { return font_; }
  void setFont(const Font& font);
  // None means the current appearance's label colour.
  std::optional<Color> textColor() const { return textColor_; }
  void setTextColor(std::optional<Color> color);
  // None means the current appearance's text background colour.
  std::optional<Color> backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(std::optional<Color> color);

  bool isBezeled() const { return bezeled_; }
  void setBezeled(bool bezeled);
  bool isBordered() const { return bordered_; }
  void setBordered(bool bordered);
  // Only recorded: this platform has no text editing.
  bool isEditable() const { return editable_; }
  void setEditable(bool editable) { editable_ = editable; }
  bool drawsBackground() const { return drawsBackground_; }
  void setDrawsBackground(bool draws);

  bool isFlipped() const override { return true; }
  // Its text takes on the host's vibrant background.
  bool allowsVibrancy() const override { return true; }
  Size intrinsicContentSize() const override;
  void drawRect(const Rect& dirtyRect) override;

  // Space between the text and the field's edges, as the field is set now.
  double horizontalInset() const;
  double verticalInset() const;

  // What a screen reader reads: the provider's answer, asked afresh each
  // time, or else the text.
  std::string accessibilityLabel() const {
    return accessibilityLabel_ ? accessibilityLabel_() : stringValue();
  }
  void setAccessibilityLabelProvider(std::function<std::string()> provider) {
    accessibilityLabel_ = std::move(provider);
  }

 private:
  void restyle();
  // The intrinsic size the field would have with `string`.
  Size sizeForText(const AttributedString& string) const;
  // What must be drawn again, in the field's own space, now that its text
  // replaced `previous` at the same size; none when it draws alike.
  std::optional<Rect> changedRect(const AttributedString& previous) const;
  TextAttributes attributes() const { return {font_, textColor_}; }
  bool hasFrame() const { return bezeled_ || bordered_; }

  std::shared_ptr<AttributedString> text_;
  Font font_;
  std::optional<Color> textColor_;
  std::optional<Color> backgroundColor_;
  bool bezeled_ = true;
  bool bordered_ = false;
  bool editable_ = true;
  bool drawsBackground_ = false;
  std::function<std::string()> accessibilityLabel_;
};

}  // namespace appkit
