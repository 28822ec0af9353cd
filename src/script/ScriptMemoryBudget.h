#pragma once
// The memory the variable stores of a game may hold: every array element,
// string and owned object is counted here before it is allocated, so that a
// runaway script is refused long before the machine runs short. Both
// interpreters of the engine share one budget.
#include <cstdint>
#include <new>

namespace tsukimi {

// Thrown when a charge would pass the limit. It is an allocation failure
// like any other: the command that caused it is reported and has no effect.
class TScriptMemoryExhausted : public std::bad_alloc
{
public:
    const char* what() const noexcept override { return "script memory budget exhausted"; }
};

class TScriptMemoryBudget
{
public:
    static constexpr uint64_t DefaultLimit = uint64_t{1} << 30;

    explicit TScriptMemoryBudget(uint64_t limit = DefaultLimit) : limit_(limit) {}
    TScriptMemoryBudget(const TScriptMemoryBudget&) = delete;
    TScriptMemoryBudget& operator=(const TScriptMemoryBudget&) = delete;

    // Counts `bytes` more, or throws TScriptMemoryExhausted (counting
    // nothing) when the total would pass the limit.
    void Charge(uint64_t bytes)
    {
        if (bytes > limit_ || used_ > limit_ - bytes) throw TScriptMemoryExhausted();
        used_ += bytes;
    }
    void Release(uint64_t bytes) { used_ = bytes < used_ ? used_ - bytes : 0; }

    uint64_t Used() const { return used_; }
    uint64_t Limit() const { return limit_; }

private:
    uint64_t limit_;
    uint64_t used_ = 0;
};

} // namespace tsukimi
