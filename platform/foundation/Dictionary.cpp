/*
 * Wraps a QJsonObject behind std::string keys, converting each key to a QString for the lookup.
 * The typed reads check the JSON type before converting, so a string "1" reads as 0 through
 * floatForKey() and false through boolForKey(). Filtering builds a new object and leaves the
 * source as it was.
 */
#include "platform/foundation/Dictionary.h"

namespace foundation {

namespace {
QString qtKey(const std::string& key) {
  return QString::fromStdString(key);
}
}  // namespace

bool Dictionary::containsKey(const std::string& key) const {
  return object_.contains(qtKey(key));
}

std::optional<JSONValue> Dictionary::objectForKey(const std::string& key) const {
  const auto it = object_.constFind(qtKey(key));
  // Testing the iterator keeps an absent key apart from a key whose value is JSON null: the latter
  // returns a value.
  if (it == object_.constEnd()) return std::nullopt;
  return it.value();
}

std::optional<std::string> Dictionary::stringForKey(const std::string& key) const {
  // For an absent key value() returns an Undefined QJsonValue, which fails the type check just as
  // a wrong type does.
  const JSONValue value = object_.value(qtKey(key));
  if (!value.isString()) return std::nullopt;
  return value.toString().toStdString();
}

float Dictionary::floatForKey(const std::string& key) const {
  const JSONValue value = object_.value(qtKey(key));
  return value.isDouble() ? static_cast<float>(value.toDouble()) : 0.0f;
}

bool Dictionary::boolForKey(const std::string& key) const {
  const JSONValue value = object_.value(qtKey(key));
  if (value.isBool()) return value.toBool();
  if (value.isDouble()) return value.toDouble() != 0.0;
  return false;
}

Dictionary Dictionary::filteredCopy(
    const std::function<bool(const std::string&, const JSONValue&)>& keep) const {
  QJsonObject kept;
  for (auto it = object_.constBegin(); it != object_.constEnd(); ++it) {
    // The predicate gets a converted key, but the original QString is inserted, so kept keys are
    // not converted back.
    if (keep(it.key().toStdString(), it.value())) kept.insert(it.key(), it.value());
  }
  return Dictionary(std::move(kept));
}

std::optional<Dictionary> filteredDictionary(
    const std::optional<Dictionary>& dictionary,
    const std::function<bool(const std::string&, const JSONValue&)>& keep) {
  if (!dictionary) return std::nullopt;
  return dictionary->filteredCopy(keep);
}

}  // namespace foundation
