/*
 * Turns a live view tree into one flat JSON object. viewTreeJSON calls describeViewTree, which
 * settles layout, records the root and then walks the subviews depth-first, handing each parent's
 * origin down so that frames come out in root coordinates. describeView builds a single entry and
 * adds fields according to the view's runtime type.
 */
#include "host/ViewDescription.h"

#include <cxxabi.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "platform/appkit/controls/ImageView.h"
#include "platform/appkit/controls/Slider.h"
#include "platform/appkit/controls/TextField.h"
#include "platform/quartz/Layer.h"

namespace host {

namespace {

// The view's class as its code names it, without the namespace.
QString className(const appkit::View& view) {
  int status = 0;
  // __cxa_demangle returns memory from malloc, hence std::free; when it fails, the raw type name
  // is used instead.
  const std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(typeid(view).name(), nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && demangled ? demangled.get() : typeid(view).name();
  // Keeps what follows the last "::", so "appkit::TextField" becomes "TextField".
  if (const auto colons = name.rfind("::"); colons != std::string::npos) {
    name = name.substr(colons + 2);
  }
  return QString::fromStdString(name);
}

QString imageStateName(appkit::ImageView::ImageState state) {
  switch (state) {
    case appkit::ImageView::ImageState::None:
      return "none";
    case appkit::ImageView::ImageState::Decoding:
      return "decoding";
    case appkit::ImageView::ImageState::Failed:
      return "failed";
    case appkit::ImageView::ImageState::Shown:
      break;
  }
  return "shown";
}

QJsonObject describeView(const appkit::View& view, const appkit::Rect& frameInRoot) {
  QJsonObject description{
      {"class", className(view)},
      {"frame",
       QJsonArray{frameInRoot.x(), frameInRoot.y(), frameInRoot.width(), frameInRoot.height()}},
      {"hidden", view.isHidden()},
  };
  if (const auto* field = dynamic_cast<const appkit::TextField*>(&view)) {
    description["string"] = QString::fromStdString(field->stringValue());
  } else if (const auto* slider = dynamic_cast<const appkit::Slider*>(&view)) {
    description["value"] = slider->doubleValue();
  } else if (const auto* imageView = dynamic_cast<const appkit::ImageView*>(&view)) {
    // Whether pixels are drawn, as a person sees it; the state says why not.
    description["image"] = imageView->shownImage() != nullptr;
    description["imageState"] = imageStateName(imageView->imageState());
  }
  // A layer with no animations gives an empty array; a view without a layer has no "animations"
  // key.
  if (const auto layer = view.layer()) {
    QJsonArray keys;
    for (const std::string& key : layer->animationKeys()) keys.append(QString::fromStdString(key));
    description["animations"] = keys;
  }
  return description;
}

void describeSubviews(const appkit::View& view, appkit::Point origin, QJsonObject& views) {
  for (const auto& subview : view.subviews()) {
    const appkit::Rect frame = subview->frame();
    // A subview at (10, 5) whose parent lies at (12, 20) in the root is reported at (22, 25).
    const appkit::Rect inRoot(origin.x + frame.x(), origin.y + frame.y(), frame.width(),
                              frame.height());
    // A view without an identifier gets no entry, but its subviews are still visited. Views with
    // the same identifier share one key, and the one visited last replaces the others.
    if (!subview->identifier().empty()) {
      views[QString::fromStdString(subview->identifier())] = describeView(*subview, inRoot);
    }
    describeSubviews(*subview, inRoot.origin, views);
  }
}

}  // namespace

QJsonObject describeViewTree(appkit::View& root, double scale) {
  // Pending layout is done first, or the frames read below could be out of date.
  root.layoutSubtreeIfNeeded();
  const appkit::Rect bounds = root.bounds();
  QJsonObject views{{"root", describeView(root, bounds)}};
  describeSubviews(root, bounds.origin, views);
  return QJsonObject{
      {"width", bounds.width()}, {"height", bounds.height()}, {"scale", scale}, {"views", views}};
}

QByteArray viewTreeJSON(appkit::View& root, double scale) {
  return QJsonDocument(describeViewTree(root, scale)).toJson(QJsonDocument::Compact) + '\n';
}

}  // namespace host
