#pragma once
// Per-thread instances: every thread that asks gets its own object of T, made on the thread's
// first use and destroyed when the thread ends (objects of one thread in the reverse order of
// their making). The rate engine keeps its per-rate-case objects and each thread's current
// rate case this way.
//
//   auto& rc = qm::rt::ThreadInstance<CurrentRateCase>::get();
//
// Tag tells apart two per-thread objects of the same type:
//   struct ComputeExtrasTag;
//   auto& flag = qm::rt::ThreadInstance<uint8_t, ComputeExtrasTag>::get();

namespace qm::rt {

template <class T, class Tag = T>
class ThreadInstance {
  public:
    ThreadInstance() = delete;

    // This thread's object; value-initialised (zeros for plain types) on first use.
    static T& get() {
        thread_local T instance{};
        return instance;
    }
};

}  // namespace qm::rt
