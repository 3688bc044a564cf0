#pragma once

#include <functional>
#include <vector>

#include "station/Observable.h"

namespace tw {

// The observers a page puts on core state, taken off again when the page goes, so the core
// never calls into a widget that no longer exists.
class PageBindings {
 public:
  PageBindings() = default;
  PageBindings(const PageBindings&) = delete;
  PageBindings& operator=(const PageBindings&) = delete;
  ~PageBindings() {
    for (const auto& undo : undo_) {
      undo();
    }
  }

  // Calls show with the present value and after every change.
  template <typename T, typename F>
  void Show(Observable<T>& state, F show) {
    show(state.Get());
    const int id = state.Observe(show);
    undo_.push_back([&state, id] { state.Unobserve(id); });
  }

 private:
  std::vector<std::function<void()>> undo_;
};

}  // namespace tw
