#pragma once

namespace tarvo {

// A library-wide reference to one of the long-lived windows (the search dialogs, the error
// dialog). Read as a plain pointer. From the load on, the library gives it a maker instead of
// the window: the window is made the first time the reference is read, so that opening the
// posting window waits for none of those the user has not asked for yet. Assigning a window
// (or nullptr) sets the reference to exactly that, maker dropped, as with a plain pointer.
// Trivially destructible: nothing of it runs when the library is unloaded.
// GUI thread only, as the windows themselves.
template <typename T>
class LongLived {
public:
  using Maker = T* (*)();

  constexpr LongLived() = default;
  LongLived(const LongLived&) = delete;
  LongLived& operator=(const LongLived&) = delete;

  LongLived& operator=(T* object) {
    object_ = object;
    maker_ = nullptr;
    return *this;
  }

  // The window, made now if only its maker was there. A read while it is being made (a
  // failure reported from inside its constructor) sees none; a maker that threw is tried
  // again on the next read.
  T* get() {
    if (!object_ && maker_ && !making_) {
      making_ = true;
      struct Done {
        bool& flag;
        ~Done() { flag = false; }
      } done{making_};
      object_ = maker_();
      maker_ = nullptr;
    }
    return object_;
  }
  operator T*() { return get(); }
  T* operator->() { return get(); }

  // From now on the first read makes the window (unless one is there already).
  void makeOnFirstRead(Maker maker) {
    if (!object_) maker_ = maker;
  }
  // The window if it was made, without making it.
  T* made() const { return object_; }
  bool pending() const { return !object_ && maker_ != nullptr; }
  // Empties the reference and hands back what it held (nullptr when never made).
  T* take() {
    T* object = object_;
    object_ = nullptr;
    maker_ = nullptr;
    return object;
  }

private:
  T* object_ = nullptr;
  Maker maker_ = nullptr;
  bool making_ = false;
};

}  // namespace tarvo
