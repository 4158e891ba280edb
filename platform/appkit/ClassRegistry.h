#pragma once

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace appkit {

class View;

// Classes by name, so that an interface file (or a manifest) can name the
// class to make. One registry per base class; `shared()` is process-wide.
template <class Base>
class ClassRegistry {
 public:
  using Factory = std::function<std::shared_ptr<Base>()>;

  static ClassRegistry& shared() {
    static ClassRegistry registry;
    return registry;
  }

  // Registering a name twice is a programmer error (two classes would share
  // it) and throws std::logic_error.
  void registerClass(const std::string& name, Factory factory) {
    if (name.empty() || !factory) {
      throw std::logic_error("ClassRegistry: a class needs a name and a factory");
    }
    if (!factories_.emplace(name, std::move(factory)).second) {
      throw std::logic_error("ClassRegistry: the class name \"" + name + "\" is registered twice");
    }
  }
  template <class T>
  void registerClass(const std::string& name) {
    registerClass(name, [] { return std::static_pointer_cast<Base>(std::make_shared<T>()); });
  }

  bool hasClass(const std::string& name) const { return factories_.count(name) != 0; }
  // A new instance of the class of that name; null for an unknown name.
  std::shared_ptr<Base> makeInstance(const std::string& name) const {
    const auto found = factories_.find(name);
    return found == factories_.end() ? nullptr : found->second();
  }
  std::vector<std::string> classNames() const {
    std::vector<std::string> names;
    for (const auto& entry : factories_) names.push_back(entry.first);
    return names;
  }

 private:
  std::map<std::string, Factory> factories_;
};

using ViewClassRegistry = ClassRegistry<View>;

}  // namespace appkit
