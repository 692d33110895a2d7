#include "app/appprofile.h"

namespace morvane {

namespace {
IProfile* g_profile = nullptr;
}

IProfile* AppProfile() { return g_profile; }

IProfile* SetAppProfile(IProfile* profile)
{
    IProfile* old = g_profile;
    g_profile = profile;
    return old;
}

}  // namespace morvane
