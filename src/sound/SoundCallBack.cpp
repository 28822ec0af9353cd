/*
 * Keeps a mutex-guarded list of listener and data pairs, and hands each mixed block to every
 * listener in registration order.
 */
#include "sound/SoundCallBack.h"

namespace tsukimi {

void TSSoundCallBack::Register(TSoundListener* listener, uintptr_t data)
{
    std::lock_guard guard(lock_);
    entries_.push_back({listener, data});
}

void TSSoundCallBack::Unregister(TSoundListener* listener, uintptr_t data)
{
    std::lock_guard guard(lock_);
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (it->listener == listener && it->data == data) {
            // std::next(it).base() turns the reverse iterator into the forward iterator for the
            // same element.
            entries_.erase(std::next(it).base());
            return;
        }
    }
}

void TSSoundCallBack::Dispatch(int32_t* buf, uint32_t sampleLen, uint32_t mask, int32_t fixTime, bool lock)
{
    std::unique_lock guard(lock_, std::defer_lock);
    // With lock false the list is walked without taking the mutex.
    if (lock) guard.lock();
    // Null listeners are skipped; the data value plays no part in dispatch.
    for (const Entry& entry : entries_)
        if (entry.listener) entry.listener->WaveRender(buf, sampleLen, mask, fixTime);
}

size_t TSSoundCallBack::Count() const
{
    std::lock_guard guard(lock_);
    return entries_.size();
}

} // namespace tsukimi
