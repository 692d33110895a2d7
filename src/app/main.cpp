// Morvane: the program's entry point.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <QApplication>

#include "app/application.h"
#include "app/splash.h"

#ifndef MORVANE_VERSION
#error "MORVANE_VERSION comes from the project's version in CMakeLists.txt"
#endif

int main(int argc, char** argv)
{
    // Answered before anything needs a display.
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("Morvane " MORVANE_VERSION);
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Morvane"));
    QApplication::setApplicationVersion(QStringLiteral(MORVANE_VERSION));
    morvane::SetSplashVersion(MORVANE_VERSION);
    // Qt has taken its own options out of argv.
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (!morvane::g_App.InitInstance(arguments))
        return 1;
    int code = QApplication::exec();
    return morvane::g_App.ExitInstance(code);
}
