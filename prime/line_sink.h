// Where a listing's lines go: ListPrimes (prime/listing.h) and every kernel (prime/kernels/)
// hand each line to a LineSink, and this header is all that the two need of each other for it.
#pragma once

#include <concepts>
#include <memory>
#include <type_traits>

#include "prime/types.h"

namespace prime {

// What ListPrimes hands each line to: a reference to any callable taking an ItemText, which it
// neither copies nor owns. The callable must outlive the call that the sink is passed to, as a
// lambda written in the call's arguments does.
class LineSink {
  public:
    // Implicit, so that a lambda can be written in the call. The forwarding reference cannot hide
    // the copy constructor: the requires-clause excludes LineSink itself (clang-tidy 14's
    // bugprone-forwarding-reference-overload reads enable_if only, not requires-clauses).
    template <class F>
    requires std::invocable<F&, ItemText> &&(!std::same_as<std::remove_cvref_t<F>, LineSink>)
        // NOLINTNEXTLINE(bugprone-forwarding-reference-overload)
        LineSink(F&& f) noexcept
        : object_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
          call_([](void* object, ItemText line) {
              (*static_cast<std::remove_reference_t<F>*>(object))(line);
          }) {}

    void operator()(ItemText line) const { call_(object_, line); }

  private:
    void* object_;
    void (*call_)(void* object, ItemText line);
};

}  // namespace prime
