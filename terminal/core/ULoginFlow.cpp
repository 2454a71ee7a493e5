/*
 * Drives one sign-in. It checks the typed proxy port and copies the proxy settings into the shared
 * configuration, signs in through TAppDM, saves the remembered values, then runs TAppDM's account
 * load while forwarding its progress. Both TAppDM calls wait, so after each one the run first
 * checks the shared alive flag and then treats a cancelled sign-in as a failure without an event.
 */
#include "ULoginFlow.h"

#include "SysUtils.h"
#include "UAppDM.h"
#include "UClientConfig.h"

#include <exception>

TLoginFlow::TLoginFlow(TAppDM& DM)
    : FDM(DM)
{
}

TLoginFlow::~TLoginFlow()
{
    *FAlive = false;
    Cancel();
}

bool TLoginFlow::Fail(TLoginStage Stage, const std::string& Text)
{
    // Returns false so each failing stage can end with "return Fail(...)".
    if (OnFailed)
        OnFailed(Stage, Text);
    return false;
}

void TLoginFlow::Cancel()
{
    if (FRunning)
        FDM.CancelSignIn();
}

void TLoginFlow::RememberValues(const TLoginInput& Input, int Line, int Group)
{
    TClientConfig& Config = *FDM.Config;
    Config.SYSResourceFile = Input.Language;
    Config.LastUserType = Input.AccountKind;
    Config.LastUser = Input.Remember ? Input.CustId : std::string();
    Config.LastServer = Group;
    Config.LastNet = Line;
    Config.SaveUserConfig();
}

bool TLoginFlow::Run(const TLoginInput& Input)
{
    int32_t Port = 0;
    try {
        // StrToInt raises EConvertError for text that is not a whole number, and this happens
        // before the configuration is changed.
        Port = StrToInt(Input.ProxyPort);
    } catch (const EConvertError& E) {
        return Fail(TLoginStage::ProxyPort, E.what());
    }
    TClientConfig& Config = *FDM.Config;
    Config.ProxyIs = Input.ProxyIs;
    Config.ProxyHost = Input.ProxyHost;
    Config.ProxyPort = Port;
    Config.ProxyUser = Input.ProxyUser;
    Config.ProxyPassword = Input.ProxyPassword;

    // The sign-in and the load wait: the flow may be cancelled or destroyed meanwhile.
    const std::shared_ptr<bool> Alive = FAlive;
    int Line = Input.Line;
    int Group = 0;
    std::string ErrMsg;
    FRunning = true;
    // Login may change Line and Group, and the values it returns are the ones remembered.
    const bool LoggedIn = FDM.Login(Input.CustId, Input.Password, Input.AccountKind, Line, Group, ErrMsg);
    if (!*Alive)
        return false;
    FRunning = false;
    if (FDM.SignInCancelled())
        return false;
    if (!LoggedIn)
        return Fail(TLoginStage::SignIn, ErrMsg);
    try {
        RememberValues(Input, Line, Group);
    } catch (const std::exception& E) {
        return Fail(TLoginStage::SaveSettings, E.what());
    }
    ErrMsg.clear();
    FRunning = true;
    const bool Loaded = FDM.LoadAccountData(
        ErrMsg,
        [this, Alive](TAppDM*, int Count) {
            // Each handler checks its own copy of the alive flag, since the flow may be gone when
            // the load reports.
            if (*Alive && OnLoadStarted)
                OnLoadStarted(Count);
        },
        [this, Alive](TAppDM*) {
            if (*Alive && OnLoadFinished)
                OnLoadFinished();
        },
        [this, Alive](TAppDM*, int Step) {
            if (*Alive && OnLoadProgress)
                OnLoadProgress(Step);
        });
    if (!*Alive)
        return false;
    FRunning = false;
    if (FDM.SignInCancelled())
        return false;
    // Fail returns false, so a failed load reports and returns false.
    return Loaded || Fail(TLoginStage::AccountLoad, ErrMsg);
}
