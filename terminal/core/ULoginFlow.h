#pragma once
// One sign-in of the login window as an operation: the proxy settings taken over, the sign-in on the server
// groups, the remembered values saved, the nine-step account load. The window only gathers the input,
// follows the events and may cancel a run that is under way.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TAppDM;

// What the user entered for one sign-in.
struct TLoginInput
{
    std::string CustId; // trimmed
    std::string Password; // trimmed
    uint8_t AccountKind = 0; // 0 practice, 1 live
    int Line = 0; // 0 automatic, 1 line A, 2 line B
    bool Remember = true; // keep the account id for the next start
    std::string Language; // the display name of the chosen language, remembered as typed
    int ProxyIs = 0;
    std::string ProxyHost;
    std::string ProxyPort; // as typed: a text that is not a whole number stops the run before anything is sent
    std::string ProxyUser;
    std::string ProxyPassword;
};

// Where a run failed.
enum class TLoginStage {
    ProxyPort, // the proxy port is not a whole number: nothing was sent
    SignIn, // the server groups refused or did not answer
    SaveSettings, // user.cfg could not be written: the account load did not run
    AccountLoad // a step of the account load failed three times
};

class TLoginFlow
{
public:
    explicit TLoginFlow(TAppDM& DM);
    ~TLoginFlow();
    TLoginFlow(const TLoginFlow&) = delete;
    TLoginFlow& operator=(const TLoginFlow&) = delete;

    // The account load's progress: started with the step count, each step, finished.
    std::function<void(int Count)> OnLoadStarted;
    std::function<void(int Step)> OnLoadProgress;
    std::function<void()> OnLoadFinished;
    // The run failed at Stage; Text is what the user is shown. Not raised for a cancelled run.
    std::function<void(TLoginStage Stage, const std::string& Text)> OnFailed;

    // True when the account is signed in and loaded. The flow may be destroyed by a handler of the events
    // or of the waits; Run then returns false without touching it.
    bool Run(const TLoginInput& Input);
    // Ends the run under way: its waits give up at once, nothing further is sent or saved, and no event
    // follows. Nothing happens when no run is under way.
    void Cancel();
    bool Running() const { return FRunning; }

private:
    bool Fail(TLoginStage Stage, const std::string& Text);
    void RememberValues(const TLoginInput& Input, int Line, int Group);

    TAppDM& FDM;
    bool FRunning = false;
    // Cleared when the flow is destroyed, so a run that comes back from a wait knows it.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};
