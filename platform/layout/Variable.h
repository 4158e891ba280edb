#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace layout {

class Solver;

// A quantity the solver finds a value for. Copies share one identity, so a
// handle can be kept in several constraints and compared cheaply.
//
// Two handles compare equal only when they are the same variable. Note that
// `x == y` between two bare variables is this identity test, not a
// constraint; write `x == y + 0.0` or `x - y == 0.0` for the constraint.
class Variable {
 public:
  Variable() : Variable(std::string()) {}
  explicit Variable(std::string name) : data_(std::make_shared<Data>(std::move(name))) {}

  const std::string& name() const { return data_->name; }
  // The value written by the last Solver::updateVariables(); 0 before that.
  double value() const { return data_->value; }

  friend bool operator==(const Variable& a, const Variable& b) { return a.data_ == b.data_; }
  friend bool operator<(const Variable& a, const Variable& b) {
    return std::less<const Data*>()(a.data_.get(), b.data_.get());
  }

  std::size_t hash() const { return std::hash<const void*>()(data_.get()); }

 private:
  friend class Solver;

  struct Data {
    explicit Data(std::string n) : name(std::move(n)) {}
    std::string name;
    double value = 0.0;
  };

  void setValue(double value) const { data_->value = value; }

  std::shared_ptr<Data> data_;
};

}  // namespace layout

template <>
struct std::hash<layout::Variable> {
  std::size_t operator()(const layout::Variable& v) const { return v.hash(); }
};
