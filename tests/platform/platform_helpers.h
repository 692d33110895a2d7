#pragma once
// A profile in a temporary INI file of its own, removed after the test.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/iniprofile.h"

namespace morvane {

struct TempProfile {
    TempProfile()
        : dir(std::filesystem::temp_directory_path() /
              ("morvane-platform-" + std::to_string(::getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name())),
          path((std::filesystem::create_directories(dir), dir / "Morvane.ini").string()),
          profile(std::make_unique<CIniProfile>(path))
    {
    }
    ~TempProfile()
    {
        profile.reset();
        std::filesystem::remove_all(dir);
    }
    // A new start: the file read again.
    void Reopen()
    {
        profile->Flush();
        profile = std::make_unique<CIniProfile>(path);
    }

    std::filesystem::path dir;
    std::string path;
    std::unique_ptr<CIniProfile> profile;
};

}  // namespace morvane
