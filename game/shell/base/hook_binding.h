// Hook tables: how a lower layer calls code that lives above it.
//
// A lower layer declares a struct of function pointers with explicit signatures and calls through it; the game
// program binds every slot in one place (the binding file of the program). Until then each slot holds a neutral
// function made by kest::neutral: it does nothing and answers zero (or a default-constructed value).
//
// Every service the program binds is recorded as a ServiceBinding with its owner and its kind, so that the list of
// stand-ins in INTERIM.md can be checked against what the program really binds, in both directions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace kest {

template <typename F> struct Neutral;

template <typename R, typename... Args> struct Neutral<R (*)(Args...)> {
    static R call(Args...)
    {
        if constexpr (!std::is_void_v<R>)
            return R {};
    }
};

// The neutral function of a slot's type: kest::neutral<decltype(hooks.slot)>().
template <typename F> constexpr F neutral()
{
    return &Neutral<F>::call;
}

namespace detail {

// Converts to the neutral function of any function pointer type.
struct AnyNeutral {
    template <typename F>
    requires std::is_pointer_v<F> && std::is_function_v<std::remove_pointer_t<F>>
    constexpr operator F() const { return neutral<F>(); }
};

// The number of slots of a table: the most initialisers its aggregate initialisation accepts.
template <typename Table, typename... Given> constexpr size_t slot_count()
{
    if constexpr (requires { Table { Given {}..., AnyNeutral {} }; })
        return slot_count<Table, Given..., AnyNeutral>();
    else
        return sizeof...(Given);
}

template <typename Table, size_t... Slot> constexpr Table neutral_table(std::index_sequence<Slot...>)
{
    return Table { ((void)Slot, AnyNeutral {})... };
}

} // namespace detail

// The number of slots of a table of function pointers.
template <typename Table> constexpr size_t slot_count()
{
    return detail::slot_count<Table>();
}

// A table of function pointers with every slot neutral: kest::neutral_table<Hooks>().
template <typename Table> constexpr Table neutral_table()
{
    static_assert(sizeof(Table) == slot_count<Table>() * sizeof(void (*)()), "a table holds function pointers only");
    return detail::neutral_table<Table>(std::make_index_sequence<slot_count<Table>()>());
}

// The one table of type Table that a lower layer calls through: neutral until the program installs its binding.
template <typename Table> struct HookTable {
    static Table& current()
    {
        static Table table = neutral_table<Table>();
        return table;
    }
    // Replaces the whole table; nullptr makes every slot neutral again.
    static void install(const Table* replacement)
    {
        current() = replacement != nullptr ? *replacement : neutral_table<Table>();
    }
};

} // namespace kest

// What a service is bound to.
enum class BindingKind : uint8_t {
    Real, // its owner's built function
    Standin, // a stand-in of the owner's folder, until the service is built (INTERIM.md)
    Neutral, // kest::neutral: does nothing and answers zero, until the service is built (INTERIM.md)
};

// One service bound by the program: the service's name, the folder of the subsystem that owns it, and its kind.
struct ServiceBinding {
    const char* service;
    const char* owner;
    BindingKind kind;
};
