#pragma once
// The main of a benchmark that needs Qt: the registered benchmarks run inside an application of type TApp,
// on the offscreen platform unless another one is set.

#include <QByteArray>
#include <QtGlobal>

#include <benchmark/benchmark.h>

template <class TApp> int RunQtBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApp App(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
