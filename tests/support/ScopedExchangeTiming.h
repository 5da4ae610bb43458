#pragma once
// A scoped change of the driver's process-wide exchange timing. The timing in force before comes back
// when the scope ends, on every path: a failed ASSERT that returns early leaks nothing into the tests
// that follow. Protocol objects take the timing when they are made, so make them inside the scope.
#include "driver/detail/ExchangeTiming.h"

class ScopedExchangeTiming {
public:
  // Starts from the timing in force; change it through Timing().
  ScopedExchangeTiming() : m_saved(DefaultExchangeTiming()) {}
  explicit ScopedExchangeTiming(const ExchangeTiming& timing) : m_saved(DefaultExchangeTiming()) {
    DefaultExchangeTiming() = timing;
  }
  ~ScopedExchangeTiming() { DefaultExchangeTiming() = m_saved; }
  ScopedExchangeTiming(const ScopedExchangeTiming&) = delete;
  ScopedExchangeTiming& operator=(const ScopedExchangeTiming&) = delete;

  ExchangeTiming& Timing() { return DefaultExchangeTiming(); }

private:
  ExchangeTiming m_saved;
};
