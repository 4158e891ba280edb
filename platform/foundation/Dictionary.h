#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QJsonObject>
#include <QJsonValue>

namespace foundation {

using JSONValue = QJsonValue;

// An immutable string-keyed map of JSON values, as decoded from a JSON object.
// Copies share their storage.
class Dictionary {
 public:
  Dictionary() = default;
  explicit Dictionary(QJsonObject object) : object_(std::move(object)) {}

  std::size_t count() const { return static_cast<std::size_t>(object_.size()); }
  bool containsKey(const std::string& key) const;
  // The value under a key, or none when the key is absent.
  std::optional<JSONValue> objectForKey(const std::string& key) const;

  // Typed reads: none, zero or false for an absent key or a member of another
  // JSON type.
  std::optional<std::string> stringForKey(const std::string& key) const;
  float floatForKey(const std::string& key) const;
  // The truth of a boolean or a number.
  bool boolForKey(const std::string& key) const;

  // A new dictionary with the members for which `keep(key, value)` holds.
  Dictionary filteredCopy(
      const std::function<bool(const std::string& key, const JSONValue& value)>& keep) const;

  const QJsonObject& jsonObject() const { return object_; }
  friend bool operator==(const Dictionary&, const Dictionary&) = default;

 private:
  QJsonObject object_;
};

// The filtered copy of a dictionary that may be none: none stays none.
std::optional<Dictionary> filteredDictionary(
    const std::optional<Dictionary>& dictionary,
    const std::function<bool(const std::string& key, const JSONValue& value)>& keep);

}  // namespace foundation
