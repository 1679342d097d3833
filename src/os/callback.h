#pragma once
// A handler held by value, as the class library's events and the requests to other programs'
// windows hold theirs: a lambda whose captures fit in four pointers and copy as bytes (a `this`,
// a pointer or two), called through one function pointer. Unlike std::function it needs no code
// per handler type to copy or destroy it, which was most of what a handler cost the program. A
// handler that needs more captures a pointer to state its owner keeps.
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace os {

template <class Signature>
class Callback;

template <class R, class... Args>
class Callback<R(Args...)> {
 public:
  Callback() = default;
  Callback(std::nullptr_t) {}
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, Callback> &&
             std::is_invocable_r_v<R, std::decay_t<F>&, Args...>)
  Callback(F&& f) : call_(&Call<std::decay_t<F>>) {
    using Fn = std::decay_t<F>;
    static_assert(sizeof(Fn) <= sizeof(store_) && alignof(Fn) <= alignof(void*),
                  "a handler captures a pointer to its state, not the state");
    static_assert(std::is_trivially_copyable_v<Fn> && std::is_trivially_destructible_v<Fn>,
                  "a handler's captures are copied as bytes");
    ::new (static_cast<void*>(store_)) Fn(std::forward<F>(f));
  }

  explicit operator bool() const { return call_ != nullptr; }
  // Only for a handler that is there: the events ask first.
  R operator()(Args... args) const { return call_(store_, std::forward<Args>(args)...); }

 private:
  template <class Fn>
  static R Call(void* store, Args... args) {
    return (*std::launder(static_cast<Fn*>(store)))(std::forward<Args>(args)...);
  }
  R (*call_)(void*, Args...) = nullptr;
  alignas(void*) mutable unsigned char store_[4 * sizeof(void*)];
};

}  // namespace os
