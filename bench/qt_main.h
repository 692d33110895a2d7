#pragma once
// The main of a benchmark that drives Qt widgets, for its source to include
// once. The application object lives in main and is gone when main returns:
// Qt's own objects of static lifetime made while it runs (the list of input
// devices the offscreen platform registers, among them) are destroyed at
// exit before a static application object would be, whose destructor then
// reads them.

#include <cstdlib>

#include <benchmark/benchmark.h>

#include <QApplication>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
