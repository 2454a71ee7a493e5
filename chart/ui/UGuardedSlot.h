// Runs a window's handler so that no exception crosses Qt: it is logged as the application's error.
#pragma once

#include "USysDebugLog.h"

#include <exception>
#include <string>

template <class THandler> void RunGuarded(THandler&& Handler)
{
    try {
        Handler();
    } catch (const std::exception& E) {
        USysDebugLog::LogMsg(std::string("Application Error: ") + E.what());
    } catch (...) {
        USysDebugLog::LogMsg("Application Error: unknown error");
    }
}
