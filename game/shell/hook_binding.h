// Hook tables: how a lower layer calls code that lives above it.
//
// A lower layer declares a struct of function pointers with explicit signatures and calls through it; the game
// program binds every slot in one place (the binding file of the program). Until then each slot holds a neutral
// function made by kest::neutral: it does nothing and answers zero (or a default-constructed value).
//
// A slot bound to a stand-in of a service that is not built yet is recorded as a StandinBinding, so that the list
// of stand-ins in INTERIM.md can be checked against what the program really binds.
#pragma once

#include <type_traits>

namespace kest {

template <typename F>
struct Neutral;

template <typename R, typename... Args>
struct Neutral<R (*)(Args...)> {
    static R call(Args...)
    {
        if constexpr (!std::is_void_v<R>)
            return R {};
    }
};

// The neutral function of a slot's type: kest::neutral<decltype(hooks.slot)>().
template <typename F>
constexpr F neutral()
{
    return &Neutral<F>::call;
}

} // namespace kest

// One service bound to a stand-in: the service's name and the folder of the subsystem that owns it.
struct StandinBinding {
    const char* service;
    const char* owner;
};
