#pragma once
// The one way code waits on the GUI thread: it keeps the event loop running in 10 ms steps, so socket
// notifications, timers and input go on meanwhile. Code after a wait must look its objects up again.

#include <functional>

namespace UWaitPump {

inline constexpr int StepMs = 10;

// Dispatches every pending event without waiting.
void ProcessMessages();
// Pumps until Done() holds (checked before each step) or TimeoutMs have passed; the result is Done()'s last answer.
bool WaitFor(const std::function<bool()>& Done, int TimeoutMs);
// Pumps for Ms milliseconds.
void Pump(int Ms);

} // namespace UWaitPump
