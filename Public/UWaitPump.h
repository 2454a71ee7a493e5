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
// From now on every wait, also one that runs, returns false at its next step (the program is ending).
void AbortWaits();
bool WaitsAborted();
// Waits work again (for tests that end a program's run and go on).
void ResetAbort();

} // namespace UWaitPump
