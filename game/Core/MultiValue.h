#pragma once

#include <any>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

// Immutable tuples of one to five values, the payloads of multi-value events. One value reads as
// v(); two to five as v1() to v5(). MultiValue<>::Create builds the matching tuple (text literals
// become std::string).
namespace Core {

template <class... Ts>
class MultiValue;

namespace detail {
template <class T>
using MultiValueElement = std::conditional_t<std::is_convertible_v<std::decay_t<T>, const char*> &&
                                                 !std::is_null_pointer_v<std::decay_t<T>>,
                                             std::string, std::decay_t<T>>;
}  // namespace detail

template <>
class MultiValue<> {
  public:
    template <class... Vs>
    requires(sizeof...(Vs) >= 1 &&
             sizeof...(Vs) <= 5) static MultiValue<detail::MultiValueElement<Vs>...> Create(Vs&&... values) {
        return MultiValue<detail::MultiValueElement<Vs>...>(std::forward<Vs>(values)...);
    }
};

template <class... Ts>
class MultiValue {
    static_assert(sizeof...(Ts) >= 1 && sizeof...(Ts) <= 5, "a MultiValue holds one to five values");

  public:
    static constexpr std::size_t Count = sizeof...(Ts);

    template <class... Args>
    requires(sizeof...(Args) == sizeof...(Ts)) explicit MultiValue(Args&&... args)
        : values(std::forward<Args>(args)...) {}

    const auto& v() const requires(Count == 1) { return std::get<0>(values); }
    const auto& v1() const requires(Count >= 2) { return std::get<0>(values); }
    const auto& v2() const requires(Count >= 2) { return std::get<1>(values); }
    const auto& v3() const requires(Count >= 3) { return std::get<2>(values); }
    const auto& v4() const requires(Count >= 4) { return std::get<3>(values); }
    const auto& v5() const requires(Count >= 5) { return std::get<4>(values); }

    // The value at a 0-based position, untyped; any other position throws std::out_of_range.
    std::any operator[](int index) const {
        if (index < 0 || index >= static_cast<int>(Count)) {
            throw std::out_of_range("MultiValue index " + std::to_string(index));
        }
        return At(index, std::index_sequence_for<Ts...>{});
    }

  private:
    template <std::size_t... Is>
    std::any At(int index, std::index_sequence<Is...>) const {
        std::any out;
        ((static_cast<int>(Is) == index ? (out = std::get<Is>(values), 0) : 0), ...);
        return out;
    }

    std::tuple<Ts...> values;
};

}  // namespace Core
