#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace tw {

// One piece of core state that the shell shows and edits: a value and the observers told of
// each change. Main thread only. The shell binds a widget to it two-way (shell/Binding.h);
// handlers read Get() when they need the value, as they would read the control.
template <typename T>
class Observable {
 public:
  using Observer = std::function<void(const T&)>;

  Observable() = default;
  explicit Observable(T value) : value_(std::move(value)) {}
  Observable(const Observable&) = delete;
  Observable& operator=(const Observable&) = delete;

  const T& Get() const { return value_; }
  operator const T&() const { return value_; }

  // Stores the value and tells every observer, unless it is unchanged.
  void Set(const T& value) {
    if (value == value_) {
      return;
    }
    value_ = value;
    Notify();
  }

  // Returns an id for Unobserve. The observer is not called for the present value.
  int Observe(Observer observer) {
    const int id = ++lastId_;
    observers_.emplace_back(id, std::move(observer));
    return id;
  }

  void Unobserve(int id) {
    std::erase_if(observers_, [id](const auto& entry) { return entry.first == id; });
  }

 private:
  void Notify() {
    // Copy: an observer may add or remove observers while being told.
    const auto observers = observers_;
    for (const auto& entry : observers) {
      entry.second(value_);
    }
  }

  T value_{};
  int lastId_ = 0;
  std::vector<std::pair<int, Observer>> observers_;
};

}  // namespace tw
